#pragma once
// Selectables react to pointers with a colour tint of their target graphic (normal, highlighted,
// pressed, disabled) and an optional press scale; a Button raises onClick when tapped.
//
//   {"type": "Button", "interactable": true, "targetGraphic": {"ref": "Canvas/Play"},
//    "colors": {"normalColor": "#ffffff", "pressedColor": "#c8c8c8", "disabledColor": "#c8c8c880",
//               "fadeDuration": 0.1},
//    "pressedScale": 0.95,
//    "onClick": [{"target": {"ref": "Canvas"}, "component": "MainMenu", "method": "OnPlay"}]}

#include "engine/content/asset.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Graphic;

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;  // seconds of real time
  static void Reflect(StructFields<ColorBlock>& f);
};

enum class Transition { None, ColorTint };
enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler {
  LOCKUP_COMPONENT(Selectable)
 public:
  bool interactable = true;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;  // null: the graphic on this object
  float pressedScale = 1;      // the object's scale while pressed, relative to its own

  // Its own switch and every CanvasGroup above it.
  bool IsInteractable() const;
  SelectionState state() const;
  Graphic* target() const;

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  bool pressed() const { return pressed_; }

 private:
  void Apply(bool instant);
  void SetPressedScale(bool on);
  bool pressed_ = false, hovered_ = false, scaled_ = false;
  Vec3 unpressedScale_{1, 1, 1};
  SelectionState shown_ = SelectionState::Normal;
  bool shownOnce_ = false;
};

class Button : public Selectable, public PointerClickHandler {
  LOCKUP_COMPONENT(Button)
 public:
  UiEvent onClick;

  void OnPointerClick(PointerEventData& e) override;
  // Clicks it from code as a tap would; false (nothing happens) when it is not interactable.
  bool Press();
};

}  // namespace engine
