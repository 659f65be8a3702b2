/*
 * Records a small scripted game, plays the recording back in a fresh engine and expects both runs
 * to end alike. RecordTaps and Replay build the same MarkerGame, so the outcome hangs on the
 * starting store, the frame steps and the input events, which are what a recording carries. Other
 * tests spoil one of those and expect Compare to report it, cut a recording at a size limit, or
 * feed FromJson malformed data. The store's checksum is tested on its own, since a stale one would
 * hide a divergence.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/app/app.h"
#include "engine/app/recording.h"
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/prefs/prefs.h"
#include "engine/testing/support.h"

namespace engine {
namespace {

// A little game: a press moves the marker to the finger's x, the marker climbs by x per second
// (so the steps matter), and every release counts in the store.
struct MarkerGame {
  // Declared before the engine so that it is destroyed after it: the folder is the engine's
  // content root.
  testing::TempDir content;
  std::unique_ptr<Engine> engine;
  Subscription rule;

  MarkerGame() {
    EngineSetup setup;
    setup.contentRoots = {content.path()};
    setup.host = "none";
    engine = CreateEngine(setup, GameDefinition{});
    SceneObject& marker = engine->scene().CreateObject("Marker");
    Engine* e = engine.get();
    // The press is applied before the climb, so the new x already counts in the frame of the
    // press. After a press at x 5 the marker rises 5 units a second, which makes its height depend
    // on the length of every later step.
    rule = engine->scheduler().On(Phase::Frame, [e, &marker] {
      Input& input = e->Get<Input>();
      Vec3 p = marker.transform().localPosition();
      if (input.pointerDown()) p.x = input.pointerPosition().x;
      p.y += p.x * e->clock().deltaTime();
      marker.transform().SetLocalPosition(p);
      if (input.pointerUp()) e->Get<Prefs>().SetInt("taps", e->Get<Prefs>().GetInt("taps") + 1);
    });
  }
  ~MarkerGame() {
    // The callback holds a plain engine pointer and a reference to the marker, so it is unhooked
    // before the engine shuts down.
    rule.Dispose();
    engine->Shutdown();
  }
};

StateView Facts() {
  // The count is read from the store at each call, and the recorder and the replayer are given the
  // same view so that their facts can be compared.
  return {[](Engine& e) { return StateFacts{{"taps", std::to_string(e.Get<Prefs>().GetInt("taps"))}}; }, {}};
}

// 300 frames of a window's uneven steps, with taps at frames 50, 120 and 200.
Recording RecordTaps() {
  MarkerGame game;
  // The start's store, of every type (a float that came back rounded would show at frame 1).
  game.engine->Get<Prefs>().SetString("name", "before");
  game.engine->Get<Prefs>().SetFloat("progress", 0.1f);
  game.engine->Get<Prefs>().SetInt("level", 14);
  // Made only after the store is filled, because the recording keeps the store as it stands at the
  // start.
  Recorder recorder(*game.engine, Recording{}, Facts());
  for (int frame = 1; frame <= 300; ++frame) {
    Input& input = game.engine->Get<Input>();
    if (frame == 50 || frame == 120 || frame == 200) input.Push({PointerPhase::Down, 0, Vec2(float(frame) / 10, 5)});
    // Each release comes two frames after its press, giving six events and three counted taps.
    if (frame == 52 || frame == 122 || frame == 202) input.Push({PointerPhase::Up, 0, Vec2(float(frame) / 10, 5)});
    // Steps run from 0.01 to about 0.03 seconds. They are quantized before use, so the game runs
    // on the same values that the file gives back.
    recorder.Frame(QuantizeStep(0.01 + 0.0003 * (frame % 67)));
  }
  return recorder.Finish();
}

Recording Replay(const Recording& r) {
  MarkerGame game;
  // The store must be back before the first frame is replayed, since the checksums cover it and
  // the taps count up from it.
  RestoreStore(game.engine->Get<Prefs>(), r.store);
  Replayer replayer(*game.engine, r, Facts());
  while (!replayer.done()) replayer.Frame();
  return replayer.Finish();
}

TEST(Recording, ARecordedRunReplaysToItsEndState) {
  const Recording recorded = RecordTaps();
  ASSERT_EQ(recorded.steps.size(), 300u);
  EXPECT_EQ(recorded.events.size(), 6u);
  // The 300 steps add up to about 5.8 seconds, hence at least five checks at one a second.
  EXPECT_GE(recorded.checks.size(), 5u) << "one a second of the run's " << recorded.end.frames << " frames";
  EXPECT_EQ(recorded.store["name"], "before") << "the start holds the store as it was";
  EXPECT_EQ(recorded.end.facts, (StateFacts{{"taps", "3"}}));

  // Through the file, as a bug report carries it.
  testing::TempDir dir;
  std::string error;
  ASSERT_TRUE(SaveRecording(dir.path() / "run.json", recorded, error)) << error;
  Recording loaded;
  ASSERT_TRUE(LoadRecording(dir.path() / "run.json", loaded, error)) << error;
  EXPECT_EQ(loaded.steps, recorded.steps) << "a window's steps come back exactly";

  const Recording replayed = Replay(loaded);
  // An empty result from Compare means that no divergence was found.
  EXPECT_EQ(Compare(loaded, replayed), std::nullopt);
  EXPECT_EQ(replayed.end.state, recorded.end.state);
  EXPECT_EQ(replayed.end.store, recorded.end.store);
}

// The hasher keeps the store's checksum between checks: every change to the store must still
// show, and the kept one must agree with one worked out afresh.
TEST(Recording, EveryStoreChangeShowsInTheNextChecksum) {
  MarkerGame game;
  Prefs& store = game.engine->Get<Prefs>();
  store.SetInt("level", 3);
  // This one hasher lives through the whole table, while a new one is made for each comparison
  // below; only the long-lived one could return a stale store checksum.
  StateHasher kept;
  std::string last = kept.Checksum(*game.engine, StateView{});
  // The rows build on each other and must keep their order: the repeated int shows nothing because
  // coins is already 50, and the deletion needs coins to exist.
  const struct {
    const char* what;
    std::function<void()> change;
    bool shows;
  } cases[] = {
      {"a new int", [&] { store.SetInt("coins", 50); }, true},
      {"the same int again", [&] { store.SetInt("coins", 50); }, false},
      {"another value", [&] { store.SetInt("coins", 51); }, true},
      {"a float", [&] { store.SetFloat("progress", 0.5f); }, true},
      {"a string", [&] { store.SetString("order", "3,1,2"); }, true},
      {"a key deleted", [&] { store.DeleteKey("coins"); }, true},
      {"changes in a group", [&] { Prefs::Group g(store); store.SetInt("level", 4); }, true},
      {"everything deleted", [&] { store.DeleteAll(); }, true},
  };
  for (const auto& c : cases) {
    c.change();
    const std::string now = kept.Checksum(*game.engine, StateView{});
    EXPECT_EQ(now != last, c.shows) << c.what;
    EXPECT_EQ(now, StateHasher{}.Checksum(*game.engine, StateView{})) << c.what << ": the kept store checksum is stale";
    last = now;
  }
}

TEST(Recording, AChangedInputIsReportedWhereTheRunWentAnotherWay) {
  const Recording recorded = RecordTaps();
  struct Case {
    const char* name;
    std::function<void(Recording&)> change;
    // The first frame whose outcome can differ. Frames count from 1 and steps from index 0, so
    // steps[80] belongs to frame 81.
    uint64_t changedFrame;
  };
  // Events alternate press and release, so indexes 2 and 3 are the tap at frame 120 and index 4 is
  // the press at frame 200. The longer step comes after the first tap, when x is no longer 0 and
  // the extra time moves the marker.
  const std::vector<Case> cases = {
      {"a press moved to a later frame", [](Recording& r) { r.events[2].frame = r.events[3].frame = 150; }, 120},
      {"a press at another point", [](Recording& r) { r.events[4].pointer.position.x += 3; }, 200},
      {"a longer step", [](Recording& r) { r.steps[80] += 0.05; }, 81},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recording changed = recorded;
    c.change(changed);
    // The change leaves the recorded checksums alone, so the replay follows the altered input and
    // is held against the results of the unaltered run.
    auto divergence = Compare(changed, Replay(changed));
    ASSERT_TRUE(divergence.has_value());
    // Checks are about a second apart, so the divergence is bracketed rather than pinned: the last
    // match lies before the changed frame and the first mismatch at or after it.
    EXPECT_LT(divergence->matchedUpTo, c.changedFrame) << divergence->what;
    EXPECT_GE(divergence->frame, c.changedFrame) << divergence->what;
    EXPECT_LE(divergence->frame, c.changedFrame + 200) << "found within a second or so: " << divergence->what;
    EXPECT_NE(divergence->what.find("checksum"), std::string::npos) << divergence->what;
    EXPECT_NE(divergence->what.find("frame " + std::to_string(divergence->frame)), std::string::npos) << divergence->what;
  }
}

TEST(Recording, ASessionCutAtItsSizeLimitStillReplaysToWhereItEnds) {
  Recording cut;
  {
    MarkerGame game;
    Recorder recorder(*game.engine, Recording{}, Facts(), 4096);
    for (int frame = 1; frame <= 2000; ++frame) {
      Input& input = game.engine->Get<Input>();
      // An event in every frame, presses on odd frames and releases on even ones, makes the
      // recording reach 4096 bytes well before frame 2000.
      input.Push({frame % 2 ? PointerPhase::Down : PointerPhase::Up, 0, Vec2(float(frame % 7), 1)});
      recorder.Frame(1.0 / 60.0);
    }
    cut = recorder.Finish();
  }
  EXPECT_TRUE(cut.truncated);
  EXPECT_LT(cut.steps.size(), 2000u);
  // The end state belongs to the last recorded frame, not to the last frame the game ran;
  // otherwise the replay below could not match it.
  EXPECT_EQ(cut.end.frames, cut.steps.size());
  // The limit is approximate, so the finished file is allowed 1024 bytes more.
  EXPECT_LT(ToJson(cut).dump().size(), 4096u + 1024u);
  EXPECT_EQ(Compare(cut, Replay(cut)), std::nullopt);
}

TEST(Recording, AMalformedFileIsRefusedWithTheReason) {
  const nlohmann::json good = ToJson(RecordTaps());
  Recording r;
  std::string error;
  // The unspoiled data must load first, so that each refusal below can be put down to the one
  // field its case changes.
  ASSERT_TRUE(FromJson(good, r, error)) << error;
  struct Case {
    const char* name;
    std::function<void(nlohmann::json&)> spoil;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"another format", [](auto& j) { j["format"] = 99; }, "format 99"},
      {"no steps", [](auto& j) { j["steps"] = "many"; }, "\"steps\" is not a list"},
      {"a negative step", [](auto& j) { j["steps"][0] = -1; }, "out of range"},
      {"a huge run of steps", [](auto& j) { j["steps"] = {{0.01, 4000000000u}}; }, "out of range"},
      {"frames that do not add up", [](auto& j) { j["end"]["frames"] = 5; }, "the steps hold 300"},
      {"an unknown event", [](auto& j) { j["events"][0][1] = "pinch"; }, "malformed event"},
      {"an event after the end", [](auto& j) { j["events"].back()[0] = 9999; }, "outside the recorded frames"},
      {"a store value that is a list", [](auto& j) { j["store"]["name"] = {1, 2}; }, "store key name"},
      {"a host switch that is no switch", [](auto& j) { j["hostEnv"]["PATH"] = "/bin"; }, "PATH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case spoils its own copy, so no damage carries over to the next.
    nlohmann::json j = good;
    c.spoil(j);
    EXPECT_FALSE(FromJson(j, r, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace engine
