#pragma once
// Every instance of a class alive in the process, in creation order, kept by the instances
// themselves: constructing one adds it, destroying it leaves a hole that the next Compact()
// closes. Systems read the list each frame instead of searching the scene for their kind.
//
//   class Light : public Component, public Listed<Light> { ... };
//   Listed<Light>::Compact();
//   for (size_t i = 0; i < Listed<Light>::Count(); ++i) if (Light* l = Listed<Light>::At(i)) ...
//
// Reading by index stays valid while instances are made during the loop (they are appended).

#include <cstddef>
#include <vector>

namespace engine {

template <typename T>
class Listed {
 public:
  static size_t Count() { return list().size(); }
  // Null where an instance went away since the last Compact().
  static T* At(size_t i) {
    Listed* e = list()[i];
    return e ? static_cast<T*>(e) : nullptr;
  }
  // Closes the holes; never call it while reading by index.
  static void Compact() {
    auto& l = list();
    if (holes() == 0) return;
    size_t out = 0;
    for (Listed* e : l)
      if (e) {
        e->slot_ = out;
        l[out++] = e;
      }
    l.resize(out);
    holes() = 0;
  }
  static size_t Live() { return list().size() - holes(); }

 protected:
  Listed() { Add(); }
  Listed(const Listed&) { Add(); }
  Listed& operator=(const Listed&) { return *this; }
  ~Listed() {
    list()[slot_] = nullptr;
    ++holes();
  }

 private:
  void Add() {
    slot_ = list().size();
    list().push_back(this);
  }
  static std::vector<Listed*>& list() {
    static std::vector<Listed*> l;
    return l;
  }
  static size_t& holes() {
    static size_t h = 0;
    return h;
  }
  size_t slot_ = 0;
};

}  // namespace engine
