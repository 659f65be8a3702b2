/*
 * Turns a resource type and a relative path into a loaded object. A request goes through LoadAny:
 * find the kind registered for the type, vet the path, try the cache, let Locate pick a file, then
 * run the kind's loader through SafeLoad. List walks the same roots the other way, from files to
 * kinds and paths, and Check loads one of its entries straight from its file.
 */
#include "engine/content/resources.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/log.h"

namespace engine {

// `bytes` is written only on success. An empty file is a success: the stream insertion then marks
// `buffer` as failed, but only `in` is tested.
bool ReadFile(const fs::path& file, std::string& bytes, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    error = "read failed";
    return false;
  }
  bytes = std::move(buffer).str();
  return true;
}

// A loader that throws on a value it did not expect reports a malformed file, never more.
std::shared_ptr<void> Resources::SafeLoad(const Kind& kind, const fs::path& file, Resources& resources,
                                          std::string& error) {
  try {
    return kind.load(file, resources, error);
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

Resources::Resources(std::vector<fs::path> roots) : roots_(std::move(roots)) {
  for (const fs::path& root : roots_) {
    std::error_code ec;
    // One entry is pushed for each root, even when resolving fails, because Locate pairs roots_
    // and realRoots_ by index.
    realRoots_.push_back(fs::weakly_canonical(root, ec));
  }
  RegisterLoader<TextAsset>({".txt", ".csv", ".bytes"},
                            [](const fs::path& file, Resources&, std::string& error) -> std::shared_ptr<TextAsset> {
                              auto asset = std::make_shared<TextAsset>();
                              if (!ReadFile(file, asset->bytes, error)) return nullptr;
                              return asset;
                            });
}

bool Resources::IsSafePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos || path.find(':') != std::string_view::npos)
    return false;
  size_t start = 0;
  // The test is <= so that a trailing slash leaves one last empty segment to refuse: for "a/"
  // start becomes 2, equal to the size, and the segment is "".
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view seg = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
    if (seg == ".." || seg == "." || seg.empty()) return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

std::optional<fs::path> Resources::Locate(std::type_index type, std::string_view path) const {
  auto kind = kinds_.find(type);
  if (kind == kinds_.end() || !IsSafePath(path)) return std::nullopt;
  for (size_t r = 0; r < roots_.size(); ++r) {
    for (const std::string& ext : kind->second.extensions) {
      fs::path file = roots_[r] / (std::string(path) + ext);
      std::error_code ec;
      if (!fs::is_regular_file(file, ec)) continue;
      // A symbolic link may still point outside the root.
      fs::path real = fs::weakly_canonical(file, ec);
      // With root /c, a file that resolves to /c/a.txt gives "a.txt" and one that resolves to
      // /d/a.txt gives "../d/a.txt", which is passed over; the search then goes on.
      auto rel = real.lexically_relative(realRoots_[r]);
      if (rel.empty() || *rel.begin() == "..") continue;
      return file;
    }
  }
  return std::nullopt;
}

std::shared_ptr<void> Resources::LoadAny(std::type_index type, std::string_view path, bool cached) {
  // Locate makes these two checks as well but stays silent; here they come first so that each
  // failure gets its own log line.
  auto kind = kinds_.find(type);
  if (kind == kinds_.end()) {
    log::Error("No loader for resource '", path, "' of type ", type.name());
    return nullptr;
  }
  if (!IsSafePath(path)) {
    log::Error("Refused resource path '", path, "': it must be a relative path inside the content");
    return nullptr;
  }
  std::string key = kind->second.name + '\n' + std::string(path);
  if (cached)
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  auto file = Locate(type, path);
  if (!file) return nullptr;
  std::string error;
  // Counts attempts that reach a loader, failed ones included; cache hits and Check don't count.
  ++loads_;
  auto asset = SafeLoad(kind->second, *file, *this, error);
  if (!asset) {
    log::Error("Malformed ", kind->second.name, " ", file->string(), ": ", error.empty() ? "unreadable" : error);
    return nullptr;
  }
  // A failure isn't stored, so the next request tries the file again. The key is looked up afresh
  // because the loader may have added entries of its own.
  if (cached) cache_[key] = asset;
  return asset;
}

std::vector<Resources::Entry> Resources::List() const {
  std::vector<Entry> out;
  std::set<std::string> seen;  // a path in an earlier root hides the same path in later ones
  for (const fs::path& root : roots_) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) continue;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
      if (it->is_regular_file()) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::string rel = file.lexically_relative(root).generic_string();
      // The longest matching extension decides the kind ("x.scene.json" is a scene, not data);
      // between kinds reading the same extension, the one registered first.
      const Kind* best = nullptr;
      size_t bestLen = 0;
      // For "x.scene.json", ".json" matches with 5 characters and ".scene.json" with 11, so the
      // latter wins in whichever order the unordered map yields them.
      for (auto& [type, kind] : kinds_)
        for (auto& ext : kind.extensions)
          if (rel.size() > ext.size() && rel.ends_with(ext) &&
              (ext.size() > bestLen || (best && ext.size() == bestLen && kind.order < best->order))) {
            best = &kind;
            bestLen = ext.size();
          }
      if (!best) continue;
      std::string path = rel.substr(0, rel.size() - bestLen);
      if (seen.insert(best->name + '\n' + path).second) out.push_back({best->name, path, file});
    }
  }
  return out;
}

// `error` must come in empty: it isn't cleared here, and the template loader takes leftover text
// for a failure.
bool Resources::Check(const Entry& entry, std::string& error) {
  for (auto& [type, kind] : kinds_) {
    if (kind.name != entry.kind) continue;
    auto asset = SafeLoad(kind, entry.file, *this, error);
    if (!asset && error.empty()) error = "unreadable";
    return asset != nullptr;
  }
  error = "no loader for " + entry.kind;
  return false;
}

}  // namespace engine
