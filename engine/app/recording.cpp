/*
 * Records a run as data, plays it again and finds where the two part. Recorder drives the engine's
 * frames and, at the start of each input phase, notes the input, the host's callbacks and a
 * periodic state checksum. Replayer feeds those events and steps back in ahead of each frame
 * through a Recorder of its own, so a replay yields a second Recording for Compare to set beside
 * the first. The JSON functions carry a Recording to and from disk and check its shape on the way
 * in. PrepareReplayData lays out the store, host file and environment that a replay starts from.
 */
#include "engine/app/recording.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/host/host.h"
#include "engine/prefs/prefs.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A 64-bit hash taken a word at a time (a multiply and a shift per 8 bytes).
struct Hasher {
  // The start is not 0: from 0, leading zero words would leave h at 0 and their number would not
  // show.
  uint64_t h = 1469598103934665603ull;
  void Mix(uint64_t w) {
    // Each result feeds the next, so the order of the words counts. The multiply carries changes
    // only towards the high bits; the shift brings them back down for the next word.
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  // Takes whole 8-byte words, then one last word for the 0 to 7 bytes left, with their count in
  // the top byte, which such a tail cannot reach. Ten bytes give one full word and a tail of 2.
  // The tail is mixed even when empty, so an empty text still changes the hash. memcpy is used
  // because the data may not be aligned.
  void Bytes(const void* data, size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    for (; n >= 8; p += 8, n -= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      Mix(w);
    }
    uint64_t w = 0;
    std::memcpy(&w, p, n);
    Mix(w ^ (uint64_t(n) << 56));
  }
  void Text(std::string_view s) { Bytes(s.data(), s.size()); }
  template <typename T>
  void Value(const T& v) {
    // Hashes the value's bytes in memory, so T must have no padding, whose content is not defined.
    Bytes(&v, sizeof v);
  }
  std::string Hex() const {
    // 16 digits and the terminator. The width is fixed, so leading zeros stay and two checksums
    // compare as plain text.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
  }
};

// A whole number of 0 or more, however the JSON holds it.
bool Whole(const json& v) { return v.is_number_unsigned() || (v.is_number_integer() && v.get<int64_t>() >= 0); }

// These are the words EventFromJson reads back; a phase that is neither Down nor Up is written as
// a move.
const char* PhaseName(PointerPhase p) { return p == PointerPhase::Down ? "down" : p == PointerPhase::Up ? "up" : "move"; }

// A run of equal steps is written [step, count]; a single step as a number.
json StepsToJson(const std::vector<double>& steps) {
  json out = json::array();
  for (size_t i = 0; i < steps.size();) {
    // Steps join a run only when they are exactly equal: 0.016667 three times and then 0.02
    // becomes [[0.016667, 3], 0.02].
    size_t j = i;
    while (j < steps.size() && steps[j] == steps[i]) ++j;
    if (j - i == 1) out.push_back(steps[i]);
    else out.push_back(json::array({steps[i], j - i}));
    i = j;
  }
  return out;
}

// Appends to out, which the caller empties first. The comma in the returns sets the error and then
// gives back false.
bool StepsFromJson(const json& j, std::vector<double>& out, std::string& error) {
  if (!j.is_array()) return error = "\"steps\" is not a list", false;
  for (const json& s : j) {
    double step = 0;
    uint64_t count = 1;
    if (s.is_number()) {
      step = s.get<double>();
    } else if (s.is_array() && s.size() == 2 && s[0].is_number() && Whole(s[1])) {
      step = s[0].get<double>();
      count = s[1].get<uint64_t>();
    } else {
      return error = "a step is neither a number nor [step, count]", false;
    }
    // The count is tested by itself first, so that adding it to the size cannot wrap round. All of
    // this comes before the insert, which would otherwise try to allocate whatever number the file
    // names.
    if (!std::isfinite(step) || step < 0 || count > 100'000'000 || out.size() + count > 100'000'000)
      return error = "a step is out of range", false;
    out.insert(out.end(), count, step);
  }
  return true;
}

// The frame comes first and the kind's word second, the layout EventFromJson expects. A key is
// written as "back" without looking at e.key.
json EventToJson(const RecordedEvent& e) {
  switch (e.kind) {
    case RecordedEvent::Kind::Pointer:
      return {e.frame, PhaseName(e.pointer.phase), e.pointer.id, e.pointer.position.x, e.pointer.position.y};
    case RecordedEvent::Kind::Key: return {e.frame, "back"};
    case RecordedEvent::Kind::Focus: return {e.frame, "focus", e.focused};
    case RecordedEvent::Kind::Screen: return {e.frame, "screen", e.width, e.height};
  }
  return {};
}

// Tests each entry's type before reading it, since get() throws on a type that does not fit. The
// order of frames between events is left to FromJson, which sees the whole list.
bool EventFromJson(const json& j, RecordedEvent& e) {
  if (!j.is_array() || j.size() < 2 || !Whole(j[0]) || !j[1].is_string()) return false;
  e.frame = j[0].get<uint64_t>();
  const std::string what = j[1].get<std::string>();
  if (what == "down" || what == "up" || what == "move") {
    if (j.size() != 5 || !j[2].is_number_integer() || !j[3].is_number() || !j[4].is_number()) return false;
    e.kind = RecordedEvent::Kind::Pointer;
    e.pointer.phase = what == "down" ? PointerPhase::Down : what == "up" ? PointerPhase::Up : PointerPhase::Move;
    e.pointer.id = j[2].get<int>();
    e.pointer.position = Vec2(j[3].get<float>(), j[4].get<float>());
    // Tested after the conversion to float, the form in which the position is used.
    return std::isfinite(e.pointer.position.x) && std::isfinite(e.pointer.position.y);
  }
  // Sets the kind and then returns whether the entry has exactly two parts; e.key keeps its
  // default.
  if (what == "back") return e.kind = RecordedEvent::Kind::Key, j.size() == 2;
  if (what == "focus") {
    if (j.size() != 3 || !j[2].is_boolean()) return false;
    e.kind = RecordedEvent::Kind::Focus;
    e.focused = j[2].get<bool>();
    return true;
  }
  if (what == "screen") {
    if (j.size() != 4 || !j[2].is_number_integer() || !j[3].is_number_integer()) return false;
    e.kind = RecordedEvent::Kind::Screen;
    e.width = j[2].get<int>();
    e.height = j[3].get<int>();
    return e.width > 0 && e.height > 0 && e.width <= 16384 && e.height <= 16384;
  }
  return false;
}

json FactsToJson(const StateFacts& facts) {
  json out = json::array();
  // A list of pairs and not an object, so the facts keep their order and a repeated name is not
  // lost.
  for (const auto& [name, value] : facts) out.push_back({name, value});
  return out;
}

// Roughly what one entry adds to the file, for the size limit.
constexpr size_t kEventBytes = 40, kStepBytes = 12, kCheckBytes = 32, kCallbackBytes = 48;

}  // namespace

// Rounds to whole microseconds: 1/60 s becomes 0.016667. Dividing by 1e6, where a multiply by 1e-6
// could be off in the last bit, gives the same double as reading that decimal from text.
double QuantizeStep(double seconds) { return std::round(seconds * 1e6) / 1e6; }

json ToJson(const Recording& r) {
  json j;
  j["format"] = Recording::kFormat;
  j["version"] = r.version;
  j["content"] = r.contentHash;
  j["seed"] = r.seed;
  j["host"] = r.host;
  j["hostFile"] = r.hostFile;
  // Starts as an empty object, so a run without switches writes {} and not null, which FromJson
  // would refuse. The lists below start as arrays for the same reason.
  json env = json::object();
  for (const auto& [k, v] : r.hostEnv) env[k] = v;
  j["hostEnv"] = env;
  j["options"] = r.options;
  j["screen"] = {r.width, r.height};
  j["store"] = r.store;
  j["steps"] = StepsToJson(r.steps);
  json events = json::array();
  for (const RecordedEvent& e : r.events) events.push_back(EventToJson(e));
  j["events"] = events;
  json callbacks = json::array();
  for (const RecordedCallback& c : r.callbacks) callbacks.push_back({c.frame, c.method, c.argument});
  j["callbacks"] = callbacks;
  json checks = json::array();
  for (const Checkpoint& c : r.checks) checks.push_back({c.frame, c.checksum});
  j["checks"] = checks;
  j["end"] = {{"frames", r.end.frames}, {"state", r.end.state}, {"store", r.end.store}, {"facts", FactsToJson(r.end.facts)}};
  j["truncated"] = r.truncated;
  return j;
}

// Fills r as it goes, so after a false return r may be half filled and must not be used. The
// format is tested before the other fields, so a recording of another format gets that message and
// not one about a missing key.
bool FromJson(const json& j, Recording& r, std::string& error) {
  auto fail = [&](std::string why) {
    error = std::move(why);
    return false;
  };
  if (!j.is_object()) return fail("not a JSON object");
  if (!j.contains("format") || !j["format"].is_number_integer()) return fail("no \"format\": not a recording");
  if (j["format"].get<int>() != Recording::kFormat)
    return fail("recording format " + j["format"].dump() + ", this game reads format " + std::to_string(Recording::kFormat));
  auto text = [&](const char* key, std::string& out) {
    if (!j.contains(key) || !j[key].is_string()) return fail(std::string("\"") + key + "\" is missing or not text");
    out = j[key].get<std::string>();
    return true;
  };
  if (!text("version", r.version) || !text("content", r.contentHash) || !text("host", r.host)) return false;
  if (!j.contains("seed") || !Whole(j["seed"])) return fail("\"seed\" is missing or not a whole number");
  r.seed = j["seed"].get<uint64_t>();
  // Absent and null mean the same: the run had no host file, and PrepareReplayData writes none.
  r.hostFile = j.value("hostFile", json());
  if (!r.hostFile.is_null() && !r.hostFile.is_object()) return fail("\"hostFile\" is not an object");
  r.hostEnv.clear();
  if (j.contains("hostEnv")) {
    if (!j["hostEnv"].is_object()) return fail("\"hostEnv\" is not an object");
    for (const auto& [k, v] : j["hostEnv"].items()) {
      // rfind from position 0 is a "starts with" test. PrepareReplayData puts these names into the
      // process environment, so a recording may set names with this prefix and no others.
      if (!v.is_string() || k.rfind("LOCKUP_HOST_", 0) != 0) return fail("\"hostEnv\" holds " + k + ", not a LOCKUP_HOST_ switch");
      r.hostEnv.emplace_back(k, v.get<std::string>());
    }
  }
  r.options.clear();
  if (j.contains("options")) {
    if (!j["options"].is_array()) return fail("\"options\" is not a list");
    for (const json& o : j["options"]) {
      if (!o.is_string()) return fail("an option is not text");
      r.options.push_back(o.get<std::string>());
    }
  }
  // value() returns a copy, which the const reference keeps alive. A missing key gives null, which
  // the array test refuses.
  const json& screen = j.value("screen", json());
  if (!screen.is_array() || screen.size() != 2 || !screen[0].is_number_integer() || !screen[1].is_number_integer())
    return fail("\"screen\" is not [width, height]");
  r.width = screen[0].get<int>();
  r.height = screen[1].get<int>();
  if (r.width < 1 || r.height < 1 || r.width > 16384 || r.height > 16384) return fail("\"screen\" is out of range");
  r.store = j.value("store", json::object());
  if (!r.store.is_object()) return fail("\"store\" is not an object");
  // RestoreStore passes over other kinds of value without a word, so they are refused here, where
  // the key can be named.
  for (const auto& [k, v] : r.store.items())
    if (!v.is_number() && !v.is_string()) return fail("store key " + k + " holds neither a number nor text");
  r.steps.clear();
  // A missing list arrives as null and is refused: steps are required, while events, callbacks and
  // checks may be absent.
  if (!StepsFromJson(j.value("steps", json()), r.steps, error)) return false;
  r.events.clear();
  for (const json& e : j.value("events", json::array())) {
    RecordedEvent ev;
    if (!EventFromJson(e, ev)) return fail("malformed event " + e.dump());
    // Replayer walks the events with a single index that moves forward, so they must be sorted by
    // frame. Several events on one frame are fine and keep their order.
    if (!r.events.empty() && ev.frame < r.events.back().frame) return fail("events out of frame order at " + e.dump());
    r.events.push_back(ev);
  }
  r.callbacks.clear();
  for (const json& c : j.value("callbacks", json::array())) {
    if (!c.is_array() || c.size() != 3 || !Whole(c[0]) || !c[1].is_string() || !c[2].is_string())
      return fail("malformed callback " + c.dump());
    r.callbacks.push_back({c[0].get<uint64_t>(), c[1].get<std::string>(), c[2].get<std::string>()});
  }
  r.checks.clear();
  for (const json& c : j.value("checks", json::array())) {
    if (!c.is_array() || c.size() != 2 || !Whole(c[0]) || !c[1].is_string())
      return fail("malformed checksum " + c.dump());
    r.checks.push_back({c[0].get<uint64_t>(), c[1].get<std::string>()});
  }
  const json& end = j.value("end", json());
  if (!end.is_object() || !Whole(end.value("frames", json())) || !end.value("state", json()).is_string() ||
      !end.value("store", json()).is_string())
    return fail("\"end\" is missing or malformed");
  r.end.frames = end["frames"].get<uint64_t>();
  r.end.state = end["state"].get<std::string>();
  r.end.store = end["store"].get<std::string>();
  r.end.facts.clear();
  for (const json& f : end.value("facts", json::array())) {
    if (!f.is_array() || f.size() != 2 || !f[0].is_string() || !f[1].is_string()) return fail("malformed fact " + f.dump());
    r.end.facts.emplace_back(f[0].get<std::string>(), f[1].get<std::string>());
  }
  // One step is one frame, so the two counts must agree.
  if (r.end.frames != r.steps.size()) return fail("\"end\" says " + std::to_string(r.end.frames) + " frames, the steps hold " +
                                                  std::to_string(r.steps.size()));
  // Frames count from 1, so 600 steps allow events on frames 1 to 600. The order was checked
  // above, so the first and last event speak for all.
  if (!r.events.empty() && (r.events.front().frame < 1 || r.events.back().frame > r.steps.size()))
    return fail("an event lies outside the recorded frames");
  r.truncated = j.value("truncated", false);
  return true;
}

// Writes a temporary file beside the target and renames it over the target, so a failed write
// leaves an earlier recording as it was. An error in making the folder is not tested here; it
// shows when the file cannot be opened.
bool SaveRecording(const fs::path& file, const Recording& r, std::string& error) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  fs::path temp = file;
  temp += ".tmp";
  {
    // The enclosing block closes the stream before the rename.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return error = "cannot write " + temp.string(), false;
    out << ToJson(r).dump() << "\n";
    // Buffered text may fail only when it is pushed out; without the flush that would happen in
    // the destructor, which reports nothing.
    if (!out.flush()) return error = "cannot write " + temp.string(), false;
  }
  fs::rename(temp, file, ec);
  if (ec) {
    fs::remove(temp, ec);
    return error = "cannot replace " + file.string(), false;
  }
  return true;
}

bool LoadRecording(const fs::path& file, Recording& out, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return error = file.string() + ": cannot be read", false;
  // With exceptions turned off, bad text gives a discarded value for the next line to test, not a
  // throw.
  json j = json::parse(in, nullptr, false);
  if (j.is_discarded()) return error = file.string() + ": not JSON", false;
  // The right side is built before the assignment, so FromJson's message is kept behind the file's
  // name.
  if (!FromJson(j, out, error)) return error = file.string() + ": " + error, false;
  return true;
}

json StoreSnapshot(const Prefs& prefs) {
  json out = json::object();
  for (const std::string& key : prefs.Keys()) {
    switch (prefs.TypeOf(key)) {
      case Prefs::Type::Int: out[key] = prefs.GetInt(key); break;
      // Written as a floating-point number even when whole (3.0), which is how RestoreStore tells
      // a float from an int. Every float fits a double exactly, so the value comes back unchanged.
      case Prefs::Type::Float: out[key] = double(prefs.GetFloat(key)); break;
      case Prefs::Type::String: out[key] = prefs.GetString(key); break;
      case Prefs::Type::None: break;
    }
  }
  return out;
}

void RestoreStore(Prefs& prefs, const json& snapshot) {
  Prefs::Group group(prefs);
  // Clears the store first, so keys that are not in the snapshot do not linger.
  prefs.DeleteAll();
  for (const auto& [key, value] : snapshot.items()) {
    // The integer test must come first: is_number() is true for integers too, and ints would come
    // back as floats.
    if (value.is_number_integer()) prefs.SetInt(key, value.get<int>());
    else if (value.is_number()) prefs.SetFloat(key, value.get<float>());
    else if (value.is_string()) prefs.SetString(key, value.get<std::string>());
  }
}

std::string StoreChecksum(const Prefs& prefs) {
  std::vector<std::string> keys = prefs.Keys();
  // Sorted so that the checksum depends on what is stored and not on the order in which Keys()
  // lists it.
  std::sort(keys.begin(), keys.end());
  Hasher h;
  for (const std::string& key : keys) {
    h.Text(key);
    switch (prefs.TypeOf(key)) {
      case Prefs::Type::Int: h.Value(prefs.GetInt(key)); break;
      case Prefs::Type::Float: h.Value(prefs.GetFloat(key)); break;
      case Prefs::Type::String: h.Text(prefs.GetString(key)); break;
      case Prefs::Type::None: break;
    }
  }
  return h.Hex();
}

namespace {
// One mix per object, of its words taken together (independent multiplies, so the walk is not
// held up by one long chain): its name's length and first bytes, its number of components and
// its local transform (a component switched on or off shows in what it moves).
void HashObject(Hasher& h, const SceneObject& o) {
  const std::string& name = o.name();
  // Starts at zero, so the unused bytes of a name shorter than 8 are the same on each call.
  uint64_t words[7] = {};
  std::memcpy(&words[0], name.data(), std::min<size_t>(name.size(), 8));
  // The length sits in the upper 32 bits and the component count in the lower: a 5-letter name
  // with 3 components gives 5 << 32 | 3. The length tells apart names that share their first 8
  // bytes but not their size.
  words[1] = uint64_t(name.size()) << 32 | uint64_t(o.components().size());
  const Transform& t = o.transform();
  const Vec3& p = t.localPosition();
  const Quat& q = t.localRotation();
  const Vec3& s = t.localScale();
  const float f[10] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z};
  // Ten floats are 40 bytes and exactly fill words 2 to 6. They are taken as bits, so 0.0 and -0.0
  // count as different.
  std::memcpy(&words[2], f, sizeof f);
  static constexpr uint64_t k[7] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                                    0xD6E8FEB86659FD93ull, 0xFF51AFD7ED558CCDull, 0xC4CEB9FE1A85EC53ull,
                                    0x27D4EB2F165667C5ull};
  uint64_t sum = 0;
  // The shift folds the high bits down first, because a multiply would leave a change in the top
  // bits near the top. Each word has its own multiplier; with a shared one, two swapped words
  // would give the same sum.
  for (int i = 0; i < 7; ++i) sum += (words[i] ^ (words[i] >> 31)) * k[i];
  h.Mix(sum);
}

void CollectActive(const SceneObject& o, std::vector<const SceneObject*>& out) {
  // An inactive object hides everything below it, so its children are not visited.
  if (!o.activeSelf()) return;
  out.push_back(&o);
  for (const Transform* child : o.transform().children()) CollectActive(child->object(), out);
}

}  // namespace

std::string StateHasher::Checksum(Engine& engine, const StateView& view) {
  // The active objects in tree order, found again only when the scene's shape moved.
  const Scene& scene = engine.scene();
  // active_ keeps plain pointers between calls, so the stamp must move whenever an object is
  // added, removed or switched on or off; otherwise the list would be stale. An empty list is
  // always searched again, which also covers the first call.
  if (scene.structureStamp() != stamp_ || active_.empty()) {
    stamp_ = scene.structureStamp();
    active_.clear();
    for (const Transform* root : scene.rootTransforms()) {
      const std::string& name = root->object().name();
      // Roots added by a bot are left out with all they hold, since a replay runs without the bot
      // and would never match.
      if (std::find(view.botObjects.begin(), view.botObjects.end(), name) == view.botObjects.end())
        CollectActive(root->object(), active_);
    }
  }
  Hasher h;
  h.Mix(active_.size());
  for (const SceneObject* o : active_) HashObject(h, *o);
  if (const Prefs* prefs = engine.Find<Prefs>()) {
    // Hashing the whole store is repeated only for another store or when its change count has
    // moved; the empty text stands for "not yet computed".
    if (prefs != store_ || prefs->changes() != storeChanges_ || storeSum_.empty()) {
      store_ = prefs;
      storeChanges_ = prefs->changes();
      storeSum_ = StoreChecksum(*prefs);
    }
    h.Text(storeSum_);
  }
  if (view.describe)
    for (const auto& [name, value] : view.describe(engine)) {
      h.Text(name);
      h.Text(value);
    }
  return h.Hex();
}

// The order of the roots counts, and a root that is not a folder adds nothing. Both names and
// contents are hashed, so renaming a file changes the result.
std::string ContentHash(const std::vector<fs::path>& roots) {
  Hasher h;
  std::vector<char> buffer(1 << 16);
  for (const fs::path& root : roots) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) continue;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::follow_directory_symlink, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec)) files.push_back(it->path());
    // A directory walk has no defined order; unsorted, the same content could give different
    // hashes.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      // The path is relative and uses forward slashes, so where the root lies does not matter.
      h.Text(file.lexically_relative(root).generic_string());
      std::ifstream in(file, std::ios::binary);
      while (in) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
        // The last read of a file comes up short and ends the loop, but gcount() still tells how
        // much arrived: 100,000 bytes are hashed as 65,536 and then 34,464.
        h.Bytes(buffer.data(), size_t(in.gcount()));
      }
    }
  }
  return h.Hex();
}

// The header brings what the engine cannot tell (version, seed, options); screen and store are
// read from the engine now, so this must run before the first recorded frame. The engine, its
// screen, input and host are kept as pointers and must outlive the recorder.
Recorder::Recorder(Engine& engine, Recording header, StateView view, size_t byteLimit)
    : engine_(&engine), recording_(std::move(header)), view_(std::move(view)), byteLimit_(byteLimit) {
  const Screen& screen = engine.Get<Screen>();
  recording_.width = width_ = screen.width;
  recording_.height = height_ = screen.height;
  focused_ = engine.focused();
  if (const Prefs* prefs = engine.Find<Prefs>()) recording_.store = StoreSnapshot(*prefs);
  screen_ = &screen;
  input_ = &engine.Get<Input>();
  host_ = engine.Find<Host>();
  // Callbacks delivered before the recording began are skipped.
  if (host_) callbacksSeen_ = host_->delivered().size();
  bytes_ = 1024 + recording_.store.dump().size();
  // First of the input phase, before the host delivers: the state the frames before left.
  begin_ = engine.scheduler().On(Phase::Input, [this] { BeginFrame(); }, -1000);
}

Recorder::~Recorder() { Stop(); }

void Recorder::Stop() {
  // The handler holds this recorder's address, so it must be gone before the recorder is. The end
  // of the recording is not filled in here; that is Finish.
  begin_.Dispose();
}

void Recorder::Frame(double step) {
  // Pushed before the engine runs, because BeginFrame is called from within that frame and takes
  // the step back when the size limit is reached.
  if (!stopped_) recording_.steps.push_back(step);
  engine_->Frame(step);
}

void Recorder::BeginFrame() {
  if (stopped_) return;
  const uint64_t frame = engine_->clock().frameCount();
  // What the host delivered in the frame before (it delivers after this, in the input phase).
  TakeCallbacks(frame - 1);
  // A limit of 0 means none. The size is an estimate added up entry by entry, so no JSON has to be
  // written to test it.
  if (byteLimit_ && bytes_ > byteLimit_) {
    // This frame is not kept: the recording ends with the frames before it.
    recording_.steps.pop_back();
    // Must come before stopped_ is set, as Finish returns at once after that. If the limit is
    // found passed in frame 501, the end describes the 500 frames before it.
    Finish();
    stopped_ = true;
    recording_.truncated = true;
    Stop();
    return;
  }
  // At most one checksum for each second of real time the clock has counted: a frame that jumps
  // from 2.9 s to 5.1 s gives one, not three. The replay takes the same steps, so its checksums
  // should fall on the same frames.
  const long second = long(std::floor(engine_->clock().realTime()));
  if (second > lastSecond_) {
    lastSecond_ = second;
    recording_.checks.push_back({frame, hasher_.Checksum(*engine_, view_)});
    bytes_ += kCheckBytes;
  }
  bytes_ += kStepBytes;
  auto add = [&](RecordedEvent e) {
    e.frame = frame;
    recording_.events.push_back(e);
    bytes_ += kEventBytes;
  };
  // Focus and screen size are compared with the last values noted, so an event is written only
  // when they change.
  if (engine_->focused() != focused_) {
    focused_ = engine_->focused();
    RecordedEvent e;
    e.kind = RecordedEvent::Kind::Focus;
    e.focused = focused_;
    add(e);
  }
  const Screen& screen = *screen_;
  if (screen.width != width_ || screen.height != height_) {
    width_ = screen.width;
    height_ = screen.height;
    RecordedEvent e;
    e.kind = RecordedEvent::Kind::Screen;
    e.width = width_;
    e.height = height_;
    add(e);
  }
  const Input& input = *input_;
  if (input.keyDown(Key::Back)) {
    RecordedEvent e;
    e.kind = RecordedEvent::Kind::Key;
    add(e);
  }
  for (const PointerEvent& p : input.events()) {
    // The kind is not set, so this relies on a new RecordedEvent being a pointer event.
    RecordedEvent e;
    e.pointer = p;
    add(e);
  }
}

void Recorder::TakeCallbacks(uint64_t frame) {
  if (!host_) return;
  const auto& delivered = host_->delivered();
  // callbacksSeen_ is an index into the host's list, which must only grow for this to miss nothing
  // and take nothing twice.
  for (; callbacksSeen_ < delivered.size(); ++callbacksSeen_) {
    const HostCallback& cb = delivered[callbacksSeen_];
    recording_.callbacks.push_back({frame, cb.method, cb.argument});
    bytes_ += kCallbackBytes + cb.method.size() + cb.argument.size();
  }
}

// May be called again while recording goes on: the end is worked out afresh each time. Once the
// size limit has stopped the recording, the end stored then is returned unchanged.
const Recording& Recorder::Finish() {
  if (stopped_) return recording_;
  // No further BeginFrame will collect what the last frame delivered, so it is taken here.
  TakeCallbacks(engine_->clock().frameCount());
  recording_.end.frames = recording_.steps.size();
  recording_.end.state = hasher_.Checksum(*engine_, view_);
  const Prefs* prefs = engine_->Find<Prefs>();
  recording_.end.store = prefs ? StoreChecksum(*prefs) : "";
  recording_.end.facts = view_.describe ? view_.describe(*engine_) : StateFacts{};
  return recording_;
}

// Keeps what the run started from and drops what happened in it, which the replay's own recorder
// fills in again.
Recording StartOf(const Recording& r) {
  Recording start = r;
  start.steps.clear();
  start.events.clear();
  start.callbacks.clear();
  start.checks.clear();
  start.end = {};
  start.truncated = false;
  return start;
}

std::optional<Divergence> Compare(const Recording& recorded, const Recording& replayed) {
  std::optional<Divergence> first;
  auto consider = [&](uint64_t frame, std::string what) {
    // Keeps the earliest frame. On a tie the first one considered stays, so a checksum is named
    // before a callback of the same frame.
    if (!first || frame < first->frame) first = Divergence{frame, 0, std::move(what)};
  };
  // Compares as many checksums as both have; a difference in length alone shows up in the end
  // state's frame count or not at all.
  const size_t checks = std::min(recorded.checks.size(), replayed.checks.size());
  for (size_t i = 0; i < checks; ++i) {
    const Checkpoint& a = recorded.checks[i];
    const Checkpoint& b = replayed.checks[i];
    if (a.frame != b.frame) {
      consider(std::min(a.frame, b.frame), "the state checksum " + std::to_string(i + 1) + " falls at frame " +
                                               std::to_string(b.frame) + ", the recording's at frame " + std::to_string(a.frame));
      break;
    }
    if (a.checksum != b.checksum) {
      consider(a.frame, "the state checksum at frame " + std::to_string(a.frame) + " is " + b.checksum +
                            ", the recording holds " + a.checksum);
      break;
    }
  }
  const size_t callbacks = std::min(recorded.callbacks.size(), replayed.callbacks.size());
  // Goes one past the shorter list on purpose: with 3 recorded and 2 replayed, i = 2 finds the
  // third against "none". Lists of equal length end at the break with both sides null.
  for (size_t i = 0; i <= callbacks; ++i) {
    const RecordedCallback* a = i < recorded.callbacks.size() ? &recorded.callbacks[i] : nullptr;
    const RecordedCallback* b = i < replayed.callbacks.size() ? &replayed.callbacks[i] : nullptr;
    if (!a && !b) break;
    if (a && b && *a == *b) continue;
    auto name = [](const RecordedCallback* c) {
      return c ? c->method + "(\"" + c->argument + "\") at frame " + std::to_string(c->frame) : std::string("none");
    };
    // A side that has no callback borrows the other's frame.
    consider(std::min(a ? a->frame : b->frame, b ? b->frame : a->frame),
             "host callback " + std::to_string(i + 1) + " is " + name(b) + ", the recording holds " + name(a));
    break;
  }
  // The end is looked at only when nothing earlier differed, so the report names the first known
  // point.
  if (!first && (recorded.end.state != replayed.end.state || recorded.end.store != replayed.end.store ||
                 recorded.end.frames != replayed.end.frames))
    first = Divergence{replayed.end.frames, 0, "the end state checksum is " + replayed.end.state + " (store " +
                                                   replayed.end.store + "), the recording holds " + recorded.end.state +
                                                   " (store " + recorded.end.store + ")"};
  if (first)
    for (const Checkpoint& c : recorded.checks)
      if (c.frame < first->frame) {
        // Matched by frame number, and the last hit stays. With checks at 60, 120 and 180 and the
        // third one different, the divergence is at 180 and matchedUpTo is 120; with no match
        // before it, it stays 0.
        auto it = std::find_if(replayed.checks.begin(), replayed.checks.end(),
                               [&](const Checkpoint& r) { return r.frame == c.frame; });
        if (it != replayed.checks.end() && it->checksum == c.checksum) first->matchedUpTo = c.frame;
      }
  return first;
}

// The recording is kept by address and must outlive the replayer.
Replayer::Replayer(Engine& engine, const Recording& recording, StateView view)
    : engine_(&engine), source_(&recording), recorder_(engine, StartOf(recording), std::move(view)) {}

void Replayer::Frame() {
  if (done()) return;
  // The engine counts a frame once it has begun, so the one about to run has the next number.
  const uint64_t frame = engine_->clock().frameCount() + 1;
  Input& input = engine_->Get<Input>();
  // Pushed before the frame runs, so its input phase sees them and the recorder inside notes them
  // again. The test is <= so that an event of a passed frame is still delivered and does not hold
  // up those behind it.
  for (; nextEvent_ < source_->events.size() && source_->events[nextEvent_].frame <= frame; ++nextEvent_) {
    const RecordedEvent& e = source_->events[nextEvent_];
    switch (e.kind) {
      case RecordedEvent::Kind::Pointer: input.Push(e.pointer); break;
      case RecordedEvent::Kind::Key: input.PushKey(e.key); break;
      case RecordedEvent::Kind::Focus: engine_->SetFocus(e.focused); break;
      case RecordedEvent::Kind::Screen: {
        Screen& screen = engine_->Get<Screen>();
        screen.width = e.width;
        screen.height = e.height;
        break;
      }
    }
  }
  // The step comes from the recording and not from a clock, which keeps the simulated time the
  // same.
  recorder_.Frame(source_->steps[next_++]);
}

bool PrepareReplayData(const Recording& r, const fs::path& dataDir, std::string& error) {
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) return error = "cannot make " + dataDir.string(), false;
  {
    // The store is released at the end of this block, before an engine opens the same file.
    auto prefs = Prefs::Open(dataDir / "prefs.db");
    if (!prefs) return error = "cannot make a store in " + dataDir.string(), false;
    RestoreStore(*prefs, r.store);
  }
  if (!r.hostFile.is_null()) {
    std::ofstream out(dataDir / "host.json", std::ios::trunc);
    out << r.hostFile.dump(2) << "\n";
    if (!out) return error = "cannot write " + (dataDir / "host.json").string(), false;
  }
  // The host reads its switches from the environment: the recording's, and no others.
  std::vector<std::string> ours;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "LOCKUP_HOST_", 12) == 0) ours.emplace_back(*e, std::strcspn(*e, "="));
  // Removed only after the walk, because unsetenv moves the entries of environ and a walk in
  // progress would skip some.
  for (const std::string& name : ours) unsetenv(name.c_str());
  for (const auto& [name, value] : r.hostEnv) setenv(name.c_str(), value.c_str(), 1);
  return true;
}

std::vector<std::pair<std::string, std::string>> HostEnvironment() {
  std::vector<std::pair<std::string, std::string>> out;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "LOCKUP_HOST_", 12) == 0) {
      // Splits at the first equals sign, so a value may hold more of them.
      const char* eq = std::strchr(*e, '=');
      if (eq) out.emplace_back(std::string(*e, size_t(eq - *e)), std::string(eq + 1));
    }
  // The environment has no fixed order; sorted, the same switches give the same list.
  std::sort(out.begin(), out.end());
  return out;
}

// Writes the whole tree, inactive objects included, unlike the checksum.
json DumpScene(Engine& engine) {
  TypeRegistry* registry = engine.Find<TypeRegistry>();
  // A std::function, so that the lambda can call itself for the children.
  std::function<json(SceneObject&)> dump = [&](SceneObject& o) {
    json j;
    j["name"] = o.name();
    j["active"] = o.activeSelf();
    const Transform& t = o.transform();
    j["position"] = {t.localPosition().x, t.localPosition().y, t.localPosition().z};
    const Quat& q = t.localRotation();
    j["rotation"] = {{"quaternion", {q.x, q.y, q.z, q.w}}};
    j["scale"] = {t.localScale().x, t.localScale().y, t.localScale().z};
    json components = json::array();
    for (const auto& c : o.components()) {
      json cj;
      cj["type"] = c->TypeName();
      cj["enabled"] = c->enabled();
      // Without a registry, or for a type it does not know, just the type name and the enabled
      // flag are written. Fields without a save function are left out.
      if (const TypeInfo* type = registry ? registry->TypeOf(*c) : nullptr)
        for (const FieldInfo* f : type->fields())
          if (f->save) cj[f->name] = f->save(*c);
      components.push_back(std::move(cj));
    }
    j["components"] = std::move(components);
    json children = json::array();
    for (Transform* child : t.children()) children.push_back(dump(child->object()));
    j["children"] = std::move(children);
    return j;
  };
  json objects = json::array();
  for (SceneObject* root : engine.scene().roots()) objects.push_back(dump(*root));
  return {{"frame", engine.clock().frameCount()}, {"time", engine.clock().time()}, {"objects", std::move(objects)}};
}

}  // namespace engine
