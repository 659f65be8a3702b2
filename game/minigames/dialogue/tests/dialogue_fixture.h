#pragma once
// The interrogation on the game's main scene, played through the harness by tapping its answer
// buttons as a player would.

#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/minigames/dialogue/dui_hua.h"
#include "game/minigames/dialogue/dui_hua_cha.h"
#include "game/minigames/dialogue/dui_hua_manager.h"
#include "game/minigames/dialogue/shen_xun_guan.h"
#include "game/minigames/dialogue/ui_dui_hua.h"
#include "game/base/extensions.h"
#include "game/minigames/tests/kind_fixture.h"
#include "game/screens/ui_manager.h"

namespace lockup::testing {

inline float Dist(const engine::Vec3& a, const engine::Vec3& b) { return glm::length(a - b); }

inline const char* const kScreen = "Canvas/DuiHua";
inline const char* const kAnswer1 = "Canvas/DuiHua/Answer1";
inline const char* const kAnswer2 = "Canvas/DuiHua/Answer2";

struct Interrogation : KindFixture {
  // `skin`: the skin worn since an earlier run (0: the first).
  explicit Interrogation(const std::string& asset, uint64_t seed = 1, int skin = 0)
      : KindFixture(
            LevelOf(asset),
            Wearing(skin),
            seed) {}
  // The first level of a table given by the content roots searched first.
  Interrogation(int level, std::vector<std::filesystem::path> content) : KindFixture(level, {}, 1, std::move(content)) {}

  DuiHuaManager& m() { return *DuiHuaManager::Instance(); }
  UIDuiHua& page() { return *dynamic_cast<UIDuiHua*>(UIManager::Instance()->uiDuiHua.get()); }
  void StartPlaying() { KindFixture::StartPlaying(kScreen); }

  // The line has typed out and both answers have popped in.
  bool Offered() {
    DuiHuaManager* d = DuiHuaManager::Instance();
    return d && !d->isEnd && h.Find(kAnswer1) && !page().isPlayTween && d->curQuestion &&
           page().question->text == d->curQuestion->content;
  }
  // Taps the button that offers the answer node named `name`.
  void Choose(const std::string& name) {
    ASSERT_TRUE(h.RunUntil([&] { return Offered(); }, 8)) << "no answers offered before " << name;
    const bool first = m().curAnswer1 && m().curAnswer1->object().name() == name;
    ASSERT_TRUE(first || (m().curAnswer2 && m().curAnswer2->object().name() == name))
        << name << " is not on offer: " << page().answer1->text << " / " << page().answer2->text;
    ASSERT_TRUE(h.Press(first ? kAnswer1 : kAnswer2));
  }
  // The answers logged, by their node's names.
  std::vector<std::string> Answers() {
    std::vector<std::string> out;
    for (auto& e : Events())
      if (e.size() == 3 && e[0].AsString("") == "DuiHua") out.push_back(e[2].AsString(""));
    return out;
  }
  // Long enough for the button to shake and the answer to count.
  void UntilCounted() { h.Advance(0.55); }
};

}  // namespace lockup::testing
