// What the player watches stays on screen: the camera stands back as far as needed for the
// guard's "!" to show below the top bar (and the hint ribbon while it shows), on both phone
// shapes, while the player does nothing and lets the guard walk far ahead.
#include "escape_fixture.h"

#include "engine/core/input.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/minigames/escape/yue_yu_cam_ctrl.h"

using namespace lockup;
using namespace lockup::testing;

namespace {

// The lowest screen row of the in-game top bar (the level title and the skip button), and of the
// level's hint ribbon while that shows.
float TopBarBottom(Escape& e) {
  float bottom = 1e9f;
  for (const char* path : {"Canvas/Game/Level", "Canvas/Game/BtnAdSkip", "Canvas/Game/BtnPre", "Canvas/TopHint"}) {
    engine::SceneObject* o = e.h.Find(path);
    auto* rect = o ? o->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) continue;
    const engine::Camera* ui = o->GetComponentInParent<engine::Canvas>()->rootCanvas()->camera();
    for (const engine::Vec3& corner : rect->GetWorldCorners())
      bottom = std::min(bottom, engine::RectTransformUtility::WorldToScreenPoint(ui, corner).y);
  }
  return bottom;
}

}  // namespace

TEST(EscapeView, TheGuardAndHisWarningStayBelowTheTopBar) {
  for (bool playing : {false, true})
  for (auto [width, height] : {std::pair{720, 1280}, std::pair{1080, 2340}}) {
    for (auto [level, variant] : EscapeLevels()) {
      SCOPED_TRACE("variant " + std::to_string(variant) + " at " + std::to_string(width) + "x" + std::to_string(height) +
                   (playing ? ", the bot playing" : ", nobody playing"));
      Escape e(level);
      std::unique_ptr<AutoplayBot> bot = playing ? MiniGameKinds::MakeBot(10) : nullptr;
      engine::Screen& screen = e.h.engine().Get<engine::Screen>();
      screen.width = width;
      screen.height = height;
      e.StartPlaying();
      ASSERT_GT(TopBarBottom(e), float(height) / 2) << "the bar is found at the top";
      const engine::Camera& cam = *e.m().cam->GetCam();
      float lowest = 1e9f;
      int warnings = 0;
      bool warned = false, ribbon = false;
      // Until the guard's path ends or the game does.
      ASSERT_TRUE(e.h.RunUntil(
          [&] {
            if (bot) bot->Update(e.h.engine());
            const float bar = TopBarBottom(e);
            const engine::Vec3 mark = cam.WorldToScreenPoint(e.guard().hint->transform().position() +
                                                             engine::Vec3(0, e.m().cam->keepAbove, 0));
            const engine::Vec3 feet = cam.WorldToScreenPoint(e.guard().transform().position());
            EXPECT_LT(mark.y, bar) << "the \"!\" under the bar at " << e.now();
            EXPECT_GT(feet.y, 0) << "his feet on screen at " << e.now();
            EXPECT_GT(mark.z, 0);
            lowest = std::min(lowest, bar - mark.y);
            ribbon = ribbon || e.h.Find("Canvas/TopHint");
            if (e.WarningShown() && !warned) ++warnings;
            warned = e.WarningShown();
            return e.guard().IsEnd() || !e.m().IsGameStart;
          },
          e.m().gameTime));
      EXPECT_TRUE(ribbon) << "the hint ribbon showed at the start";
      if (playing) continue;
      EXPECT_GE(warnings, 2) << "he warned while far ahead";
      EXPECT_GT(e.m().cam->pullBack, 0) << "the camera stood back to keep him";
    }
  }
}
