/*
 * Checks how host calls become vibration patterns: first a table of calls through the static
 * function, then a live host whose injected vibrator records what it is sent. The recorder takes
 * the browser's place, so the patterns can be compared directly.
 */
#include "engine/host/web_host.h"

#include "host_fixture.h"

namespace engine::testing {
namespace {

TEST(WebHost, VibrationCallsBecomeThePagesPatterns) {
  struct Case {
    const char* name;
    std::vector<HostValue> args;
    // Empty means the call sends nothing, unlike {0}, which stops. Times are clamped, so -5
    // becomes 0 and 999999 becomes 10000.
    std::vector<int> pattern;
  } cases[] = {
      {"vibrate", {HostValue(40), HostValue(10)}, {40}},
      {"vibrate", {}, {0}},
      {"vibrate", {HostValue(-5)}, {0}},
      {"vibrate", {HostValue(999999)}, {10000}},
      {"vibrateWave", {HostValue(3)}, {150, 100, 150, 100, 150}},
      {"vibrateWave", {HostValue(0)}, {150}},
      {"stopVibrate", {}, {0}},
      {"model", {}, {}},
      {"showReward", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(WebHost::VibrationPattern(c.name, c.args), c.pattern) << c.name;
}

TEST(WebHost, AnswersAsTheDesktopHostAndSendsVibrationToThePage) {
  HostEngine h("web");
  EXPECT_EQ(h.host().kind(), "web");
  EXPECT_EQ(h.host().Call("model"), HostValue("Bench"));

  std::vector<std::vector<int>> sent;
  EngineSetup setup;
  setup.host = "web";
  setup.dataDir = h.dataDir;
  WebHost host(h.engine, setup, [&](const std::vector<int>& p) { sent.push_back(p); });
  host.Call("vibrate", 30, 10);
  EXPECT_EQ(host.Call("model"), HostValue("Bench"));
  host.Call("stopVibrate");
  // Three calls leave two entries, because "model" has no pattern.
  EXPECT_EQ(sent, (std::vector<std::vector<int>>{{30}, {0}}));
}

}  // namespace
}  // namespace engine::testing
