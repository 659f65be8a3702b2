/*
 * Lists what the photo game draws: the prisoner, seen through the scene camera, then the sketches
 * and the viewfinder by their rectangles on the page.
 */
#include "game/minigames/photo/actors.h"

#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/minigames/photo/pai_zhao_manager.h"
#include "game/minigames/photo/ui_pai_zhao.h"

namespace lockup {

std::vector<ActorOnScreen> PhotoActors(engine::Engine&) {
  std::vector<ActorOnScreen> out;
  PaiZhaoManager* m = PaiZhaoManager::Instance();
  if (!m) return out;
  const engine::Camera* camera = m->sceneCam ? m->sceneCam->GetComponent<engine::Camera>() : nullptr;
  // The prisoner stands in the scene, so the camera goes with him; the items of the page below are
  // added without one.
  if (m->player) minigame::AddActor(m->player.get(), out, camera);
  auto* page = dynamic_cast<UIPaiZhao*>(minigame::ScreenOf(*m));
  // Without a page the list still holds the prisoner.
  if (!page) return out;
  for (const auto& sketch : page->standards)
    if (sketch) minigame::AddActor(sketch->object().GetComponent<engine::RectTransform>(), out);
  if (page->quJingKuang) minigame::AddActor(page->quJingKuang->GetComponent<engine::RectTransform>(), out);
  return out;
}

}  // namespace lockup
