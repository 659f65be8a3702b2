#pragma once
// General helpers: joining values into text, the integer-list encoding of the store, the
// array shuffle, and null-safe destroy shortcuts.

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "game/base/better_list.h"

namespace engine {
class Prefs;
}

namespace lockup::Tools {

namespace detail {
inline void Append(std::ostringstream& out, const char* v) {
  if (v) out << v;
}
inline void Append(std::ostringstream&, std::nullptr_t) {}
inline void Append(std::ostringstream& out, char v) { out << v; }
template <typename V>
void Append(std::ostringstream& out, const V& v) {
  out << v;
}
}  // namespace detail

// The values' text forms concatenated; a null text adds nothing.
template <typename... Values>
std::string Join(const Values&... values) {
  std::ostringstream out;
  (detail::Append(out, values), ...);
  return out.str();
}

template <typename List>
std::string JoinList(const List& list, char sp) {
  std::ostringstream out;
  bool first = true;
  for (const auto& v : list) {
    if (!first) out << sp;
    out << v;
    first = false;
  }
  return out.str();
}

template <typename T>
BetterList<T> ArrayToBetterList(const std::vector<T>& array) {
  BetterList<T> out;
  for (const T& v : array) out.Add(v);
  return out;
}

// For each i, swaps element i with a uniformly random element of the whole array.
template <typename T>
std::vector<T>& Shuffle(std::vector<T>& array, engine::Random& random) {
  const int n = int(array.size());
  for (int i = 0; i < n; ++i) std::swap(array[size_t(i)], array[size_t(random.Range(0, n))]);
  return array;
}

// The store's encodings: booleans as 1/0, integer lists as "1,5,7".
bool GetBool(engine::Prefs& prefs, std::string_view key, bool defaultValue = false);
void SetBool(engine::Prefs& prefs, std::string_view key, bool value);
// Adds 1 to an integer key.
void AddKey(engine::Prefs& prefs, std::string_view key);
// No list when the stored text is empty or missing; pieces that do not parse read 0.
std::optional<std::vector<int>> GetIntArr(engine::Prefs& prefs, std::string_view key);
BetterList<int> GetIntList(engine::Prefs& prefs, std::string_view key);
void SetArr(engine::Prefs& prefs, std::string_view key, const std::vector<int>& list);
void SetList(engine::Prefs& prefs, std::string_view key, const BetterList<int>& list);

// Destroys the object if it still exists; returns null so callers can clear their reference.
std::nullptr_t Destroy(engine::SceneObject* object);
std::nullptr_t DestroyGO(engine::Component* component);
template <typename List>
void DestroyGOs(List* list) {
  if (!list) return;
  for (auto& c : *list) DestroyGO(&*c);
}

}  // namespace lockup::Tools
