// Reading back what a camera drew into a render texture (run under Xvfb).
#include <memory>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/device.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "window_fixture.h"

namespace engine::testing {
namespace {

// Renders one camera into a 40 x 30 texture, reads its pixels back to the CPU and checks that row
// 0 is the top of the picture. A second texture that nothing draws into covers the failing read.
TEST(ReadBackInAWindow, ACameraIntoATextureLeavesItsPictureThereTopRowFirst) {
  WindowEngine we("read back test", 64);
  ASSERT_TRUE(we.window) << "no display: run the test under xvfb-run";
  {
    Engine& engine = *we.engine;
    auto target = std::make_shared<RenderTexture>(40, 30, 16);
    auto never = std::make_shared<RenderTexture>(8, 8, 0);
    Camera& eye = we.Eye({0, 0, -5}, {0, 0, 0}, 1.5f, {0, 0, 1, 1});  // 3 units tall, 4 wide
    eye.targetTexture.ptr = target;
    // A white box over the top half of the picture.
    SceneObject& box = engine.scene().CreateObject("Box");
    // The box spans y 0.2 to 1.8 and the view ends at 1.5. At 10 pixels a unit it fills rows 0 to
    // 12, since (1.5 - 0.2) * 10 = 13, and its width of 10 covers every column.
    box.transform().SetLocalPosition({0, 1, 0});
    MeshFilter* f = box.AddComponent<MeshFilter>();
    f->shape = MeshShape::Box;
    f->size = {10, 1.6f, 0.1f};
    f->color = {1, 1, 1, 1};
    box.AddComponent<MeshRenderer>()->castShadows = false;
    for (int i = 0; i < 2; ++i) {
      engine.Frame(1.0 / 60);
      eye.Render();
      we.window->Swap();
    }
    GpuDevice& device = engine.Get<RenderSystem>().device();
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(device.ReadPixels(*target, rgba));
    ASSERT_EQ(rgba.size(), size_t(40 * 30 * 4));
    auto at = [&](int x, int y, int c) { return int(rgba[(size_t(y) * 40 + size_t(x)) * 4 + size_t(c)]); };
    struct Case { int x, y; bool box; };
    // The rows stay clear of the edge at row 13, and a picture stored bottom row first would fail
    // every case: row 3 would show blue and row 25 the box.
    for (Case c : {Case{20, 3, true}, Case{2, 8, true}, Case{37, 10, true}, Case{20, 25, false}, Case{3, 28, false}}) {
      // White is high in blue too, so red and green must also be low.
      const bool blue = at(c.x, c.y, 2) > 200 && at(c.x, c.y, 0) < 30 && at(c.x, c.y, 1) < 30;
      EXPECT_EQ(!blue, c.box) << "pixel " << c.x << ", " << c.y << " (from the top)";
    }
    EXPECT_FALSE(device.ReadPixels(*never, rgba)) << "nothing was drawn into it";
    // The vector still held the first picture's 4800 bytes, so a failed read has to empty it.
    EXPECT_TRUE(rgba.empty());
  }
}

}  // namespace
}  // namespace engine::testing
