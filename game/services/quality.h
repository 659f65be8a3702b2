#pragma once
// The game's use of the engine's quality settings.

namespace lockup::Quality {

// Weak devices draw no shadows and render at half the screen's refresh rate.
void LowerForWeakDevice();
// Each mini-game sets how far shadows reach in its level.
void SetShadowDistance(float distance);

}  // namespace lockup::Quality
