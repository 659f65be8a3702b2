#pragma once
// What the police search needs of its level assets, for `lockup --validate`: each problem is
// reported with the file, the object and the field.

#include <string>
#include <vector>

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace lockup {

constexpr int kPoliceType = 13;

// The problems of one built level asset, appended to errors.
void CheckPoliceLevel(const engine::SceneObject& root, const std::string& file, std::vector<std::string>& errors);

}  // namespace lockup
