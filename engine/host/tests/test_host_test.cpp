/*
 * Drives the scripted test host through a HostEngine built fresh in each test, and checks what it
 * recorded, answered and posted back. Calls go in through host.Call and are checked in its call
 * log, while posted callbacks arrive during h.Step and collect in h.heard. Those entries carry the
 * frame they were heard in, so the tests compare against strings made by h.At, and the number of
 * steps taken is part of what is checked.
 */
#include "host_fixture.h"

namespace engine::testing {
namespace {

TEST(TestHost, RecordsEveryCallWithItsArgumentsAndFrame) {
  HostEngine h("test");
  TestHost& host = GetTestHost(h.engine);
  EXPECT_TRUE(host.present());
  host.Call("buzz", 30, 10);
  h.Step(2);
  host.Call("toast", "Hi");
  host.Call("buzz", 40, 15.5);
  // ASSERT rather than EXPECT: the lines below index into the list and must not run on a short
  // one.
  ASSERT_EQ(host.calls().size(), 3u);
  EXPECT_EQ(host.calls()[0].name, "buzz");
  EXPECT_EQ(host.calls()[0].args, (std::vector<HostValue>{30, 10}));
  EXPECT_EQ(host.calls()[0].frame, 0u);
  EXPECT_EQ(host.calls()[1].args, std::vector<HostValue>{"Hi"});
  EXPECT_EQ(host.calls()[1].frame, 2u);
  EXPECT_EQ(host.CountOf("buzz"), 2);
  EXPECT_EQ(host.CountOf("nothing"), 0);
  ASSERT_TRUE(host.LastCall("buzz"));
  // 15.5 has an exact float value, so plain equality holds although the call passed a double.
  EXPECT_EQ(host.LastCall("buzz")->args[1], HostValue(15.5f));
  EXPECT_EQ(host.CallsTo("toast").size(), 1u);
  host.ClearCalls();
  EXPECT_TRUE(host.calls().empty());
}

TEST(TestHost, AnswersAsScripted) {
  HostEngine h("test");
  TestHost& host = GetTestHost(h.engine);
  EXPECT_TRUE(host.Call("isRewardReady").isNone());  // unscripted: as without a host
  host.Answer("isRewardReady", true);
  host.Answer("model", "SM-1");
  host.Answer("double", [](const std::vector<HostValue>& args) { return HostValue(args.at(0).AsInt(0) * 2); });
  EXPECT_EQ(host.Call("isRewardReady"), HostValue(true));
  EXPECT_EQ(host.Call("model").AsString(""), "SM-1");
  EXPECT_EQ(host.Call("double", 21).AsInt(0), 42);
  host.Answer("isRewardReady", false);  // a later script replaces the earlier
  EXPECT_EQ(host.Call("isRewardReady"), HostValue(false));
  host.ClearAnswers();
  EXPECT_TRUE(host.Call("model").isNone());
}

TEST(TestHost, PostsCallbacksAfterCallsAsSetUp) {
  HostEngine h("test");
  TestHost& host = GetTestHost(h.engine);
  host.PostAfter("showReward", "AdWatched", "video");
  host.PostAfter("showReward", "Hello", "later", 3);
  h.Step();
  host.Call("showReward");
  // Delays count from this call, not from PostAfter; the step taken before it tells the two apart.
  const uint64_t called = h.frame();
  EXPECT_TRUE(h.heard.empty());
  h.Step(3);
  EXPECT_EQ(h.heard, (std::vector<std::string>{h.At("AdWatched:video", called + 1), h.At("Hello:later", called + 3)}));
  h.heard.clear();
  host.ClearPostAfter();
  host.Call("showReward");
  // Five steps run past the longest delay set above, 3, so a leftover callback would be heard.
  h.Step(5);
  EXPECT_TRUE(h.heard.empty());
}

TEST(TestHost, PostsOnDemand) {
  HostEngine h("test");
  TestHost& host = GetTestHost(h.engine);
  host.Post("AdSkipped", "now");
  host.PostIn(2, "Hello", "soon");
  h.Step();
  EXPECT_EQ(h.heard, std::vector<std::string>{h.At("AdSkipped:now", 1)});
  h.Step();
  EXPECT_EQ(h.heard.back(), h.At("Hello:soon", 2));
}

TEST(TestHost, AnalyticsCallsAlsoGoToTheLog) {
  HostEngine h("test");
  TestHost& host = GetTestHost(h.engine);
  host.Call("logEventMap", "Level", "begin", 3);
  host.Call("buzz", 30, 10);
  auto lines = ReadAnalytics(h.dataDir);
  // Two calls were made but one line is expected: buzz is recorded without reaching analytics.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["event"], "Level");
  EXPECT_EQ(lines[0]["value"], 3);
  EXPECT_EQ(host.CountOf("logEventMap"), 1);  // and in the call log
}

}  // namespace
}  // namespace engine::testing
