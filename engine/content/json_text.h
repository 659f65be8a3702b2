#pragma once
// Parsing JSON text with a short, readable reason on failure ("parse error at line 3, column 5: …").

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Deeper nesting of lists and objects than this is refused with a reason (real content nests
// about 20 levels).
constexpr int kMaxJsonDepth = 128;

// False with a reason on a syntax error, a number out of range or nesting beyond kMaxJsonDepth.
bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error);
// The deepest nesting of lists and objects in JSON text (strings skipped).
int JsonNestingDepth(std::string_view text);

}  // namespace engine
