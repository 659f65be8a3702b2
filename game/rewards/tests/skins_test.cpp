/*
 * Checks how a character's skin model is tied to the bones of its rig, replaced by another model
 * and shown in the UI preview. Small hand-built hierarchies test the bone table and the name
 * lookup on their own; the later tests instantiate the player template and change its skin
 * directly, through an announcement, or through the preview. Each test builds its own harness
 * before it asks for Global, PrefsManager or UI3d, which are reached as singletons. Harness steps
 * matter to the results: components are started by stepping, and a replaced model is gone only
 * after a further step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/core/layers.h"
#include "engine/core/transform.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/testing/harness.h"
#include "game/flow/global.h"
#include "game/services/prefs_manager.h"
#include "game/lockup.h"
#include "game/rewards/charater_skin.h"
#include "game/rewards/skin_bone_save.h"
#include "game/rewards/ui3d.h"

using namespace lockup;
using engine::Ref;
using engine::SceneObject;
using engine::testing::Harness;

namespace {

// Content is looked up from the source directory macro, so the working directory does not matter.
// The scene also decides whether a progress store exists: with "SkinsNoPrefs"
// PrefsManager::Instance() stays null, while the default scene provides one.
engine::testing::HarnessOptions SkinsScene(const std::string& scene = "Skins") {
  engine::testing::HarnessOptions o;
  o.contentRoots = engine::ContentRootsFor(std::filesystem::path(LOCKUP_SOURCE_DIR) / "game/rewards/tests/content");
  o.scene = scene;
  return o;
}

// Gives null when the template cannot be loaded. The returned player has its authored model in
// currSkin at once, but the harness has to be stepped before its start-up results, such as the
// dressed skin, can be read.
SceneObject* NewPlayer(Harness& h) {
  auto tpl = h.engine().Get<engine::Resources>().Load<engine::Template>("Characters/Player");
  return tpl ? engine::Instantiate(h.scene(), *tpl) : nullptr;
}

// The skin models below a character, skipping those being destroyed.
std::vector<SceneObject*> LiveModels(SceneObject& character) {
  std::vector<SceneObject*> out;
  // A model is recognised by its SkinBoneSave component, and only among direct children, so one
  // attached deeper, for instance to a bone, would not be counted.
  for (engine::Transform* child : character.transform().children())
    if (child->object().GetComponent<SkinBoneSave>() && !child->object().destroying()) out.push_back(&child->object());
  return out;
}

// Climbs the parent chain from the object itself, so a root counts as being below itself. Objects
// are compared by address because names may repeat.
bool IsBelow(const SceneObject& o, const SceneObject& root) {
  for (const engine::Transform* t = &o.transform(); t; t = t->parent())
    if (&t->object() == &root) return true;
  return false;
}

std::vector<std::string> Names(const std::vector<Ref<SceneObject>>& list) {
  std::vector<std::string> out;
  for (auto& o : list) out.push_back(o ? o->name() : "<none>");
  return out;
}

}  // namespace

// The bone table: depth first from the character, a node before its children, and only names
// that contain "Bip001" or "Bone0" exactly (case matters).
TEST(CharaterSkin, CollectsSkinBonesDepthFirstByName) {
  Harness h(Definition(), SkinsScene("SkinsNoPrefs"));
  auto& root = h.scene().CreateObject("Prisoner Bip001");  // the character's own object counts too
  auto& hips = h.scene().CreateObject("Bip001", &root.transform());
  auto& spine = h.scene().CreateObject("Bip001 Spine", &hips.transform());
  h.scene().CreateObject("Bone003", &spine.transform());
  // No bone by name, yet its child is expected in the table: a node that does not match must not
  // end the descent into its branch.
  auto& hat = h.scene().CreateObject("Hat", &hips.transform());
  h.scene().CreateObject("xBone0y", &hat.transform());
  h.scene().CreateObject("bip001 lower case", &root.transform());
  h.scene().CreateObject("Bone1", &root.transform());
  h.scene().CreateObject("Bip001 L Thigh", &root.transform());
  // Added after the whole hierarchy exists, so the bone scan finds a complete tree whenever during
  // start-up it runs.
  auto* skin = root.AddComponent<CharaterSkin>();
  h.Step(2);
  EXPECT_EQ(Names(skin->bones), (std::vector<std::string>{"Prisoner Bip001", "Bip001", "Bip001 Spine", "Bone003",
                                                          "xBone0y", "Bip001 L Thigh"}));
}

// The expected count and the names at both ends depend on the template's hierarchy. Adding,
// removing or reordering bones in the rig changes this result, because the table follows child
// order.
TEST(CharaterSkin, ThePlayerRigGivesEveryBoneOnce) {
  Harness h(Definition(), SkinsScene("SkinsNoPrefs"));
  SceneObject* player = NewPlayer(h);
  ASSERT_NE(player, nullptr);
  h.Step(2);
  auto* skin = player->GetComponent<CharaterSkin>();
  ASSERT_NE(skin, nullptr);
  std::vector<std::string> names = Names(skin->bones);
  ASSERT_EQ(names.size(), 25u);  // 23 "Bip001 …" bones and the helpers "Bone001" and "Bone003"
  EXPECT_EQ(names.front(), "Bip001");
  EXPECT_EQ(names[1], "Bip001 Pelvis");
  EXPECT_EQ(names.back(), "Bip001 R Toe0");
  EXPECT_NE(std::find(names.begin(), names.end(), "Bone001"), names.end());
}

// One lookup: the objects to create, the names stored on the model, and the answer. The answer is
// given as indices rather than names so that two bones with the same name can be told apart.
struct GetBonesCase {
  const char* what;
  std::vector<std::string> collected;  // the character's bones, in collection order
  std::vector<std::string> saved;      // boneNameList
  std::string rootBone;
  std::vector<int> expected;           // indices into collected
  int expectedRoot;                    // index into collected, -1: none
};

// The result follows the saved names, and each name contributes all its matches. In the duplicate
// case "Bip001" matches index 1 and "Bip001 Spine" matches 0 and 2, giving {1, 0, 2}; the root is
// the first match, index 0. A missing name leaves no gap, so the result can be shorter than the
// saved list and later bones move forward.
TEST(SkinBoneSave, GetBonesResolvesSavedNamesInSavedOrder) {
  const std::vector<GetBonesCase> cases = {
      {"saved order wins", {"Bip001", "Bip001 Head", "Bip001 L Hand"}, {"Bip001 L Hand", "Bip001"}, "Bip001", {2, 0}, 0},
      {"a duplicate name gives both, in collection order",
       {"Bip001 Spine", "Bip001", "Bip001 Spine"}, {"Bip001", "Bip001 Spine"}, "Bip001 Spine", {1, 0, 2}, 0},
      {"a missing name gives nothing", {"Bip001", "Bip001 Head"}, {"Bip001 Tail", "Bip001 Head"}, "Bip001", {1}, 0},
      {"a missing root bone", {"Bip001", "Bip001 Head"}, {"Bip001", "Bip001 Head"}, "Bip001 Root", {0, 1}, -1},
      {"no saved names", {"Bip001"}, {}, "Bip001", {}, -1},
  };
  // One harness serves all cases, so bones of earlier cases remain in the scene under the same
  // names. The lookup therefore has to use the list it is handed, not search the scene.
  Harness h(Definition(), SkinsScene("SkinsNoPrefs"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Ref<SceneObject>> bones;
    for (auto& n : c.collected) bones.emplace_back(&h.scene().CreateObject(n));
    auto& model = h.scene().CreateObject("Model");
    auto* save = model.AddComponent<SkinBoneSave>();
    save->boneNameList = c.saved;
    save->rootBone = c.rootBone;
    // The lookup must clear this even when it finds no root. The last case goes further: "Bip001"
    // is among the collected bones but not among the saved names, and the expected root is still
    // null.
    save->rootBoneTrans = bones.front();  // a stale answer from an earlier call
    auto got = save->GetBones(bones);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].get(), bones[size_t(c.expected[i])].get()) << i;
    EXPECT_EQ(save->GetRootBone(), c.expectedRoot < 0 ? nullptr : bones[size_t(c.expectedRoot)].get());
  }
}

TEST(SkinBoneSave, SaveBoneNameReadsTheRendererBindOrder) {
  Harness h(Definition(), SkinsScene("SkinsNoPrefs"));
  auto& hips = h.scene().CreateObject("Bip001");
  auto& head = h.scene().CreateObject("Bip001 Head", &hips.transform());
  auto& hand = h.scene().CreateObject("Bone001", &hips.transform());
  auto& model = h.scene().CreateObject("Model");
  auto* mesh = model.AddComponent<engine::SkinnedMeshRenderer>();
  // This order deliberately differs from the hierarchy, where the hips come first. Names gathered
  // by walking the tree would fail the comparison below, whereas the renderer's own order passes.
  mesh->bones = {&head, &hand, &hips};
  mesh->rootBone = &hips;
  auto* save = model.AddComponent<SkinBoneSave>();
  // An old entry shows that saving replaces the list; appending would leave "stale" in front and
  // shift all indices by one.
  save->boneNameList = {"stale"};
  save->SaveBoneName();
  EXPECT_EQ(save->mSkinnedMesh.get(), mesh);
  EXPECT_EQ(save->boneNameList, (std::vector<std::string>{"Bip001 Head", "Bone001", "Bip001"}));
  EXPECT_EQ(save->rootBone, "Bip001");
}

// Every skin of the table binds every saved bone to exactly one bone of the player rig.
TEST(CharaterSkin, EverySkinModelBindsToThePlayerRig) {
  Harness h(Definition(), SkinsScene());
  h.Step(2);
  Global* global = Global::Instance();
  ASSERT_NE(global, nullptr);
  // Fixes the size of the table, so the loop below cannot pass merely because no skins were
  // loaded.
  ASSERT_EQ(global->skinDic.size(), 17u);
  SceneObject* player = NewPlayer(h);
  ASSERT_NE(player, nullptr);
  h.Step(2);
  auto* skin = player->GetComponent<CharaterSkin>();
  std::vector<std::string> rig = Names(skin->bones);
  for (auto& [id, row] : global->skinDic) {
    SCOPED_TRACE(row.modelName);
    // The checks follow without a step in between, so the new model has to be created and bound
    // before ChangeSkin returns.
    skin->ChangeSkin(id);
    ASSERT_TRUE(skin->currSkin);
    auto* save = skin->currSkin->GetComponent<SkinBoneSave>();
    ASSERT_NE(save, nullptr);
    // Exactly one match keeps saved and bound indices aligned. With none the bone would be left
    // out and with two an extra one inserted, and in both cases the bones after it would sit at
    // the wrong index.
    for (auto& name : save->boneNameList) EXPECT_EQ(std::count(rig.begin(), rig.end(), name), 1) << name;
    auto* mesh = save->mSkinnedMesh.get();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->bones.size(), save->boneNameList.size());
    for (auto& bone : mesh->bones) EXPECT_TRUE(bone && IsBelow(*bone, *player));
    EXPECT_EQ(mesh->rootBone.get(), skin->bones.front().get());
    // Mesh parts refer to bones by index into this array. The cast turns a negative index into a
    // huge number, so that fails as well.
    for (auto& part : mesh->parts) EXPECT_LT(size_t(part.bone), mesh->bones.size());
    // Lets the model replaced in this round be destroyed before the next change.
    h.Step();
  }
}

TEST(CharaterSkin, DressesInTheEquippedSkinAndFollowsAnnouncements) {
  Harness h(Definition(), SkinsScene());
  h.Step(2);
  // Done before the player is created, so that the character finds skin 6 equipped when it starts.
  PrefsManager::Instance()->UnlockCha(6);  // equips it
  SceneObject* player = NewPlayer(h);
  auto* skin = player->GetComponent<CharaterSkin>();
  // Held as a Ref because the object is about to be destroyed: the reference then tests false,
  // where a raw pointer would dangle.
  Ref<SceneObject> authored = skin->currSkin;
  ASSERT_TRUE(authored);
  h.Step(2);
  EXPECT_TRUE(skin->isInit);
  EXPECT_TRUE(skin->isAddListenr);
  ASSERT_EQ(LiveModels(*player).size(), 1u);
  EXPECT_EQ(skin->currSkin->name(), "Prisoner_Punk");
  EXPECT_FALSE(authored) << "the template's own model is replaced";

  Global::Instance()->OnChangePlayerSkin(13);
  h.Step();
  ASSERT_EQ(LiveModels(*player).size(), 1u);
  EXPECT_EQ(skin->currSkin->name(), "Progress_Ninja");
}

TEST(CharaterSkin, TwoChangesInOneFrameLeaveOneModel) {
  Harness h(Definition(), SkinsScene());
  SceneObject* player = NewPlayer(h);
  h.Step(2);
  auto* skin = player->GetComponent<CharaterSkin>();
  skin->ChangeSkin(3);
  skin->ChangeSkin(9);
  h.Step();
  // Gathered without the filter of LiveModels, so a model still waiting to be destroyed counts
  // too. By now the equipped model, skin 3 and skin 9 have all existed, and one step must leave
  // just the last.
  std::vector<SceneObject*> models;
  for (engine::Transform* child : player->transform().children())
    if (child->object().GetComponent<SkinBoneSave>()) models.push_back(&child->object());
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0], skin->currSkin.get());
  EXPECT_EQ(models[0]->name(), "Prisoner_Cowboy");
  // Placed on the character, not where the template put it.
  EXPECT_EQ(models[0]->transform().localPosition(), engine::Vec3(0, 0, 0));
  EXPECT_EQ(models[0]->transform().localScale(), engine::Vec3(1, 1, 1));
}

TEST(CharaterSkin, WithoutTheProgressStoreKeepsItsModelAndIgnoresAnnouncements) {
  Harness h(Definition(), SkinsScene("SkinsNoPrefs"));
  ASSERT_EQ(PrefsManager::Instance(), nullptr);
  SceneObject* player = NewPlayer(h);
  auto* skin = player->GetComponent<CharaterSkin>();
  SceneObject* authored = skin->currSkin.get();
  h.Step(2);
  ASSERT_NE(Global::Instance(), nullptr);
  // Global exists in this scene, so the announcement really is sent; the model stays because the
  // character never subscribed.
  Global::Instance()->OnChangePlayerSkin(5);
  h.Step();
  EXPECT_FALSE(skin->isInit);
  EXPECT_FALSE(skin->isAddListenr);
  EXPECT_EQ(skin->currSkin.get(), authored);
  EXPECT_EQ(LiveModels(*player), std::vector<SceneObject*>{authored});
  // The authored model is bound to the rig in the template itself.
  auto* mesh = authored->GetComponent<engine::SkinnedMeshRenderer>();
  // Without this the loop over the bones would pass on an empty list.
  ASSERT_FALSE(mesh->bones.empty());
  for (auto& bone : mesh->bones) EXPECT_TRUE(bone && IsBelow(*bone, *player));
}

TEST(CharaterSkin, DestroyedCharacterLeavesNoSubscriptionBehind) {
  Harness h(Definition(), SkinsScene());
  SceneObject* player = NewPlayer(h);
  h.Step(2);
  auto* skin = player->GetComponent<CharaterSkin>();
  ASSERT_TRUE(skin->isAddListenr);
  // A weak pointer watches the component's lifetime without extending it. It expires once the last
  // shared owner lets go, so a subscription still holding the component would be noticed here.
  std::weak_ptr<const engine::Liveness> life = skin->life();
  h.scene().Destroy(player);
  h.Step();
  // Nothing holds the component any more: the announcement list let go of it.
  EXPECT_TRUE(life.expired());
  // Emptied so that a warning found below can only come from the announcement made after the
  // destruction.
  h.ClearLog();
  Global::Instance()->OnChangePlayerSkin(2);
  h.Step();
  EXPECT_FALSE(h.LogContains("CharaterSkin", engine::LogLevel::Warning));
}

TEST(CharaterSkin, UnknownSkinIsReportedAndTheOldModelStillGoes) {
  Harness h(Definition(), SkinsScene());
  SceneObject* player = NewPlayer(h);
  h.Step(2);
  auto* skin = player->GetComponent<CharaterSkin>();
  // A failed change is not a no-op: the old model goes and currSkin ends up empty, so code that
  // uses currSkin after a change has to allow for that.
  skin->ChangeSkin(99);
  h.Step();
  EXPECT_TRUE(h.LogContains("no skin 99", engine::LogLevel::Error));
  EXPECT_FALSE(skin->currSkin);
  EXPECT_TRUE(LiveModels(*player).empty());
  skin->ChangeSkin(2);  // and it recovers
  h.Step();
  EXPECT_EQ(LiveModels(*player).size(), 1u);
}

TEST(UI3d, StartsWithItsCharacterBoardAndTexture) {
  Harness h(Definition(), SkinsScene());
  h.Step(3);
  UI3d* ui = UI3d::Instance();
  ASSERT_NE(ui, nullptr);
  const int layer = h.engine().Get<engine::LayerNames>().Find("3DUI_Player");
  ASSERT_TRUE(ui->GetRenderTexture());
  EXPECT_EQ(ui->GetRenderTexture()->width(), 1024);
  EXPECT_EQ(ui->GetRenderTexture()->height(), 1024);
  EXPECT_EQ(ui->GetRenderTexture()->depth(), 16);
  EXPECT_EQ(ui->GetRenderTexture()->anisoLevel, 4);
  EXPECT_EQ(ui->cam->target(), ui->GetRenderTexture().get());
  // The mask has the single bit of this layer, for example 256 for layer 8. The board and the
  // model must be put on the same layer, checked further down, or the camera would leave them out.
  EXPECT_EQ(ui->cam->cullingMask, 1 << layer);
  ASSERT_TRUE(ui->charaterSkin);
  EXPECT_TRUE(ui->charaterSkin->isInit);
  EXPECT_FALSE(ui->charaterSkin->isAddListenr);  // the preview never follows the equipped skin
  EXPECT_EQ(&ui->charaterSkin->transform().parent()->object(), ui->playerRoot.get());
  EXPECT_EQ(ui->mAnimator->runtimeAnimatorController(), ui->rac.ptr);
  ASSERT_TRUE(ui->paizi);
  EXPECT_EQ(ui->paizi->transform().parent()->object().name(), "Bone001");
  EXPECT_FALSE(ui->paizi->activeSelf());
  EXPECT_EQ(ui->paizi->layer(), layer);
  EXPECT_EQ(ui->charaterSkin->currSkin->layer(), layer);
  EXPECT_FALSE(ui->charaterSkin->bones.empty());
}

TEST(UI3d, ChangeSkinPicksTheBoardOrTheShowcasePose) {
  Harness h(Definition(), SkinsScene());
  h.Step(3);
  UI3d* ui = UI3d::Instance();
  ASSERT_NE(ui, nullptr);
  const int layer = h.engine().Get<engine::LayerNames>().Find("3DUI_Player");
  const auto& skins = Global::Instance()->skinDic;
  struct Case {
    int id;
    bool pose;
  };
  // The sequence covers each kind of change: the flag alone (7 to 7), the skin alone (7 to 12 and
  // 1 to 16), and both together in either direction (12 to 1 and 16 to 14).
  for (Case c : {Case{7, false}, Case{7, true}, Case{12, true}, Case{1, false}, Case{16, false}, Case{14, true}}) {
    SCOPED_TRACE(std::to_string(c.id) + (c.pose ? " pose" : " board"));
    ui->ChangeSkin(c.id, c.pose);
    h.Step();
    EXPECT_EQ(ui->paizi->activeSelf(), !c.pose);
    const std::string state = c.pose ? skins.at(c.id).pose : "ruyuzhao";
    EXPECT_TRUE(ui->mAnimator->GetCurrentAnimatorStateInfo(0).IsName(state)) << state;
    ASSERT_TRUE(ui->charaterSkin->currSkin);
    EXPECT_EQ(ui->charaterSkin->currSkin->name(), skins.at(c.id).modelName);
    // Each change brings in a new model object, so the preview layer has to be applied again every
    // time.
    EXPECT_EQ(ui->charaterSkin->currSkin->layer(), layer);
    EXPECT_EQ(LiveModels(ui->charaterSkin->object()).size(), 1u);
  }
}

TEST(UI3d, EveryPoseOfTheSkinTableIsAState) {
  Harness h(Definition(), SkinsScene());
  h.Step(3);
  UI3d* ui = UI3d::Instance();
  ASSERT_NE(ui, nullptr);
  EXPECT_TRUE(ui->mAnimator->HasState(0, "ruyuzhao"));
  // Poses are tied to the animator by name alone. This finds a row whose state does not exist
  // before ChangeSkin asks for it.
  for (auto& [id, row] : Global::Instance()->skinDic) EXPECT_TRUE(ui->mAnimator->HasState(0, row.pose)) << row.pose;
  EXPECT_TRUE(ui->mAnimator->UnboundPaths().empty());
}
