/*
 * Draws a cell from the player's saved progress and passes taps on to onClick. Init stores the
 * skin id and picks the look; LightItem and ResetItem then redraw that same id without touching
 * progress, so Init has to run first.
 */
#include "game/rewards/store_grid.h"

#include "engine/content/registry.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "game/services/prefs_manager.h"
#include "game/screens/ui_manager.h"

namespace lockup {

StoreGrid::Look StoreGrid::LookOf(int id) {
  PrefsManager* prefs = PrefsManager::Instance();
  // Ownership is tested before PlayerID, so a worn skin that is not unlocked still shows as
  // Locked.
  if (!prefs || !prefs->IsChaUnlock(id)) return Look::Locked;
  return prefs->PlayerID() == id ? Look::Equipped : Look::Owned;
}

void StoreGrid::Init(int id) {
  id_ = id;
  switch (LookOf(id)) {
    case Look::Equipped: return Show(kFrameEquipped, false);
    case Look::Owned: return Show(kFrameOwned, false);
    case Look::Locked: return Show(kFrameLocked, true);
  }
}

void StoreGrid::LightItem() { Show(kFrameOwned, false); }
void StoreGrid::ResetItem() { Show(kFrameLocked, true); }

void StoreGrid::Show(const char* frame, bool silhouette) {
  UIManager* ui = UIManager::Instance();
  if (!ui) return;
  if (bg) bg->sprite = ui->GetAtlasSprite(frame);
  if (!icon) return;
  icon->sprite = ui->GetAtlasSprite(IconName(id_));
  if (!silhouette) {
    // Clears the silhouette left from an earlier locked look, as when LightItem follows ResetItem.
    icon->material = {};
    return;
  }
  icon->material = ui->shadowMat;
  if (!icon->material) engine::log::Error("StoreGrid: the screens' shadowMat is not set; locked skins show in colour");
}

void StoreGrid::OnClick(PointerEventData&) {
  // dragged_ stays set until the next press clears it.
  if (dragged_) return;  // a swipe over the cell moves the strip, it is not a tap
  if (onClick) onClick(*this);
}

void StoreGrid::Register(engine::TypeRegistry& registry) {
  registry.Register<StoreGrid>()
      .Inherits<UIListener>(registry)
      .Field("bg", &StoreGrid::bg)
      .Field("icon", &StoreGrid::icon);
}

}  // namespace lockup
