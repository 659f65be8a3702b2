/*
 * Keeps a fixed table of layer names in which an empty string marks an unnamed slot and Set
 * refuses duplicates, so a name leads to one index or mask.
 */
#include "engine/core/layers.h"

namespace engine {

LayerNames::LayerNames() {
  names_[0] = "Default";
  names_[1] = "TransparentFX";
  names_[2] = "Ignore Raycast";
  names_[4] = "Water";
  names_[5] = "UI";
}

bool LayerNames::Set(int layer, std::string name) {
  if (layer < 0 || layer >= kCount || name.empty()) return false;
  int other = Find(name);
  // Giving a layer its own name again is accepted; a name held by another layer is refused.
  if (other >= 0 && other != layer) return false;
  names_[layer] = std::move(name);
  return true;
}

int LayerNames::Find(std::string_view name) const {
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i)
    if (names_[i] == name) return i;
  return -1;
}

const std::string& LayerNames::Name(int layer) const {
  static const std::string kNone;
  return layer >= 0 && layer < kCount ? names_[layer] : kNone;
}

int LayerNames::Mask(std::string_view name) const {
  int layer = Find(name);
  // "UI" on layer 5 gives 1 << 5 = 32. An unknown name gives 0, a mask with no layer in it.
  return layer < 0 ? 0 : static_cast<int>(1u << layer);
}

}  // namespace engine
