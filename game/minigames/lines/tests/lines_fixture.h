#pragma once
// Line matching on the game's main scene, drawn through the harness with the pointer: presses,
// drags and releases at where the pictures are drawn.

#include <gtest/gtest.h>

#include <string>

#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/testing.h"
#include "game/minigames/lines/lian_xian_line.h"
#include "game/minigames/lines/lian_xian_manager.h"
#include "game/minigames/lines/ui_lian_xian.h"
#include "game/minigames/tests/kind_fixture.h"
#include "game/screens/ui_manager.h"

namespace lockup::testing {

struct Board : KindFixture {
  explicit Board(int level, uint64_t seed = 1) : KindFixture(level, {}, seed) {}
  explicit Board(const std::string& asset, uint64_t seed = 1) : Board(LevelOf(asset), seed) {}

  LianXianManager& m() { return *LianXianManager::Instance(); }
  UILianXian& page() { return *dynamic_cast<UILianXian*>(UIManager::Instance()->uiLianXian.get()); }
  void StartPlaying() { KindFixture::StartPlaying("Canvas/LianXian"); }

  engine::Vec3 World(bool leftSide, int i) { return (leftSide ? m().left : m().right)[size_t(i)]->transform().position(); }
  // Where a point of the world is drawn on the screen.
  engine::Vec2 Screen(const engine::Vec3& world) {
    const engine::Vec3 s = m().cam->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  engine::Vec2 Picture(bool leftSide, int i) { return Screen(World(leftSide, i)); }
  // A finger drawn from one screen point to another, and lifted.
  void Draw(engine::Vec2 from, engine::Vec2 to) { engine::testing::Drag(h.engine(), from, to, 20); }
  void Draw(bool fromLeft, int from, bool toLeft, int to) { Draw(Picture(fromLeft, from), Picture(toLeft, to)); }
  LianXianLine& Line(int i) { return *m().line[size_t(i)]; }
  int Points(int i) { return Line(i).object().GetComponent<engine::LineRenderer>()->positionCount(); }
  // The line's material, and whether it is the green one.
  const engine::Material* Material(int i) { return Line(i).object().GetComponent<engine::LineRenderer>()->material.get(); }
  bool Green(int i) { return Material(i) && Material(i) == m().greenMat.get(); }
};

}  // namespace lockup::testing
