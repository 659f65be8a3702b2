#pragma once
// What `lockup --validate` asks of a dodgeball level asset: its ZaRenManager names every part
// the match needs, four AI runners and five places round the bottle.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class Engine;
}

namespace lockup {

// The root object of a template by resource path, or null (what a variant's "template" names).
using TemplateRoots = std::function<const nlohmann::json*(const std::string& path)>;
// The manager a level asset ends up with: its base's (through "template"), with the root's own
// fields and the root's overrides laid over it; null when it holds none.
nlohmann::json ZaRenManagerOf(const nlohmann::json& root, const TemplateRoots& bases);
// The problems of one level asset, each "file: object: ZaRenManager: field: reason".
std::vector<std::string> CheckZaRenLevel(const nlohmann::json& root, const std::string& file,
                                         const TemplateRoots& bases = {});
// Adds the check of every level asset that holds a ZaRenManager.
void AddZaRenLevelRule(engine::Engine& engine);

}  // namespace lockup
