/*
 * Checks what ParseCommandLine makes of a list of arguments, either filled AppOptions or an error
 * text, and what UsageText prints. An empty error means the line was accepted, and the table of
 * refusals looks only for a part of each message. A game's own options are described by
 * ExtraOption entries passed beside the arguments, and their values come back as text in extra.
 */
#include <gtest/gtest.h>

#include "engine/app/options.h"

using namespace engine;

TEST(Options, ParsesEveryOption) {
  auto p = ParseCommandLine({"--headless", "--frames", "600", "--seed", "42", "--data-dir", "/tmp/d",
                             "--content", "c", "--screenshot", "s.png", "--at", "1.5", "--size", "1080x2340",
                             "--host", "test", "--scene", "Demo", "--autoplay", "20"},
                            {{"--autoplay", "N", "plays N levels", false, "", {}}});
  // An assertion, because the fields below mean little once parsing has stopped with an error.
  ASSERT_EQ(p.error, "");
  const AppOptions& o = p.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 600);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.dataDir, "/tmp/d");
  EXPECT_EQ(o.contentDir, "c");
  EXPECT_EQ(o.screenshot, "s.png");
  EXPECT_DOUBLE_EQ(o.screenshotAt, 1.5);
  EXPECT_EQ(o.width, 1080);
  EXPECT_EQ(o.height, 2340);
  EXPECT_EQ(o.host, "test");
  EXPECT_EQ(o.scene, "Demo");
  // A game option is kept as its flag followed by its argument, both still text, in the order
  // given.
  EXPECT_EQ(o.extra, (std::vector<std::string>{"--autoplay", "20"}));
}

TEST(Options, RejectsBadCommandLines) {
  // Several of these are forms the C library's strtod would take: nan, inf, 0x10, a leading plus
  // or a leading blank. The parser has to be stricter than that, and it also refuses 1e999, which
  // overflows a double, and 2s, which has text left over after the number.
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--frames"}, "--frames needs a whole number"},
      {{"--frames", "ten"}, "--frames needs a whole number"},
      {{"--seconds", "-1"}, "--seconds needs a number"},
      {{"--seconds", "nan"}, "--seconds needs a number"},
      {{"--seconds", "inf"}, "--seconds needs a number"},
      {{"--seconds", "-inf"}, "--seconds needs a number"},
      {{"--at", "nan"}, "--at needs a number"},
      {{"--at", "infinity"}, "--at needs a number"},
      {{"--seconds", "1", "--frames", "2"}, "not both"},
      {{"--size", "720"}, "--size needs WIDTHxHEIGHT"},
      {{"--host", "phone"}, "--host is none, desktop, web or test"},
      {{"--at", "+2"}, "--at needs a number"},
      {{"--at", "0x10"}, "--at needs a number"},
      {{"--at", " 2"}, "--at needs a number"},
      {{"--at", "2s"}, "--at needs a number"},
      {{"--seconds", "1e999"}, "--seconds needs a number"},
      {{"--bogus"}, "unknown option --bogus"},
      {{"--data-dir", ""}, "--data-dir needs a folder"},
  };
  for (auto& c : cases) {
    auto p = ParseCommandLine(c.args);
    EXPECT_NE(p.error.find(c.error), std::string::npos) << p.error;
  }
}

TEST(Options, ReadsDecimalSeconds) {
  // A bare fraction and an exponent in either case are accepted, so 2.5E-1 reads as 0.25.
  const struct {
    const char* text;
    double seconds;
  } cases[] = {{"2", 2}, {"1.5", 1.5}, {".25", 0.25}, {"1e1", 10}, {"2.5E-1", 0.25}, {"0", 0}};
  for (auto& c : cases) {
    auto p = ParseCommandLine({"--at", c.text});
    EXPECT_TRUE(p.error.empty()) << c.text << ": " << p.error;
    EXPECT_DOUBLE_EQ(p.options.screenshotAt, c.seconds) << c.text;
  }
}

TEST(Options, UsageListsGameOptions) {
  std::string usage = UsageText("lockup", {{"--autoplay", "N", "plays N levels", false, "", {}}});
  EXPECT_NE(usage.find("--headless"), std::string::npos);
  EXPECT_NE(usage.find("--autoplay N"), std::string::npos);
  EXPECT_NE(usage.find("plays N levels"), std::string::npos);
}

TEST(Options, AGameOptionRefusesAnArgumentItsCheckRefuses) {
  const std::vector<ExtraOption> extra = {
      {"--autoplay", "N", "plays N levels", true, "", [](const std::string& v) {
         // The check answers with an empty string to accept the value or with a reason to refuse
         // it. The minus in -3 is not in the digit set, so negative numbers are refused too.
         return v.find_first_not_of("0123456789") == std::string::npos ? std::string() : "is not a number";
       }}};
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--autoplay", "20"}, ""},
      {{"--autoplay", "2x"}, "--autoplay 2x: is not a number"},
      {{"--autoplay", "-3"}, "--autoplay -3: is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    // The whole text is compared here: the parser puts the option and its argument before the
    // check's own reason.
    EXPECT_EQ(ParseCommandLine(c.args, extra).error, c.error);
  }
}
