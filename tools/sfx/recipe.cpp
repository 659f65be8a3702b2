/*
 * Turns recipe text into checked Sound values ready for rendering. loadSounds() reads the whole
 * file and hands it to parseSounds(), which runs a Parser: parse() checks the top level, sound()
 * each entry and layer() each layer, filling in defaults and turning note text, tempo and
 * transposition into seconds and Hz. Tempo, length and loop pass down from sound to layer, while
 * the end time of each layer comes back up to set the length of a sound that gives none. The first
 * problem met throws through fail(), so a bank is returned complete or not at all.
 */
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tools/sfx/sfx.h"
#include "tools/common/recipe_reader.h"

namespace sfx {
namespace {

using nlohmann::json;

const std::set<std::string> kSoundKeys = {"about", "length", "loop", "peak_db", "tempo", "layers"};
const std::set<std::string> kLayerKeys = {"wave", "duty", "freq", "sweep", "pitch", "vibrato", "env", "volume",
                                          "drive", "filter", "notes", "tempo", "gate", "transpose", "start",
                                          "length", "repeat", "seed"};

// The private base leaves the inherited constructor and parse() as the public surface. Apart from
// file_, which labels errors, nothing is stored: results travel through return values and out
// parameters.
class Parser : tools::RecipeReader<RecipeError> {
 public:
  using RecipeReader::RecipeReader;

  SoundBank parse(std::string_view text) {
    json root;
    try {
      root = json::parse(text);
    } catch (const json::parse_error& e) {
      fail("", std::string("not valid JSON: ") + e.what());
    }
    if (!root.is_object()) fail("", "the top level must be an object");
    for (auto& [key, value] : root.items())
      if (key != "sounds") fail("", "unknown top-level key '" + key + "'");
    if (!root.contains("sounds") || !root["sounds"].is_object() || root["sounds"].empty())
      fail("", "'sounds' must be a non-empty object of name: sound");
    SoundBank bank;
    bank.file = file_;
    for (auto& [name, value] : root["sounds"].items()) bank.sounds.push_back(sound(name, value));
    std::sort(bank.sounds.begin(), bank.sounds.end(), [](const Sound& a, const Sound& b) { return a.name < b.name; });
    return bank;
  }

 private:
  Sound sound(const std::string& name, const json& j) {
    const std::string where = "sound '" + name + "'";
    // The name becomes part of an output path, so separators and a leading dot are refused; "../x"
    // would otherwise leave the output directory.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name[0] == '.')
      fail(where, "a sound name must be a plain file name");
    if (!j.is_object()) fail(where, "a sound must be an object");
    for (auto& [key, value] : j.items())
      if (!kSoundKeys.count(key)) fail(where, "unknown key '" + key + "'");
    Sound s;
    s.name = name;
    if (j.contains("loop")) {
      if (!j["loop"].is_boolean()) fail(where, "'loop' must be true or false");
      s.loop = j["loop"].get<bool>();
    }
    if (j.contains("peak_db")) {
      s.peakDb = number(j["peak_db"], where, "peak_db");
      // The top is just under full scale: -0.1 dB is a peak of about 0.989.
      if (s.peakDb > -0.1 || s.peakDb < -40) fail(where, "'peak_db' must be between -40 and -0.1");
    }
    const double tempo = j.contains("tempo") ? rangeOf(j["tempo"], 20, 400, where, "tempo") : 120;
    // 0 stands for no length given. It cannot clash with a real value, as those start at 0.001.
    const double length = j.contains("length") ? rangeOf(j["length"], 0.001, 60, where, "length") : 0;
    if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty())
      fail(where, "'layers' must be a non-empty list");

    double end = 0;  // where the clip ends if no length is given
    for (size_t i = 0; i < j["layers"].size(); ++i) {
      const std::string w = where + ": layer " + std::to_string(i + 1);
      double layerEnd = 0;
      s.layers.push_back(layer(j["layers"][i], tempo, length, s.loop, w, layerEnd));
      end = std::max(end, layerEnd);
    }
    s.length = length > 0 ? length : end;
    // A given length is at most 60 already, so only a length derived from the layers can fail
    // here.
    if (s.length > 60) fail(where, "comes out longer than 60 s; give a 'length'");
    return s;
  }

  // Builds one layer and reports through end where it stops, in seconds from the start of the
  // sound. The order of the reads matters: wave decides the default frequency, start shortens a
  // tone that fills the sound, and the envelope's release goes into both the hold time and the
  // end.
  Layer layer(const json& j, double soundTempo, double soundLength, bool loop, const std::string& where,
              double& end) {
    if (!j.is_object()) fail(where, "a layer must be an object");
    for (auto& [key, value] : j.items())
      if (!kLayerKeys.count(key)) fail(where, "unknown key '" + key + "'");
    Layer l;
    const std::string wave = j.contains("wave") ? str(j["wave"], where, "wave") : "sine";
    static const std::map<std::string, Wave> waves = {{"sine", Wave::Sine}, {"square", Wave::Square},
                                                      {"triangle", Wave::Triangle}, {"saw", Wave::Saw},
                                                      {"noise", Wave::Noise}};
    if (!waves.count(wave)) fail(where, "unknown wave '" + wave + "' (expected sine, square, triangle, saw or noise)");
    l.wave = waves.at(wave);
    if (j.contains("duty")) l.duty = rangeOf(j["duty"], 0.01, 0.99, where, "duty");
    if (j.contains("volume")) l.volume = rangeOf(j["volume"], 0, 4, where, "volume");
    if (j.contains("drive")) l.drive = rangeOf(j["drive"], 0, 50, where, "drive");
    if (j.contains("start")) l.start = rangeOf(j["start"], 0, 60, where, "start");
    // The upper bound is the largest 32-bit value, so the cast cannot overflow. A fraction is cut
    // off: 1.9 becomes 1.
    if (j.contains("seed")) l.seed = static_cast<std::uint32_t>(rangeOf(j["seed"], 0, 4294967295.0, where, "seed"));
    if (j.contains("sweep")) {
      const std::string sweep = str(j["sweep"], where, "sweep");
      if (sweep != "exp" && sweep != "linear") fail(where, "'sweep' must be \"exp\" or \"linear\"");
      l.linearSweep = sweep == "linear";
    }
    if (j.contains("env")) {
      const std::string w = where + ": env";
      // This also rejects anything that is not an object, so the lookups below can rely on one.
      expectKeys(j["env"], {"attack", "decay", "sustain", "release"}, w);
      const json& e = j["env"];
      if (e.contains("attack")) l.env.attack = rangeOf(e["attack"], 0.0001, 30, w, "attack");
      if (e.contains("decay")) l.env.decay = rangeOf(e["decay"], 0, 30, w, "decay");
      if (e.contains("sustain")) l.env.sustain = rangeOf(e["sustain"], 0, 1, w, "sustain");
      if (e.contains("release")) l.env.release = rangeOf(e["release"], 0, 30, w, "release");
    }
    if (j.contains("pitch")) {
      const std::string w = where + ": pitch";
      expectKeys(j["pitch"], {"semitones", "time"}, w);
      l.pitchSemitones = rangeOf(need(j["pitch"], "semitones", w), -96, 96, w, "semitones");
      if (j["pitch"].contains("time")) l.pitchTime = rangeOf(j["pitch"]["time"], 0.0005, 10, w, "time");
    }
    if (j.contains("vibrato")) {
      const std::string w = where + ": vibrato";
      expectKeys(j["vibrato"], {"rate", "depth"}, w);
      l.vibratoRate = rangeOf(need(j["vibrato"], "rate", w), 0.01, 100, w, "rate");
      l.vibratoDepth = rangeOf(need(j["vibrato"], "depth", w), 0, 24, w, "depth");
    }
    if (j.contains("filter")) {
      const std::string w = where + ": filter";
      const json& f = j["filter"];
      expectKeys(f, {"type", "cutoff", "q"}, w);
      const std::string type = str(need(f, "type", w), w, "type");
      if (type == "lowpass") l.filter = Filter::Lowpass;
      else if (type == "highpass") l.filter = Filter::Highpass;
      else if (type == "bandpass") l.filter = Filter::Bandpass;
      else fail(w, "unknown type '" + type + "' (expected lowpass, highpass or bandpass)");
      const json& c = need(f, "cutoff", w);
      if (c.is_array()) {
        if (c.size() != 2) fail(w, "'cutoff' must be Hz or [from, to]");
        // A lower bound above 0 matters because filterLayer() divides by cutoffFrom to sweep.
        l.cutoffFrom = rangeOf(c[0], 10, 20000, w, "cutoff");
        l.cutoffTo = rangeOf(c[1], 10, 20000, w, "cutoff");
      } else {
        l.cutoffFrom = l.cutoffTo = rangeOf(c, 10, 20000, w, "cutoff");
      }
      if (f.contains("q")) l.q = rangeOf(f["q"], 0.1, 30, w, "q");
    }
    const double transpose = j.contains("transpose") ? rangeOf(j["transpose"], -48, 48, where, "transpose") : 0;

    // One pass of the layer: either a single tone or a sequence of notes.
    double passLength = 0;
    if (j.contains("notes")) {
      for (const char* k : {"length", "sweep"})
        if (j.contains(k)) fail(where, std::string("'") + k + "' is for single tones, not 'notes'");
      const double tempo = j.contains("tempo") ? rangeOf(j["tempo"], 20, 400, where, "tempo") : soundTempo;
      // The share of its beats that a note is held. Above 1 it runs into the next note.
      const double gate = j.contains("gate") ? rangeOf(j["gate"], 0.01, 4, where, "gate") : 0.85;
      // 0 marks plain white noise; pitched waves fall back to A4.
      double hitFreq = l.wave == Wave::Noise ? 0 : 440;
      if (j.contains("freq")) {
        if (j["freq"].is_array()) fail(where, "'freq' for 'notes' is the pitch of \"x\" hits and cannot sweep");
        hitFreq = frequency(j["freq"], where);
      }
      passLength = sequence(str(j["notes"], where, "notes"), tempo, gate, hitFreq, transpose, where, l.notes);
    } else {
      for (const char* k : {"tempo", "gate"})
        if (j.contains(k)) fail(where, std::string("'") + k + "' is only for 'notes'");
      Note n;
      double from = l.wave == Wave::Noise ? 0 : 440, to = from;
      if (j.contains("freq")) {
        const json& f = j["freq"];
        if (f.is_array()) {
          if (f.size() != 2) fail(where, "'freq' must be Hz, a note name or [from, to]");
          from = frequency(f[0], where);
          to = frequency(f[1], where);
          // 0 Hz means unpitched noise, which has no ratio to a real pitch, so 0 to 200 fails
          // while 0 to 0 passes and gets a sweep of 1 below.
          if ((from <= 0) != (to <= 0)) fail(where, "a sweep must go from one pitch to another");
        } else {
          from = to = frequency(f, where);
        }
      }
      // Moving both ends leaves the ratio alone: 440 to 880 with a transpose of 12 becomes 880 to
      // 1760, still a sweep of 2.
      from *= std::exp2(transpose / 12);
      to *= std::exp2(transpose / 12);
      n.freqs = {from};
      n.sweep = from > 0 ? to / from : 1;
      if (j.contains("length")) passLength = rangeOf(j["length"], 0.001, 60, where, "length");
      else if (soundLength > 0) passLength = soundLength - l.start;
      else fail(where, "a single tone needs a 'length' (or the sound one)");
      if (passLength <= 0) fail(where, "starts after the sound ends");
      // A tone too short for its release is given a shorter one rather than going silent.
      l.env.release = std::min(l.env.release, passLength / 2);
      // Hold and release together fill the pass exactly. A 0.03 s tone with the default 0.02 s
      // release gets 0.015 s of each.
      n.hold = passLength - l.env.release;
      l.notes.push_back(n);
    }
    // Repeats follow each other without a gap unless 'every' is given, which may also make them
    // overlap.
    l.every = passLength;
    if (j.contains("repeat")) {
      const std::string w = where + ": repeat";
      expectKeys(j["repeat"], {"count", "every", "gain"}, w);
      const json& r = j["repeat"];
      l.repeat = static_cast<int>(rangeOf(need(r, "count", w), 1, 1000, w, "count"));
      if (r.contains("every")) l.every = rangeOf(r["every"], 0.001, 60, w, "every");
      if (r.contains("gain")) l.repeatGain = rangeOf(r["gain"], 0, 2, w, "gain");
    }
    // A loop ends with its last pass; a one-shot once its last note has died away.
    double tail = 0;
    for (const Note& n : l.notes) tail = std::max(tail, n.start + n.hold + l.env.release);
    // Example: start 0.5, three passes every 0.25 s, a tone of 0.4 s. A one-shot ends at 0.5 + 2 *
    // 0.25 + 0.4 = 1.4 s, a loop at 0.5 + 2 * 0.25 + 0.25 = 1.25 s.
    end = l.start + (l.repeat - 1) * l.every + (loop ? l.every : std::max(tail, passLength));
    return l;
  }

  // "C5:1 E5+G5:0.5 -:0.5 x:1/3 | ..." → notes; returns the sequence's length in seconds.
  double sequence(const std::string& text, double tempo, double gate, double hitFreq, double transpose,
                  const std::string& where, std::vector<Note>& out) const {
    std::istringstream in(text);
    std::string token;
    double beat = 0;
    const double secondsPerBeat = 60 / tempo;
    while (in >> token) {
      // Bar lines have no effect on timing, but need spaces round them: "C5:1|" fails as a bad
      // length.
      if (token == "|") continue;
      const auto colon = token.find(':');
      if (colon == std::string::npos) fail(where, "note '" + token + "' needs a length, e.g. C5:1 (beats)");
      const std::string pitch = token.substr(0, colon);
      const double beats = beatsOf(token.substr(colon + 1), token, where);
      if (pitch != "-") {
        Note n;
        n.start = beat * secondsPerBeat;
        // At tempo 120 a beat is 0.5 s, so a one-beat note with gate 0.85 is held 0.425 s. The
        // gate changes the hold only; the next note still starts a full beat later.
        n.hold = beats * gate * secondsPerBeat;
        if (pitch == "x") {
          n.freqs = {hitFreq * std::exp2(transpose / 12)};
        } else {
          size_t from = 0;
          // from may equal the size, so a trailing plus as in "C4+" yields an empty name and is
          // reported. After the last real name from is size + 1, which ends the loop.
          while (from <= pitch.size()) {
            size_t plus = pitch.find('+', from);
            if (plus == std::string::npos) plus = pitch.size();
            const double f = noteFrequency(pitch.substr(from, plus - from));
            if (f <= 0) fail(where, "bad note '" + token + "' (expected e.g. C4, F#5, Bb3, a chord C4+E4+G4, - or x)");
            n.freqs.push_back(f * std::exp2(transpose / 12));
            from = plus + 1;
          }
        }
        out.push_back(n);
      }
      beat += beats;
    }
    if (out.empty()) fail(where, "'notes' plays nothing");
    // Counts rests, including those at the end, so a pattern keeps its full length when repeated.
    return beat * secondsPerBeat;
  }

  double beatsOf(const std::string& text, const std::string& token, const std::string& where) const {
    double v = 0;
    try {
      size_t used = 0;
      const auto slash = text.find('/');
      if (slash == std::string::npos) {
        v = std::stod(text, &used);
        // stod stops at the first character it cannot use, so "1x" would pass as 1 without this
        // check. The throw lands in the handler below, which words the error.
        if (used != text.size()) throw std::invalid_argument("");
      } else {
        const std::string a = text.substr(0, slash), b = text.substr(slash + 1);
        size_t ua = 0, ub = 0;
        const double num = std::stod(a, &ua), den = std::stod(b, &ub);
        if (ua != a.size() || ub != b.size() || den == 0) throw std::invalid_argument("");
        v = num / den;
      }
    } catch (const std::exception&) {
      fail(where, "bad length in note '" + token + "' (beats, e.g. 1, 0.5 or 1/3)");
    }
    // Written as a negation so that a NaN, which stod accepts as text, is refused too.
    if (!(v > 0) || v > 1000) fail(where, "length in note '" + token + "' must be above 0 beats");
    return v;
  }

  // A4 = 440 Hz. Returns 0 if the name is not a note.
  static double noteFrequency(const std::string& name) {
    static const std::map<char, int> steps = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    // Letters must be upper case; a lower-case b is read only as a flat in second place.
    if (name.size() < 2 || !steps.count(name[0])) return 0;
    int semitone = steps.at(name[0]);
    size_t i = 1;
    if (name[i] == '#') ++semitone, ++i;
    else if (name[i] == 'b') --semitone, ++i;
    if (i >= name.size()) return 0;
    const std::string octave = name.substr(i);
    if (octave.find_first_not_of("-0123456789") != std::string::npos) return 0;
    int o = 0;
    try {
      o = std::stoi(octave);
    } catch (const std::exception&) {
      return 0;
    }
    if (o < -1 || o > 9) return 0;
    // C4 gives (4 + 1) * 12 + 0 = 60, about 261.6 Hz. A flat or sharp may leave the 0 to 11 range
    // and carries into the neighbouring octave by itself: Cb4 gives 59, the same as B3.
    const int midi = (o + 1) * 12 + semitone;
    return 440.0 * std::exp2((midi - 69) / 12.0);
  }

  double frequency(const json& j, const std::string& where) const {
    if (j.is_string()) {
      const double f = noteFrequency(j.get<std::string>());
      if (f <= 0) fail(where, "bad note '" + j.get<std::string>() + "' in 'freq'");
      return f;
    }
    // A plain number may be 0, which a valid note name cannot yield; the noise wave takes it as
    // unpitched.
    return rangeOf(j, 0, 20000, where, "freq");
  }

  double number(const json& j, const std::string& where, const char* what) const {
    if (!j.is_number()) fail(where, std::string("'") + what + "' must be a number");
    return j.get<double>();
  }
  double rangeOf(const json& j, double lo, double hi, const std::string& where, const char* what) const {
    const double v = number(j, where, what);
    if (!(v >= lo && v <= hi)) {
      std::ostringstream msg;
      msg << "'" << what << "' must be between " << lo << " and " << hi;
      fail(where, msg.str());
    }
    return v;
  }

};

}  // namespace

SoundBank parseSounds(std::string_view json, const std::string& file) { return Parser(file).parse(json); }

SoundBank loadSounds(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw RecipeError(file.string() + ": cannot open the recipe file");
  std::stringstream text;
  // An empty file leaves the text empty, which then fails as invalid JSON.
  text << in.rdbuf();
  return parseSounds(text.str(), file.string());
}

}  // namespace sfx
