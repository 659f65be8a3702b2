#include <gtest/gtest.h>

#include "engine/app/app.h"
#include "engine/content/resources.h"
#include "engine/testing/support.h"
#include "engine/ui/sprite.h"

namespace engine {
namespace {

// The interface atlas is read while the engine is made for a window, so its image decodes beside
// the rest of start-up; a headless engine leaves it until something asks for it.
TEST(CreateEngine, AWindowedEngineReadsTheInterfaceAtlasAtOnce) {
  testing::TempDir content;
  content.Write("UI/Atlas.json", R"({"image": "Atlas.png", "width": 4, "height": 4,
                                     "sprites": {"Dot": {"rect": [0, 0, 2, 2]}}})");
  content.Write("UI/Atlas.png", "not decoded in this test");
  for (bool headless : {false, true}) {
    SCOPED_TRACE(headless ? "headless" : "windowed");
    EngineSetup setup;
    setup.contentRoots = {content.path()};
    setup.headless = headless;
    setup.host = "none";
    auto engine = CreateEngine(setup, GameDefinition{});
    Resources& resources = engine->Get<Resources>();
    EXPECT_EQ(resources.loadCount(), headless ? 0u : 1u);
    ASSERT_TRUE(resources.Load<SpriteAtlas>(SpriteAtlas::kDefaultPath));
    EXPECT_EQ(resources.loadCount(), 1u) << "read once, then kept";
    engine->Shutdown();
  }
}

}  // namespace
}  // namespace engine
