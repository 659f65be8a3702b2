#pragma once
// Resources by path: "Data/Level", "Levels/Level_3_2", "Audio/button". A path names a file under
// one of the content roots without its extension; each resource kind has a loader and the file
// extensions it reads. Loaded resources are cached. A missing resource gives none; a path that
// leaves the content roots is refused; a malformed file is logged with its path and the reason.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

namespace fs = std::filesystem;

// The bytes of a file (csv, txt, bytes): a text asset is whatever the file holds.
struct TextAsset {
  static constexpr std::string_view kAssetName = "TextAsset";
  std::string bytes;
  std::string_view text() const { return bytes; }
};

class Resources : public Subsystem {
 public:
  // Loads a file into a resource; returns null and writes `error` when the file is malformed.
  template <typename T>
  using Loader = std::function<std::shared_ptr<T>(const fs::path& file, Resources&, std::string& error)>;

  // Roots are searched in order.
  explicit Resources(std::vector<fs::path> roots);

  const std::vector<fs::path>& roots() const { return roots_; }

  template <typename T>
  void RegisterLoader(std::vector<std::string> extensions, Loader<T> loader) {
    auto& kind = kinds_[std::type_index(typeid(T))];
    if (kind.name.empty()) kind.order = kinds_.size();
    kind.name = std::string(T::kAssetName);
    kind.extensions = std::move(extensions);
    kind.load = [loader = std::move(loader)](const fs::path& f, Resources& r, std::string& err) {
      return std::static_pointer_cast<void>(loader(f, r, err));
    };
  }

  // Cached load. Null when the resource is missing, refused or malformed (the last two are logged).
  template <typename T>
  std::shared_ptr<T> Load(std::string_view path) {
    return std::static_pointer_cast<T>(LoadAny(std::type_index(typeid(T)), path, true));
  }
  // A fresh load that bypasses and does not fill the cache.
  template <typename T>
  std::shared_ptr<T> LoadUncached(std::string_view path) {
    return std::static_pointer_cast<T>(LoadAny(std::type_index(typeid(T)), path, false));
  }
  template <typename T>
  bool Exists(std::string_view path) const {
    return Locate(std::type_index(typeid(T)), path).has_value();
  }
  // The file a resource path names for kind T, if any.
  template <typename T>
  std::optional<fs::path> FileOf(std::string_view path) const {
    return Locate(std::type_index(typeid(T)), path);
  }

  // False for absolute paths, ".." segments, backslashes and other ways out of the roots.
  static bool IsSafePath(std::string_view path);

  // Every file under the roots that some loader reads, with its kind's name and resource path.
  struct Entry {
    std::string kind;
    std::string path;  // resource path, without extension
    fs::path file;
  };
  std::vector<Entry> List() const;
  // Loads one listed entry, reporting a malformed file through `error` (the validator uses it).
  bool Check(const Entry& entry, std::string& error);

  // Drops the cache (tests, tools).
  void ClearCache() { cache_.clear(); }
  size_t loadCount() const { return loads_; }
  // Unique to this instance in the process, unlike its address (caches outside it compare this).
  uint64_t serial() const { return serial_; }

 private:
  struct Kind {
    std::string name;
    size_t order = 0;  // registration order: of two kinds reading one extension, List() names the first
    std::vector<std::string> extensions;
    std::function<std::shared_ptr<void>(const fs::path&, Resources&, std::string&)> load;
  };
  std::shared_ptr<void> LoadAny(std::type_index type, std::string_view path, bool cached);
  static std::shared_ptr<void> SafeLoad(const Kind& kind, const fs::path& file, Resources& resources,
                                        std::string& error);
  std::optional<fs::path> Locate(std::type_index type, std::string_view path) const;

  std::vector<fs::path> roots_;
  std::vector<fs::path> realRoots_;  // each root with its links resolved, worked out once
  std::unordered_map<std::type_index, Kind> kinds_;
  std::unordered_map<std::string, std::shared_ptr<void>> cache_;  // key: kind name + '\n' + path
  size_t loads_ = 0;
  static inline uint64_t instances_ = 0;
  uint64_t serial_ = ++instances_;
};

// Reads a whole file; false with a reason when it can't.
bool ReadFile(const fs::path& file, std::string& bytes, std::string& error);

}  // namespace engine
