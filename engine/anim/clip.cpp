/*
 * Turns the JSON text of a clip into curves that can be sampled, and samples them.
 * ParseAnimationClip first collects raw keys and events while checking their form, then settles
 * the clip's length, and only then builds the curves, because the tangents at the ends of a
 * looping clip depend on that length. Position and scale become three scalar curves, while
 * rotations become quaternion keys; both get their slopes from the same Tangents helper. Errors
 * below the top level travel as ClipError exceptions and leave as a null clip with a message.
 * Tracks and events are sorted at the end, and FindTrack relies on that order.
 */
#include "engine/anim/clip.h"
#include "engine/content/json_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace engine {

using json = nlohmann::json;

namespace {

// Slack in seconds for comparing key times with the clip's start and length, so rounding in the
// file neither breaks a loop nor rejects the last key.
constexpr float kEpsilon = 1e-4f;

// A parse failure with its location; caught at the top and turned into the loader's error.
struct ClipError {
  std::string message;
};

// Being noreturn lets callers such as ReadArg end on it without returning a value.
[[noreturn]] void Fail(std::string message) { throw ClipError{std::move(message)}; }

// Leaves `out` untouched when it returns false; ReadMode turns that into an error with a location.
bool ParseMode(const json& j, KeyInterpolation& out) {
  if (!j.is_string()) return false;
  const std::string& s = j.get_ref<const std::string&>();
  if (s == "smooth") out = KeyInterpolation::Smooth;
  else if (s == "linear") out = KeyInterpolation::Linear;
  else if (s == "flat") out = KeyInterpolation::Flat;
  else if (s == "step") out = KeyInterpolation::Step;
  else return false;
  return true;
}

KeyInterpolation ReadMode(const json& j, const std::string& where) {
  KeyInterpolation m;
  if (!ParseMode(j, m))
    Fail(where + ": interpolation must be \"smooth\", \"linear\", \"flat\" or \"step\", got " + j.dump());
  return m;
}

float ReadNumber(const json& j, const std::string& where) {
  if (!j.is_number()) Fail(where + ": expected a number, got " + j.dump());
  return j.get<float>();
}

// One key before tangents: time, up to four values, its mode and any explicit tangents.
struct RawKey {
  float time = 0;
  // 3 or 4 once read. For a rotation this is what tells the two notations apart later: 3 means
  // Euler degrees, 4 means a quaternion stored as x, y, z, w.
  int count = 0;
  float v[4] = {0, 0, 0, 0};
  KeyInterpolation mode = KeyInterpolation::Smooth;
  // Set per side, so a key may give one tangent and leave the other to its mode.
  bool hasIn = false, hasOut = false;
  float in[3] = {0, 0, 0}, out[3] = {0, 0, 0};
};

enum class Channel { Position, Rotation, Scale };

// Reads values from a list of numbers into key.v; a rotation may also be {"quaternion": [x, y, z, w]}.
void ReadValues(const json& j, Channel channel, RawKey& key, const std::string& where) {
  const json* list = &j;
  // The object form must hold exactly four numbers, whereas a plain rotation list may hold three
  // or four.
  bool quaternion = false;
  if (channel == Channel::Rotation && j.is_object()) {
    if (j.size() != 1 || !j.contains("quaternion")) Fail(where + ": a rotation is [x, y, z] degrees or {\"quaternion\": [x, y, z, w]}");
    list = &j["quaternion"];
    quaternion = true;
  }
  // A single number is a uniform scale, copied to the three axes.
  if (channel == Channel::Scale && j.is_number()) {
    key.v[0] = key.v[1] = key.v[2] = j.get<float>();
    key.count = 3;
    return;
  }
  if (!list->is_array()) Fail(where + ": expected a list of numbers, got " + j.dump());
  size_t n = list->size();
  bool ok = channel == Channel::Rotation ? (quaternion ? n == 4 : (n == 3 || n == 4)) : n == 3;
  if (!ok)
    Fail(where + (channel == Channel::Rotation ? ": a rotation is [x, y, z] degrees or [x, y, z, w]"
                                               : ": expected [x, y, z]"));
  // The check above limits n to 4, the size of key.v.
  for (size_t i = 0; i < n; ++i) key.v[i] = ReadNumber((*list)[i], where);
  key.count = int(n);
}

void ReadTangent(const json& j, float* out, const std::string& where) {
  if (!j.is_array() || j.size() != 3) Fail(where + ": a tangent is [x, y, z] per second");
  for (int i = 0; i < 3; ++i) out[i] = ReadNumber(j[i], where);
}

// A key in list form always takes the default mode; only the object form can set its own
// interpolation or tangents.
RawKey ReadKey(const json& j, Channel channel, KeyInterpolation defaultMode, const std::string& where) {
  RawKey key;
  key.mode = defaultMode;
  if (j.is_array()) {
    // [time, values…]: position [t, x, y, z]; scale [t, s] or [t, x, y, z];
    // rotation [t, x, y, z] (Euler degrees) or [t, x, y, z, w] (quaternion).
    if (j.empty()) Fail(where + ": empty key");
    key.time = ReadNumber(j[0], where);
    // The number of values after the time, which decides how they are read: for a scale, [0.5, 2]
    // has n = 1 and becomes (2, 2, 2).
    size_t n = j.size() - 1;
    if (channel == Channel::Scale && n == 1) {
      key.v[0] = key.v[1] = key.v[2] = ReadNumber(j[1], where);
      key.count = 3;
    } else if (n == 3 || (channel == Channel::Rotation && n == 4)) {
      for (size_t i = 0; i < n; ++i) key.v[i] = ReadNumber(j[i + 1], where);
      key.count = int(n);
    } else {
      Fail(where + (channel == Channel::Rotation ? ": a rotation key is [time, x, y, z] or [time, x, y, z, w]"
                    : channel == Channel::Scale  ? ": a scale key is [time, s] or [time, x, y, z]"
                                                 : ": a position key is [time, x, y, z]"));
    }
    return key;
  }
  if (!j.is_object()) Fail(where + ": a key is a list or an object, got " + j.dump());
  // Time 0 and value 0 are legal, so presence is tracked by flags and not by looking at the
  // numbers.
  bool hasTime = false, hasValue = false;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k == "time") {
      key.time = ReadNumber(*it, where + ".time");
      hasTime = true;
    } else if (k == "value") {
      ReadValues(*it, channel, key, where + ".value");
      hasValue = true;
    } else if (k == "interpolation") {
      key.mode = ReadMode(*it, where);
    } else if ((k == "inTangent" || k == "outTangent") && channel != Channel::Rotation) {
      // Rotation keys never get here: for them a tangent field falls through to the unknown field
      // error.
      bool in = k == "inTangent";
      ReadTangent(*it, in ? key.in : key.out, where + "." + k);
      (in ? key.hasIn : key.hasOut) = true;
    } else {
      Fail(where + ": unknown key field \"" + k + "\"");
    }
  }
  if (!hasTime || !hasValue) Fail(where + ": a key needs \"time\" and \"value\"");
  return key;
}

// The result is never empty and is in time order, so callers may use back() as the latest key.
std::vector<RawKey> ReadKeys(const json& j, Channel channel, KeyInterpolation defaultMode, const std::string& where) {
  if (!j.is_array() || j.empty()) Fail(where + ": expected a non-empty list of keys");
  std::vector<RawKey> keys;
  for (size_t i = 0; i < j.size(); ++i) {
    keys.push_back(ReadKey(j[i], channel, defaultMode, where + "[" + std::to_string(i) + "]"));
    if (keys.back().time < 0) Fail(where + "[" + std::to_string(i) + "]: negative time");
  }
  // Stable, so keys that share a time stay in file order; two such keys make a jump from the first
  // value to the second.
  std::stable_sort(keys.begin(), keys.end(), [](const RawKey& a, const RawKey& b) { return a.time < b.time; });
  return keys;
}

// Whether a looping clip's keys run from its start to its end, so the end keys neighbour each other.
bool Wraps(const std::vector<RawKey>& keys, float loopLength) {
  // Callers pass loopLength 0 for a clip that does not loop, which rules out wrapping. With a
  // length of 1, keys at 0, 0.5 and 1 wrap, while keys at 0.2 and 1 do not.
  return loopLength > 0 && keys.size() >= 2 && keys.front().time <= kEpsilon &&
         keys.back().time >= loopLength - kEpsilon;
}

// Tangents of one axis at key i from its mode and its neighbours (wrapped for loops).
template <typename Value>
void Tangents(size_t i, size_t n, bool wrap, float loopLength, const auto& timeOf, const auto& valueOf,
              KeyInterpolation mode, Value& in, Value& out) {
  in = out = Value(0);
  // Without wrapping, the first key has no previous neighbour and the last has no next one.
  bool hasPrev = i > 0 || wrap, hasNext = i + 1 < n || wrap;
  float tp = 0, tn = 0;
  Value vp(0), vn(0);
  if (hasPrev) {
    // When wrapping, the first and last key are the same moment of the loop, so the neighbour
    // before key 0 is n - 2 and not n - 1. With keys at 0, 0.5 and 1 and a loop length of 1, that
    // is the key at 0.5, moved to -0.5.
    size_t p = i > 0 ? i - 1 : n - 2;
    tp = i > 0 ? timeOf(p) : timeOf(p) - loopLength;
    vp = valueOf(p, i);
  }
  if (hasNext) {
    // The mirror case: after the last key comes key 1, moved one loop later, from 0.5 to 1.5 in
    // the same example.
    size_t q = i + 1 < n ? i + 1 : 1;
    tn = i + 1 < n ? timeOf(q) : timeOf(q) + loopLength;
    // The second argument names the key being worked on, which rotations need to pick the sign of
    // the neighbour's quaternion.
    vn = valueOf(q, i);
  }
  const float ti = timeOf(i);
  const Value vi = valueOf(i, i);
  switch (mode) {
    case KeyInterpolation::Smooth:
      // The slope between both neighbours: values 0 and 4 at times 0 and 1 give the key between
      // them a tangent of 4. An end key that does not wrap stays at zero, and so does a key whose
      // neighbours share one time, which would divide by zero.
      if (hasPrev && hasNext && tn - tp > 0) in = out = (vn - vp) / (tn - tp);
      break;
    case KeyInterpolation::Linear:
      // Each side gets the slope of its own segment, so the two tangents may differ and the curve
      // may have a corner at the key.
      if (hasPrev && ti - tp > 0) in = (vi - vp) / (ti - tp);
      if (hasNext && tn - ti > 0) out = (vn - vi) / (tn - ti);
      break;
    case KeyInterpolation::Flat:
    case KeyInterpolation::Step:
      break;
  }
}

// Splits the keys into one scalar curve per axis. The axes share times and modes, but their
// tangents are worked out separately.
VectorCurve BuildVector(const std::vector<RawKey>& keys, float loopLength) {
  const size_t n = keys.size();
  const bool wrap = Wraps(keys, loopLength);
  VectorCurve curve;
  auto timeOf = [&](size_t k) { return keys[k].time; };
  for (int axis = 0; axis < 3; ++axis) {
    std::vector<Keyframe> frames;
    frames.reserve(n);
    auto valueOf = [&](size_t k, size_t) { return keys[k].v[axis]; };
    for (size_t i = 0; i < n; ++i) {
      float in, out;
      Tangents<float>(i, n, wrap, loopLength, timeOf, valueOf, keys[i].mode, in, out);
      // Explicit tangents replace the derived ones, so this has to come after Tangents.
      if (keys[i].hasIn) in = keys[i].in[axis];
      if (keys[i].hasOut) out = keys[i].out[axis];
      // An infinite out tangent stands for a held segment. It is set last so that it also wins
      // over an explicit outTangent.
      if (keys[i].mode == KeyInterpolation::Step) out = std::numeric_limits<float>::infinity();
      frames.push_back({keys[i].time, keys[i].v[axis], in, out});
    }
    curve.axes[axis] = Curve(std::move(frames));
  }
  return curve;
}

RotationCurve BuildRotation(const std::vector<RawKey>& raw, float loopLength) {
  std::vector<RotationCurve::Key> keys;
  for (const RawKey& r : raw) {
    RotationCurve::Key k;
    k.time = r.time;
    k.mode = r.mode;
    // The quaternion constructor takes w first, while the file lists x, y, z, w. Normalising makes
    // up for rounded numbers in the file.
    k.value = r.count == 4 ? glm::normalize(Quat(r.v[3], r.v[0], r.v[1], r.v[2])) : math::Euler({r.v[0], r.v[1], r.v[2]});
    keys.push_back(k);
  }
  // RotationCurve does not check that its keys span the loop, so the check is made here and 0
  // switches wrapping off.
  return RotationCurve(std::move(keys), Wraps(raw, loopLength) ? loopLength : 0);
}

// The JSON type decides what the receiver gets: 2 arrives as an int, 2.0 as a float, and null
// counts as no parameter.
AnimationEventArg ReadArg(const json& j, const std::string& where) {
  if (j.is_null()) return {};
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_number_integer() || j.is_number_unsigned()) return j.get<int>();
  if (j.is_number()) return j.get<float>();
  if (j.is_string()) return j.get<std::string>();
  Fail(where + ": an event parameter is a bool, a number or a string");
}

}  // namespace

// The order of steps matters: sorting settles who the neighbours are, the signs are then aligned
// from key to key, and the tangents are computed from the aligned values.
RotationCurve::RotationCurve(std::vector<Key> keys, float loopLength) : keys_(std::move(keys)) {
  std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
  const size_t n = keys_.size();
  // Neighbours on the same side of the sphere, so that component splines take the short way.
  for (size_t i = 1; i < n; ++i)
    if (glm::dot(keys_[i - 1].value, keys_[i].value) < 0) keys_[i].value = -keys_[i].value;
  auto asVec = [](const Quat& q) { return Vec4(q.x, q.y, q.z, q.w); };
  auto timeOf = [&](size_t k) { return keys_[k].time; };
  // q and -q are the same rotation, but their difference is not zero. Aligning key by key can
  // leave the last key with the opposite sign to the first, so a neighbour reached by wrapping is
  // flipped here to match the key `near`.
  auto valueOf = [&](size_t k, size_t near) {
    Vec4 v = asVec(keys_[k].value), ref = asVec(keys_[near].value);
    return glm::dot(v, ref) < 0 ? -v : v;
  };
  const bool wrap = loopLength > 0 && n >= 2;
  for (size_t i = 0; i < n; ++i)
    Tangents<Vec4>(i, n, wrap, loopLength, timeOf, valueOf, keys_[i].mode, keys_[i].inTangent, keys_[i].outTangent);
}

// Holds the first and last key outside their times and returns the identity rotation without keys.
// The time is in seconds and is not wrapped here; TimeAt does that.
Quat RotationCurve::Evaluate(float t) const {
  if (keys_.empty()) return Quat(1, 0, 0, 0);
  if (t <= keys_.front().time || keys_.size() == 1) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  // The early returns leave t strictly between the first and last key, so `hi` is neither begin()
  // nor end() and both neighbours exist.
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Key& k) { return v < k.time; });
  const Key& b = *hi;
  const Key& a = *(hi - 1);
  const float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  const float s = (t - a.time) / dt;
  // The earlier key's mode decides the whole segment; the later key contributes only its value
  // and, for the spline, its in tangent.
  switch (a.mode) {
    case KeyInterpolation::Step: return a.value;
    case KeyInterpolation::Linear: return glm::slerp(a.value, b.value, s);
    default: break;
  }
  const float s2 = s * s, s3 = s2 * s;
  // Cubic Hermite weights. At s = 0.5 they are 0.5, 0.125, 0.5 and -0.125.
  const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  Vec4 va(a.value.x, a.value.y, a.value.z, a.value.w), vb(b.value.x, b.value.y, b.value.z, b.value.w);
  // Tangents are per second, so dt scales them to the length of the segment.
  Vec4 v = h00 * va + h10 * dt * a.outTangent + h01 * vb + h11 * dt * b.inTangent;
  // The blended components no longer have unit length. If they nearly cancel out, there is no
  // direction to normalise and the earlier key is used.
  float len2 = glm::dot(v, v);
  if (len2 < 1e-12f) return a.value;
  v *= 1.0f / std::sqrt(len2);
  return Quat(v.w, v.x, v.y, v.z);
}

// For a looping clip of 2 seconds, 2.25 gives 0.5 and -0.25 gives 1.5, since floor rounds down. A
// whole number maps to 0 when looping, whereas 1 gives the full length when not.
float AnimationClip::TimeAt(float normalizedTime) const {
  if (loop) {
    float f = normalizedTime - std::floor(normalizedTime);
    return f * length;
  }
  return std::clamp(normalizedTime, 0.0f, 1.0f) * length;
}

// Binary search, correct only while tracks are sorted by path. The result points into `tracks`, so
// changing that vector can invalidate it.
const AnimationTrack* AnimationClip::FindTrack(std::string_view path) const {
  auto it = std::lower_bound(tracks.begin(), tracks.end(), path,
                             [](const AnimationTrack& t, std::string_view p) { return t.path < p; });
  return it != tracks.end() && it->path == path ? &*it : nullptr;
}

std::shared_ptr<AnimationClip> ParseAnimationClip(std::string_view text, std::string& error) {
  json root;
  if (!ParseJsonText(text, root, error)) return nullptr;
  auto clip = std::make_shared<AnimationClip>();
  try {
    if (!root.is_object()) Fail("a clip must be a JSON object");
    // Negative means not given; an explicit length must be above 0, so the two cannot be confused.
    float length = -1;
    KeyInterpolation defaultMode = KeyInterpolation::Smooth;
    // Bones and events are only remembered in this loop, because the default interpolation must be
    // known before any key is read, wherever it stands among the fields.
    const json* bones = nullptr;
    const json* events = nullptr;
    for (auto it = root.begin(); it != root.end(); ++it) {
      const std::string& k = it.key();
      if (k == "length") {
        length = ReadNumber(*it, "length");
        if (length <= 0) Fail("length must be above 0");
      } else if (k == "loop") {
        if (!it->is_boolean()) Fail("loop must be true or false");
        clip->loop = it->get<bool>();
      } else if (k == "interpolation") {
        defaultMode = ReadMode(*it, "interpolation");
      } else if (k == "bones") {
        if (!it->is_object()) Fail("bones must map bone paths to their channels");
        bones = &*it;
      } else if (k == "events") {
        if (!it->is_array()) Fail("events must be a list");
        events = &*it;
      } else {
        Fail("unknown field \"" + k + "\"");
      }
    }

    struct RawTrack {
      std::string path;
      // Indexed by the value of Channel: position, rotation, scale.
      std::vector<RawKey> channels[3];
    };
    std::vector<RawTrack> raw;
    // The latest time of any key or event, used as the length when none is given and checked
    // against it otherwise.
    float lastKey = 0;
    if (bones) {
      for (auto b = bones->begin(); b != bones->end(); ++b) {
        std::string where = "bone \"" + b.key() + "\"";
        if (!b->is_object()) Fail(where + ": expected {\"position\"|\"rotation\"|\"scale\": [keys…]}");
        RawTrack t;
        t.path = b.key();
        KeyInterpolation trackMode = defaultMode;
        // Looked up ahead of the loop so that it applies to each channel of the bone, whatever the
        // order of the fields.
        if (auto m = b->find("interpolation"); m != b->end()) trackMode = ReadMode(*m, where);
        for (auto c = b->begin(); c != b->end(); ++c) {
          const std::string& name = c.key();
          if (name == "interpolation") continue;
          Channel ch = name == "position" ? Channel::Position
                       : name == "rotation" ? Channel::Rotation
                       : name == "scale"    ? Channel::Scale
                                            : (Fail(where + ": unknown channel \"" + name + "\""), Channel::Position);
          t.channels[int(ch)] = ReadKeys(*c, ch, trackMode, where + "." + name);
          lastKey = std::max(lastKey, t.channels[int(ch)].back().time);
        }
        raw.push_back(std::move(t));
      }
    }
    if (events) {
      for (size_t i = 0; i < events->size(); ++i) {
        const json& e = (*events)[i];
        std::string where = "events[" + std::to_string(i) + "]";
        if (!e.is_object()) Fail(where + ": an event is {\"time\": t, \"function\": \"Name\"}");
        AnimationEvent ev;
        bool hasTime = false;
        for (auto it = e.begin(); it != e.end(); ++it) {
          if (it.key() == "time") {
            ev.time = ReadNumber(*it, where + ".time");
            hasTime = true;
          } else if (it.key() == "function") {
            if (!it->is_string() || it->get_ref<const std::string&>().empty())
              Fail(where + ": function must be a method name");
            ev.function = it->get<std::string>();
          } else if (it.key() == "parameter") {
            ev.parameter = ReadArg(*it, where);
          } else {
            Fail(where + ": unknown field \"" + it.key() + "\"");
          }
        }
        if (!hasTime || ev.function.empty()) Fail(where + ": an event needs \"time\" and \"function\"");
        if (ev.time < 0) Fail(where + ": negative time");
        lastKey = std::max(lastKey, ev.time);
        clip->events.push_back(std::move(ev));
      }
    }
    // Keys up to 1.2 and an event at 1.5 give a length of 1.5. A lone key at time 0 gives no
    // length and is refused below.
    if (length < 0) length = lastKey;
    if (length <= 0) Fail("the clip has no length: give \"length\" or keys after time 0");
    if (lastKey > length + kEpsilon) Fail("a key or event lies after the clip's length " + std::to_string(length));
    clip->length = length;
    // Zero tells the builders not to wrap.
    const float loopLength = clip->loop ? length : 0;
    for (RawTrack& t : raw) {
      AnimationTrack track;
      track.path = t.path;
      // A channel that was not given keeps an empty curve, which is how hasPosition() and its
      // siblings tell that the track does not animate it.
      if (!t.channels[0].empty()) track.position = BuildVector(t.channels[0], loopLength);
      if (!t.channels[1].empty()) track.rotation = BuildRotation(t.channels[1], loopLength);
      if (!t.channels[2].empty()) track.scale = BuildVector(t.channels[2], loopLength);
      clip->tracks.push_back(std::move(track));
    }
    // FindTrack's binary search needs this order.
    std::sort(clip->tracks.begin(), clip->tracks.end(), [](auto& a, auto& b) { return a.path < b.path; });
    // Events with the same time keep their order in the file.
    std::stable_sort(clip->events.begin(), clip->events.end(), [](auto& a, auto& b) { return a.time < b.time; });
  } catch (const ClipError& e) {
    error = e.message;
    return nullptr;
  } catch (const json::exception& e) {
    // Catches errors thrown by the JSON library itself while values are read, so they too end as a
    // null clip with a message.
    error = e.what();
    return nullptr;
  }
  return clip;
}

}  // namespace engine
