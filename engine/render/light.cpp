/*
 * Reads a light's direction from its transform at each call.
 */
#include "engine/render/light.h"

#include "engine/core/transform.h"

namespace engine {

Vec3 Light::direction() const { return transform().forward(); }

}  // namespace engine
