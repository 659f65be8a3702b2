#include "engine/ui/tests/fixtures.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine::uitest {

void TempDir::AddAtlas() const {
  // Four 16x16 sprites in a row of a 64x64 image; "panel" carries 4-pixel slice borders. Only
  // "white" is marked opaque (every pixel is, but an unmarked sprite counts as see-through).
  std::vector<unsigned char> rgba(64 * 64 * 4, 255);
  std::filesystem::create_directories(path() / "UI");
  stbi_write_png((path() / "UI/Atlas.png").string().c_str(), 64, 64, 4, rgba.data(), 64 * 4);
  Write("UI/Atlas.json", R"({
  "image": "Atlas.png", "width": 64, "height": 64, "alpha": "straight", "origin": "top-left",
  "sprites": {
    "coin":  {"rect": [0, 0, 16, 16], "size": [16, 16], "slice": [0, 0, 0, 0]},
    "panel": {"rect": [16, 0, 16, 16], "size": [16, 16], "slice": [4, 4, 4, 4]},
    "wide":  {"rect": [32, 0, 32, 16], "size": [32, 16], "slice": [0, 0, 0, 0]},
    "white": {"rect": [0, 32, 8, 8], "size": [8, 8], "slice": [0, 0, 0, 0], "opaque": true}
  }
})");
}

}  // namespace engine::uitest
