/*
 * Checks the part of Host that does not depend on its kind, mostly with the test host: a queue of
 * callbacks, filled by Post and emptied once a frame before the updates, and the values that Call
 * returns. What a handler posts during delivery waits for the following frame. Callbacks that find
 * no receiver are dropped with a warning, and without a host the calls answer none.
 */
#include <thread>

#include "host_fixture.h"

namespace engine::testing {
namespace {

TEST(Host, CallbacksReachPlatformInOrderBeforeTheFramesUpdates) {
  HostEngine h("test");
  // Adds an "update" entry to the list, so its place after the three callbacks proves that
  // delivery came first.
  h.platform->recordUpdates = true;
  h.host().Post("Hello", "one");
  h.host().Post("AdWatched", "two");
  h.host().Post("Hello", "three");
  EXPECT_TRUE(h.heard.empty());  // nothing between frames until the next input phase
  EXPECT_EQ(h.host().pendingCallbacks(), 3u);
  h.Step();
  const uint64_t f = h.frame();
  EXPECT_EQ(h.heard, (std::vector<std::string>{h.At("Hello:one", f), h.At("AdWatched:two", f),
                                               h.At("Hello:three", f), h.At("update", f)}));
  EXPECT_EQ(h.host().pendingCallbacks(), 0u);
  h.heard.clear();
  h.Step();
  EXPECT_EQ(h.heard, std::vector<std::string>{h.At("update", h.frame())});  // delivered once
}

TEST(Host, CallbacksGoToEveryReceiverOnPlatformAndOnlyThere) {
  HostEngine h("test");
  h.platform->object().AddComponent<Receiver>();
  h.engine.scene().CreateObject("Elsewhere").AddComponent<Receiver>();
  h.host().Post("Hello", "all");
  h.Step();
  // All receivers write to the same list, so a delivery to Elsewhere would make this three.
  EXPECT_EQ(h.heard.size(), 2u);  // both components on Platform, not the other object
}

TEST(Host, CallbackPostedByAHandlerArrivesNextFrame) {
  HostEngine h("test");
  h.host().Post("Again", "x");
  h.Step();
  // Just the first callback so far: the one posted by its handler is not delivered in the same
  // pass.
  EXPECT_EQ(h.heard, std::vector<std::string>{h.At("Again:x", h.frame())});
  h.Step();
  EXPECT_EQ(h.heard.back(), h.At("Hello:from a handler", h.frame()));
}

TEST(Host, WithoutPlatformCallbacksAreDroppedWithAWarning) {
  HostEngine h("test", HostOptions().NoPlatform());
  LogCapture log;
  h.host().Post("Hello", "lost");
  h.Step();
  EXPECT_TRUE(log.Contains("Hello(\"lost\") dropped: no active scene object named Platform"));
  // Not kept for a receiver that comes later.
  h.engine.scene().CreateObject("Platform").AddComponent<Receiver>();
  h.Step();
  EXPECT_TRUE(h.heard.empty());
  // A dropped callback is still listed as delivered, so this log alone does not prove that someone
  // received it.
  ASSERT_EQ(h.host().delivered().size(), 1u);
  EXPECT_EQ(h.host().delivered()[0].method, "Hello");
}

TEST(Host, InactivePlatformOrUnknownMethodDropsWithAWarning) {
  HostEngine h("test");
  LogCapture log;
  h.host().Post("NoSuchMethod", "a");
  h.Step();
  EXPECT_TRUE(log.Contains("NoSuchMethod(\"a\") dropped: nothing on Platform has that method"));
  // An inactive Platform counts as missing, so the warning is the one for no object, not for an
  // unknown method.
  h.platform->object().SetActive(false);
  h.host().Post("Hello", "b");
  h.Step();
  EXPECT_TRUE(log.Contains("Hello(\"b\") dropped: no active scene object named Platform"));
  EXPECT_TRUE(h.heard.empty());
}

TEST(Host, PostsFromOtherThreadsKeepTheirOrder) {
  HostEngine h("test");
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i) h.host().Post("Hello", std::to_string(i));
  });
  // After the join all 200 posts are in the queue, and a single step must deliver them all, in the
  // order they were posted.
  worker.join();
  h.Step();
  ASSERT_EQ(h.heard.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(h.heard[size_t(i)], h.At("Hello:" + std::to_string(i), h.frame()));
}

TEST(Host, NoHostAnswersNone) {
  HostEngine h("none");
  EXPECT_EQ(h.host().kind(), "none");
  EXPECT_FALSE(h.host().present());
  // The configuration names these calls, but no host answers them.
  EXPECT_TRUE(h.host().Call("isRewardReady").isNone());
  EXPECT_TRUE(h.host().Call("model").isNone());
  EXPECT_TRUE(h.host().Call("buzz", 30, 10).isNone());
  EXPECT_FALSE(h.host().Call("isRewardReady").AsBool(false));
  // The configuration says 512, but none has no number, so the caller's fallback of 400 comes
  // back.
  EXPECT_EQ(h.host().Call("memory").AsInt(400), 400);
  EXPECT_FALSE(FindTestHost(h.engine));
}

TEST(Host, UnknownKindRunsWithoutAHost) {
  LogCapture log;
  HostEngine h("phone");
  EXPECT_EQ(h.host().kind(), "none");
  EXPECT_TRUE(log.Contains("Unknown host 'phone'"));
}

// The fallbacks are false, -1, -1 and "-"; seeing one means that the value did not convert.
// Numbers convert both ways, with 2.75 cut to 2, but a bool is no number and a number is neither a
// bool nor a string.
TEST(HostValue, ConvertsOnlyBetweenNumbers) {
  struct Case {
    HostValue v;
    bool b;
    int i;
    float f;
    std::string s;
    std::string text;
  } cases[] = {
      {HostValue(), false, -1, -1.0f, "-", "none"},
      {HostValue(true), true, -1, -1.0f, "-", "true"},
      {HostValue(26), false, 26, 26.0f, "-", "26"},
      {HostValue(2.75), false, 2, 2.75f, "-", "2.75"},
      {HostValue("Desktop"), false, -1, -1.0f, "Desktop", "\"Desktop\""},
      {HostValue(int64_t(7)), false, 7, 7.0f, "-", "7"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.v.AsBool(false), c.b) << c.text;
    EXPECT_EQ(c.v.AsInt(-1), c.i) << c.text;
    EXPECT_EQ(c.v.AsFloat(-1), c.f) << c.text;
    EXPECT_EQ(c.v.AsString("-"), c.s) << c.text;
    EXPECT_EQ(c.v.ToString(), c.text);
  }
  EXPECT_EQ(HostValue(3), HostValue(3));
  // Equality compares the type as well, so the integer 3 differs from the float 3.
  EXPECT_FALSE(HostValue(3) == HostValue(3.0f));
}

}  // namespace
}  // namespace engine::testing
