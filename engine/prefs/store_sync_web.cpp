#include <emscripten.h>

#include "engine/prefs/store_sync.h"

namespace engine::store_sync {

// The page copies the save folder to IndexedDB in one transaction, after the frame in which the
// commit was made (web/lockup.js); commits made meanwhile go with the next copy.
void Committed(const std::filesystem::path& file) {
  EM_ASM({ if (Module.saveCommitted) Module.saveCommitted(UTF8ToString($0)); }, file.string().c_str());
}

}  // namespace engine::store_sync
