/*
 * Turns the argument list into an AppOptions in one pass from left to right. ParseCommandLine
 * tries the engine's own options first and then the game's extra ones, and an option that carries
 * a value also consumes the argument after it. The first problem ends the pass: the result then
 * has a non-empty error and its options hold just what was read up to there, so a caller looks at
 * the error first. UsageText prints the engine's options followed by the game's.
 */
#include "engine/app/options.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <type_traits>
#include <sstream>

namespace engine {

namespace {
// The whole text must be the number: "12x" is refused. On a false return out may still have been
// written (from_chars stores 12 before the end check fails), so callers use out only after true.
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  if constexpr (std::is_floating_point_v<T>) {
    // strtod, not from_chars: the page's C++ library reads only integers with from_chars.
    // Plain decimal text only, as from_chars reads it (no sign '+', no hexadecimal, no spaces).
    if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos || text[0] == '+') return false;
    // strtod sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number. The end check below catches text made of allowed characters that is no
    // number, such as "1-2", where strtod stops after the 1.
    errno = 0;
    char* stop = nullptr;
    const double value = std::strtod(text.c_str(), &stop);
    if (stop != end || errno == ERANGE) return false;
    out = T(value);
    return true;
  } else {
    // For an unsigned type from_chars takes no minus sign, so a seed of -1 is refused here and
    // does not wrap to a huge value.
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
  }
}
}  // namespace

ParsedOptions ParseCommandLine(const std::vector<std::string>& args, const std::vector<ExtraOption>& extra) {
  ParsedOptions result;
  AppOptions& o = result.options;
  // Gives back a copy of the result, so every "return fail(...)" leaves the parser with the error
  // set.
  auto fail = [&](std::string message) {
    result.error = std::move(message);
    return result;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i onto the value, so the loop does not read it again as an option. The value is taken
    // as it stands, even if it begins with dashes.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      // Reading goes on, so a wrong option after this one is still reported.
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--validate") {
      o.validate = true;
    } else if (a == "--seconds") {
      double s;
      if (!value(v) || !ParseNumber(v, s) || !std::isfinite(s) || s < 0) return fail("--seconds needs a number of seconds");
      o.seconds = s;
    } else if (a == "--frames") {
      long n;
      if (!value(v) || !ParseNumber(v, n) || n < 0) return fail("--frames needs a whole number");
      o.frames = n;
    } else if (a == "--seed") {
      uint64_t s;
      if (!value(v) || !ParseNumber(v, s)) return fail("--seed needs a whole number");
      o.seed = s;
    } else if (a == "--data-dir") {
      if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
      o.dataDir = v;
    } else if (a == "--content") {
      if (!value(v) || v.empty()) return fail("--content needs a folder");
      o.contentDir = v;
    } else if (a == "--screenshot") {
      if (!value(v) || v.empty()) return fail("--screenshot needs a file name");
      o.screenshot = v;
    } else if (a == "--at") {
      double s;
      if (!value(v) || !ParseNumber(v, s) || !std::isfinite(s) || s < 0) return fail("--at needs a number of seconds");
      o.screenshotAt = s;
    } else if (a == "--size") {
      int w = 0, h = 0;
      if (!value(v)) return fail("--size needs WIDTHxHEIGHT");
      // Splits at the first x: "720x1280" gives 720 and 1280, while "720x12x8" fails because
      // "12x8" is not a number. Each side must be 64 to 8192.
      auto x = v.find('x');
      if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) ||
          w < 64 || h < 64 || w > 8192 || h > 8192)
        return fail("--size needs WIDTHxHEIGHT, e.g. 720x1280");
      o.width = w;
      o.height = h;
    } else if (a == "--host") {
      if (!value(v) || (v != "none" && v != "desktop" && v != "web" && v != "test")) return fail("--host is none, desktop, web or test");
      o.host = v;
    } else if (a == "--scene") {
      if (!value(v) || v.empty()) return fail("--scene needs a scene name");
      o.scene = v;
    } else {
      bool known = false;
      for (const ExtraOption& e : extra) {
        if (a != e.name) continue;
        known = true;
        // The name and its value go into one flat list, so "--autoplay 3" becomes two neighbouring
        // entries. The value is stored only after the option's own check has accepted it.
        o.extra.push_back(a);
        if (!e.argument.empty()) {
          if (!value(v)) return fail(a + " needs " + e.argument);
          if (e.check)
            if (std::string why = e.check(v); !why.empty()) return fail(a + " " + v + ": " + why);
          o.extra.push_back(v);
        }
      }
      if (!known) return fail("unknown option " + a + " (try --help)");
    }
  }
  // Tested after the loop, so the order in which the two were given makes no difference.
  if (o.seconds && o.frames) return fail("give --seconds or --frames, not both");
  return result;
}

std::string UsageText(const std::string& program, const std::vector<ExtraOption>& extra) {
  std::ostringstream out;
  out << "Usage: " << program << " [options]\n\n"
      << "Plays the game in a window. Options:\n"
      << "  --headless            run without a window or sound (simulated time)\n"
      << "  --seconds S           stop after S seconds of game time\n"
      << "  --frames N            stop after N frames\n"
      << "  --seed N              seed of the random source (runs repeat for a seed)\n"
      << "  --data-dir DIR        keep the save data in DIR instead of the player's data folder\n"
      << "  --content DIR         look in DIR first for content (extra scenes, replaced files)\n"
      << "  --validate            check every content file and exit (non-zero on errors)\n"
      << "  --screenshot FILE     draw off-screen at --size, write a PNG and exit ...\n"
      << "  --at SECONDS          ... after this much game time (default 0)\n"
      << "  --size WxH            window size in pixels (default 720x1280)\n"
      << "  --host none|desktop|web|test  the advertising/analytics host (default: desktop in a window)\n"
      << "  --scene NAME          start in another scene\n";
  for (const ExtraOption& e : extra) {
    // Pads the name to 22 columns to line up with the fixed text: "--autoplay N" is 12 characters
    // and gets 10 spaces. A name of 22 or more gets one space.
    std::string head = e.name + (e.argument.empty() ? "" : " " + e.argument);
    out << "  " << head << std::string(head.size() < 22 ? 22 - head.size() : 1, ' ') << e.help << "\n";
  }
  out << "  --help                this text\n";
  return out.str();
}

}  // namespace engine
