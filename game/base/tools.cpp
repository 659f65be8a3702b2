/*
 * Reads and writes flags, counters and integer lists in the key-value store, and destroys objects
 * on request. Lists are written through JoinList and split again in GetIntArr, so both must agree
 * on the comma.
 */
#include "game/base/tools.h"

#include "engine/core/scene.h"
#include "engine/prefs/prefs.h"
#include "game/base/data_extension.h"

namespace lockup::Tools {

bool GetBool(engine::Prefs& prefs, std::string_view key, bool defaultValue) {
  // Only a stored 1 reads true; a key that AddKey has raised to 2 reads false.
  return prefs.GetInt(key, defaultValue ? 1 : 0) == 1;
}

void SetBool(engine::Prefs& prefs, std::string_view key, bool value) { prefs.SetInt(key, value ? 1 : 0); }

void AddKey(engine::Prefs& prefs, std::string_view key) { prefs.SetInt(key, prefs.GetInt(key) + 1); }

std::optional<std::vector<int>> GetIntArr(engine::Prefs& prefs, std::string_view key) {
  std::string text = prefs.GetString(key);
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Splitting "" still yields one empty piece, so this is how a missing list shows. Only the first
  // piece decides: "5,,7" goes on and gives 5, 0, 7.
  if (pieces[0].empty()) return std::nullopt;
  std::vector<int> out;
  for (auto& p : pieces) out.push_back(DataExtension::ParseInt(p));
  return out;
}

BetterList<int> GetIntList(engine::Prefs& prefs, std::string_view key) {
  BetterList<int> out;
  if (auto arr = GetIntArr(prefs, key))
    for (int v : *arr) out.Add(v);
  return out;
}

// An empty list is stored as "", which GetIntArr reads back as no list.
void SetArr(engine::Prefs& prefs, std::string_view key, const std::vector<int>& list) {
  prefs.SetString(key, JoinList(list, ','));
}

void SetList(engine::Prefs& prefs, std::string_view key, const BetterList<int>& list) {
  prefs.SetString(key, JoinList(list, ','));
}

std::nullptr_t Destroy(engine::SceneObject* object) {
  if (object && object->alive()) object->scene().Destroy(object);
  return nullptr;
}

std::nullptr_t DestroyGO(engine::Component* component) {
  if (component && component->alive()) component->scene().Destroy(&component->object());
  return nullptr;
}

}  // namespace lockup::Tools
