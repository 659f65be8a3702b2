// Instanced drawing in a window (the suite runs this under Xvfb): characters that share a mesh and
// a material draw as one draw a pass, shadows included, each in its own pose and colour, with the
// same pixels as drawing them one by one.

#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/render/camera.h"
#include "engine/render/device.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "window_fixture.h"

namespace engine::testing {
namespace {

constexpr int kSize = 160;
constexpr float kHalfView = 8;  // world units from the centre to the window's edge

class InstancingInAWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    we_ = std::make_unique<WindowEngine>("instancing test", kSize, 5);
    ASSERT_TRUE(we_->window) << "no display: run the test under xvfb-run";
    window_ = we_->window.get();
    engine_ = we_->engine.get();
    render_ = &engine_->Get<RenderSystem>();
    ASSERT_FALSE(render_->headless());
    // From above and a little in front, so poses and shadows show.
    we_->Eye({0, 12, -6}, {60, 0, 0}, kHalfView, {0.1f, 0.1f, 0.12f, 1});
    SceneObject& sun = engine_->scene().CreateObject("Sun");
    sun.transform().SetLocalEulerAngles({50, 30, 0});
    Light* light = sun.AddComponent<Light>();
    light->shadows = LightShadows::Hard;
    // Ground that takes shadows and casts none: one draw, in the camera's pass only.
    SceneObject& ground = engine_->scene().CreateObject("Ground");
    ground.transform().SetLocalPosition({0, -0.05f, 0});
    MeshFilter* f = ground.AddComponent<MeshFilter>();
    f->shape = MeshShape::Box;
    f->size = {30, 0.1f, 30};
    ground.AddComponent<MeshRenderer>()->castShadows = false;
  }
  void TearDown() override { we_.reset(); }

  // A body of `bones` bones standing at x, z: a box per bone, each bone a step up from the last
  // and turned by `turn` degrees from it, so each pose differs.
  SkinnedMeshRenderer& Character(float x, float z, int bones, float turn) {
    SceneObject& root = engine_->scene().CreateObject("Character");
    characters_.push_back(&root);
    root.transform().SetLocalPosition({x, 0, z});
    auto* skin = root.AddComponent<SkinnedMeshRenderer>();
    Transform* parent = &root.transform();
    for (int b = 0; b < bones; ++b) {
      SceneObject& bone = engine_->scene().CreateObject("Bone");
      bone.transform().SetParent(parent, false);
      bone.transform().SetLocalPosition({0, b == 0 ? 0.4f : 1.6f / float(bones), 0});
      bone.transform().SetLocalEulerAngles({0, 0, turn});
      skin->bones.push_back(&bone);
      PrimitivePart part;
      part.bone = b;
      part.size = {0.5f, 1.6f / float(bones), 0.3f};
      part.color = b % 2 ? Color(0.9f, 0.5f, 0.2f, 1) : Color(0.8f, 0.8f, 0.7f, 1);
      skin->parts.push_back(part);
      parent = &bone.transform();
    }
    return *skin;
  }

  // A row of characters of one mesh, each leaning its own way.
  std::vector<SkinnedMeshRenderer*> Crowd(int count, int bones = 3) {
    std::vector<SkinnedMeshRenderer*> crowd;
    for (int i = 0; i < count; ++i)
      crowd.push_back(&Character(-6.5f + 1.3f * float(i % 11), -4.0f + 1.6f * float(i / 11), bones,
                                 float((i * 37) % 50) - 25.0f));
    return crowd;
  }

  std::vector<uint8_t> Frame() {
    engine_->Frame(1.0 / 60);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(window_->ReadPixels(rgba, w, h));
    window_->Swap();
    return rgba;
  }

  // The pictures with and without instancing: the largest difference of a channel.
  int LargestDifference(std::vector<uint8_t>& instanced, std::vector<uint8_t>& separate) {
    render_->SetInstancing(false);
    Frame();
    separate = Frame();
    separateDraws_ = render_->stats().device.drawCalls;
    render_->SetInstancing(true);
    Frame();
    instanced = Frame();
    instancedDraws_ = render_->stats().device.drawCalls;
    EXPECT_EQ(instanced.size(), separate.size());
    int largest = 0;
    for (size_t i = 0; i < std::min(instanced.size(), separate.size()); ++i)
      largest = std::max(largest, std::abs(int(instanced[i]) - int(separate[i])));
    return largest;
  }

  std::unique_ptr<WindowEngine> we_;
  Window* window_ = nullptr;
  Engine* engine_ = nullptr;
  RenderSystem* render_ = nullptr;
  std::vector<SceneObject*> characters_;
  int separateDraws_ = 0, instancedDraws_ = 0;
};

TEST_F(InstancingInAWindow, CharactersInTheirOwnPosesAndColoursDrawTheSamePixelsAsSeparateDraws) {
  std::vector<SkinnedMeshRenderer*> crowd = Crowd(20);
  // Every third one in a tint of its own (a copy of the material that differs only in _Color).
  for (size_t i = 0; i < crowd.size(); i += 3) crowd[i]->material().SetColor(Color(0.3f + 0.03f * float(i), 0.6f, 0.9f, 1));
  std::vector<uint8_t> instanced, separate;
  EXPECT_LE(LargestDifference(instanced, separate), 1);
  // 20 characters and the ground, 20 casters: one instanced draw a pass, and the ground's.
  EXPECT_EQ(separateDraws_, 20 + 20 + 1);
  EXPECT_EQ(instancedDraws_, 1 + 1 + 1);
  // Not an empty picture: the characters, their tints and their shadows are in it.
  const size_t lit = size_t(std::count_if(instanced.begin(), instanced.end(), [](uint8_t v) { return v > 120; }));
  EXPECT_GT(lit, instanced.size() / 50);
}

TEST_F(InstancingInAWindow, CharactersOfOneMeshAndMaterialAreOneDrawAPassWhateverTheirNumber) {
  struct Case {
    int characters;
    int draws;  // camera pass and shadow pass, and the ground
  };
  for (const Case& c : {Case{1, 3}, Case{2, 3}, Case{9, 3}, Case{33, 3}}) {
    for (SceneObject* o : characters_) engine_->scene().Destroy(o);
    characters_.clear();
    Crowd(c.characters);
    Frame();
    Frame();
    const RenderStats& stats = render_->stats();
    EXPECT_EQ(stats.device.drawCalls, c.draws) << c.characters << " characters";
    EXPECT_EQ(stats.shadowCasters, c.characters) << "every character casts";
  }
}

TEST_F(InstancingInAWindow, ACharacterOffScreenIsCulledFromTheInstancedDraw) {
  std::vector<SkinnedMeshRenderer*> crowd = Crowd(6);
  Frame();
  Frame();
  const int triangles = render_->stats().triangles;
  const int perCharacter = int(crowd[0]->bindMesh().triangleCount());
  crowd[2]->transform().SetLocalPosition({60, 0, 0});  // far outside the view
  Frame();
  Frame();
  const RenderStats& stats = render_->stats();
  EXPECT_EQ(stats.culled, 1);
  EXPECT_EQ(stats.triangles, triangles - perCharacter) << "the instanced draw holds five";
  EXPECT_EQ(stats.shadowCasters, 5);
  EXPECT_EQ(stats.device.drawCalls, 3);
}

TEST_F(InstancingInAWindow, CharactersBeyondTheFirstBlockOfBoneMatricesPoseRight) {
  // 32 bones a character: each record is 129 vec4s, so a block of at most 64 KB holds 31.
  GLint blockBytes = 16384;
  glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &blockBytes);
  const int perDraw = std::clamp(int(blockBytes), 16384, 65536) / 16 / (4 * kMaxSkinBones + 1);
  const int characters = perDraw + 6;
  std::vector<SkinnedMeshRenderer*> crowd = Crowd(characters, kMaxSkinBones);
  // The last one, in the second block, bends the other way from its neighbour.
  for (Ref<SceneObject>& bone : crowd.back()->bones) bone->transform().SetLocalEulerAngles({0, 0, 40});
  std::vector<uint8_t> instanced, separate;
  EXPECT_LE(LargestDifference(instanced, separate), 1);
  EXPECT_EQ(separateDraws_, 2 * characters + 1);
  EXPECT_EQ(instancedDraws_, 2 + 2 + 1) << "two blocks a pass";
}

}  // namespace
}  // namespace engine::testing
