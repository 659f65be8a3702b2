#pragma once
// Masks: children show only inside the mask.
//  - Mask: the shape of the graphic on the same object (any sprite), through the stencil
//    buffer; showMaskGraphic=false hides the graphic itself.
//  - RectMask2D: the rectangle, by cutting the children's geometry (no stencil, keeps batching).
// Both also limit pointer hits on their children to their rectangle.

#include "engine/core/component.h"

namespace engine {

class Mask : public Component {
  LOCKUP_COMPONENT(Mask)
 public:
  bool showMaskGraphic = true;
};

class RectMask2D : public Component {
  LOCKUP_COMPONENT(RectMask2D)
};

}  // namespace engine
