/*
 * Tracks the pointer over UI controls, tints their graphic to match and runs a button's click
 * handlers. Pointer events set flags, state() ranks them into one state, and Apply starts a colour
 * fade only when that state differs from the one last shown. Update compares the same state for
 * changes that arrive without a pointer event.
 */
#include "engine/ui/button.h"

#include "engine/content/field_traits.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

void ColorBlock::Reflect(StructFields<ColorBlock>& f) {
  f("normalColor", &ColorBlock::normalColor);
  f("highlightedColor", &ColorBlock::highlightedColor);
  f("pressedColor", &ColorBlock::pressedColor);
  f("disabledColor", &ColorBlock::disabledColor);
  f("colorMultiplier", &ColorBlock::colorMultiplier);
  f("fadeDuration", &ColorBlock::fadeDuration);
}

bool Selectable::IsInteractable() const {
  return interactable && CanvasGroup::Resolve(object()).interactable;
}

SelectionState Selectable::state() const {
  // The order is the priority: disabled hides a press, and a press hides hovering.
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pressed_) return SelectionState::Pressed;
  if (hovered_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

Graphic* Selectable::target() const {
  if (targetGraphic) return targetGraphic.get();
  return object().GetComponent<Graphic>();
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  SetPressedScale(true);
  Apply(false);
}

void Selectable::OnPointerUp(PointerEventData&) {
  // There is no interactable test here, so a control disabled while held still drops its press and
  // regains its size.
  pressed_ = false;
  SetPressedScale(false);
  Apply(false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
  hovered_ = true;
  Apply(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
  hovered_ = false;
  Apply(false);
}

void Selectable::OnEnable() {
  // Forces the next Apply to set the colour even if the state equals the one last shown.
  shownOnce_ = false;
  Apply(true);
}

void Selectable::OnDisable() {
  pressed_ = hovered_ = false;
  SetPressedScale(false);
  if (transition == Transition::ColorTint)
    if (Graphic* g = target()) g->CrossFadeColor(Color::White(), 0);
  shownOnce_ = false;
}

void Selectable::Update() {
  // Groups above may switch interactable at any time.
  if (state() != shown_) Apply(false);
}

void Selectable::SetPressedScale(bool on) {
  // A repeated press must not save the already scaled size as the normal one. At scale 2 with
  // pressedScale 0.9, the press gives 1.8 and the release restores 2.
  if (pressedScale == 1 || on == scaled_) return;
  Transform& t = transform();
  if (on) {
    unpressedScale_ = t.localScale();
    t.SetLocalScale(unpressedScale_ * pressedScale);
  } else {
    t.SetLocalScale(unpressedScale_);
  }
  scaled_ = on;
}

void Selectable::Apply(bool instant) {
  SelectionState s = state();
  if (s == shown_ && shownOnce_) return;
  shown_ = s;
  shownOnce_ = true;
  if (transition != Transition::ColorTint) return;
  Graphic* g = target();
  if (!g) return;
  Color c = s == SelectionState::Disabled      ? colors.disabledColor
            : s == SelectionState::Pressed     ? colors.pressedColor
            : s == SelectionState::Highlighted ? colors.highlightedColor
                                               : colors.normalColor;
  // The multiplier also scales alpha, so a value below 1 makes the graphic more transparent.
  Color tinted{c.r * colors.colorMultiplier, c.g * colors.colorMultiplier, c.b * colors.colorMultiplier,
               c.a * colors.colorMultiplier};
  g->CrossFadeColor(tinted, instant ? 0 : colors.fadeDuration);
}

void Button::OnPointerClick(PointerEventData&) {
  if (!IsInteractable() || !isActiveAndEnabled()) return;
  onClick.Invoke();
}

// Clicks from code under the same conditions as the pointer, and returns whether the handlers were
// invoked.
bool Button::Press() {
  if (!IsInteractable() || !isActiveAndEnabled()) return false;
  onClick.Invoke();
  return true;
}

}  // namespace engine
