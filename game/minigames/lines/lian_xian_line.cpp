/*
 * Stores a line's points in poses and copies them to a LineRenderer on the same object, which is
 * looked up on first use and then remembered.
 */
#include "game/minigames/lines/lian_xian_line.h"

#include "engine/content/registry.h"
#include "engine/core/scene_object.h"
#include "engine/render/line_renderer.h"

namespace lockup {

engine::LineRenderer* LianXianLine::Renderer() {
  if (!line) line = object().GetComponent<engine::LineRenderer>();
  return line.get();
}

// Sends the whole list again, so the renderer matches poses even if a renderer turned up after
// earlier points were added.
void LianXianLine::AddPos(const engine::Vec3& newPos) {
  poses.push_back(newPos);
  if (engine::LineRenderer* r = Renderer()) {
    r->SetPositionCount(int(poses.size()));
    for (size_t i = 0; i < poses.size(); ++i) r->SetPosition(int(i), poses[i]);
  }
}

void LianXianLine::ChangeMat(const engine::Asset<engine::Material>& mat) {
  if (engine::LineRenderer* r = Renderer()) r->material = mat;
}

// The renderer and its material stay, so the line can be drawn anew.
void LianXianLine::Clear() {
  poses.clear();
  if (engine::LineRenderer* r = Renderer()) r->SetPositionCount(0);
}

void LianXianLine::Register(engine::TypeRegistry& registry) {
  registry.Register<LianXianLine>().Field("line", &LianXianLine::line).Field("poses", &LianXianLine::poses);
}

}  // namespace lockup
