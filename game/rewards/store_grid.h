#pragma once
// One skin cell of the store: a frame and the skin's portrait. The frame tells the state (worn,
// owned, locked); a locked skin's portrait is drawn as a dark silhouette. A tap (not a swipe)
// runs onClick with the cell.

#include <functional>
#include <string>

#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "game/screens/ui_listener.h"

namespace engine {
class Material;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class StoreGrid : public UIListener {
  LOCKUP_COMPONENT(StoreGrid)

 public:
  enum class Look { Equipped, Owned, Locked };

  static constexpr const char* kFrameEquipped = "shop_role_btm1";
  static constexpr const char* kFrameOwned = "shop_role_btm2";
  static constexpr const char* kFrameLocked = "shop_role_btm3";
  // The silhouette drawn over locked portraits.

  std::function<void(StoreGrid&)> onClick;
  engine::Ref<engine::Image> bg, icon;

  int ID() const { return id_; }

  // Shows skin `id` in its true state.
  void Init(int id);
  // The highlight of the purchase run: the owned look.
  void LightItem();
  // Back to the locked look.
  void ResetItem();

  // How skin `id` is shown with the progress store's current state (locked without a store).
  static Look LookOf(int id);
  static std::string IconName(int id) { return "shop_role" + std::to_string(id); }

  static void Register(engine::TypeRegistry& registry);

 protected:
  void OnPressDown(PointerEventData&) override { dragged_ = false; }
  void OnBeginDragging(PointerEventData&) override { dragged_ = true; }
  void OnClick(PointerEventData&) override;

 private:
  void Show(const char* frame, bool silhouette);

  int id_ = 0;
  bool dragged_ = false;
};

}  // namespace lockup
