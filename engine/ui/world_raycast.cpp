/*
 * Gives the event system a callback that casts a camera's ray into the physics world and turns the
 * hit into a RaycastResult. The world is looked up on each cast, so having none is simply a miss.
 */
#include "engine/ui/world_raycast.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"

namespace engine {

void InstallWorldRaycaster(Engine& engine, EventSystem& events) {
  events.SetWorldRaycaster([&engine](Camera& camera, const Ray& ray, int layerMask, RaycastResult& out) {
    PhysicsWorld* world = engine.Find<PhysicsWorld>();
    if (!world) return false;
    // What the camera sees, from its near plane to its far plane.
    uint32_t mask = uint32_t(layerMask) & uint32_t(camera.cullingMask);
    // With planes at 0.3 and 1000 the ray reaches 999.7; equal or swapped planes give no positive
    // length and fall back to kInfinity.
    float reach = camera.farClipPlane - camera.nearClipPlane;
    auto hit = world->Raycast(ray, reach > 0 ? reach : PhysicsWorld::kInfinity, mask);
    if (!hit || !hit->collider) return false;
    out.object = &hit->collider->object();
    out.target = static_cast<Component*>(hit->collider);
    out.worldPosition = hit->point;
    out.worldNormal = hit->normal;
    out.distance = hit->distance;
    return true;
  });
}

}  // namespace engine
