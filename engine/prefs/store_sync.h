#pragma once
// Where the store's file is kept. On the desktop the file is the save. On a page the file lives
// in the page's memory: every commit is copied to the browser's IndexedDB (store_sync_web.cpp,
// with the page's part in web/lockup.js), and a page has no shared memory for a WAL, so the
// store keeps a rollback journal there (nothing of it is left between commits).

#include <filesystem>

namespace engine::store_sync {

#ifdef __EMSCRIPTEN__
inline constexpr const char* kJournalMode = "delete";
// The file holds a whole commit: keep it.
void Committed(const std::filesystem::path& file);
#else
inline constexpr const char* kJournalMode = "wal";
inline void Committed(const std::filesystem::path&) {}
#endif

}  // namespace engine::store_sync
