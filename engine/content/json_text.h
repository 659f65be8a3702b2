#pragma once
// Parsing JSON text with a short, readable reason on failure ("parse error at line 3, column 5: …").

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error);

}  // namespace engine
