#pragma once
// What a patrolling officer is doing.

#include <array>
#include <string_view>

namespace engine {
template <typename E>
struct EnumNames;
}

namespace lockup {

enum class State : int { idle = 0, patrol = 1, observe = 2 };

// "idle", "patrol", "observe".
std::string_view StateName(State state);

}  // namespace lockup

template <>
struct engine::EnumNames<lockup::State> {
  static constexpr std::array<std::string_view, 3> kNames{"idle", "patrol", "observe"};
};
