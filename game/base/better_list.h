#pragma once
// The growable list the tables and many small lists use: `buffer` may be longer than the list;
// the first `size` elements are the list.

#include <cstddef>
#include <vector>

namespace lockup {

template <typename T>
class BetterList {
 public:
  using value_type = T;
  std::vector<T> buffer;
  int size = 0;

  void Add(const T& item) {
    if (size_t(size) == buffer.size()) buffer.resize(buffer.empty() ? 8 : buffer.size() * 2);
    buffer[size_t(size++)] = item;
  }
  bool Contains(const T& item) const {
    for (int i = 0; i < size; ++i)
      if (buffer[size_t(i)] == item) return true;
    return false;
  }
  void RemoveAt(int index) {
    if (index < 0 || index >= size) return;
    for (int i = index; i + 1 < size; ++i) buffer[size_t(i)] = buffer[size_t(i + 1)];
    buffer[size_t(--size)] = T{};
  }
  void Clear() { size = 0; }

  T& operator[](int i) { return buffer[size_t(i)]; }
  const T& operator[](int i) const { return buffer[size_t(i)]; }
  T* begin() { return buffer.data(); }
  T* end() { return buffer.data() + size; }
  const T* begin() const { return buffer.data(); }
  const T* end() const { return buffer.data() + size; }
};

}  // namespace lockup
