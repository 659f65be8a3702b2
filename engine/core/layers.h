#pragma once
// Names for the 32 object layers. Content may give a layer by name ("layer": "UI"); a game adds
// its own names at install time. Layers 0-5 carry the usual built-in names.

#include <array>
#include <string>
#include <string_view>

#include "engine/core/engine.h"

namespace engine {

class LayerNames : public Subsystem {
 public:
  static constexpr int kCount = 32;
  LayerNames();
  // False (nothing changed) for a layer outside 0..31, an empty name, or a name another layer has.
  bool Set(int layer, std::string name);
  // The layer of that name, or -1.
  int Find(std::string_view name) const;
  // The layer's name; empty when unnamed or out of range.
  const std::string& Name(int layer) const;
  // The mask bit of a named layer; 0 when unknown.
  int Mask(std::string_view name) const;

 private:
  std::array<std::string, kCount> names_;
};

}  // namespace engine
