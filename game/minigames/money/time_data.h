#pragma once
// An officer's observation schedule: each entry is how long he walks or stands before he stops
// to look, and the steps of that look (an offset from the bearing of the player, the time to
// turn to it, the time to hold it). The entries are used in turn, cyclically.

#include <vector>

#include "engine/content/field_traits.h"

namespace lockup {

struct SubTimeData {
  float angleY = 0;    // degrees added to the bearing of the player
  float turnTime = 0.5f;  // seconds to turn to this step (not used for the first)
  float stayTime = 1;  // seconds to hold it
  static void Reflect(engine::StructFields<SubTimeData>& f);
};

struct TimeData {
  float idleTime = 3;  // seconds of walking or standing before the observation
  std::vector<SubTimeData> dataArr;
  static void Reflect(engine::StructFields<TimeData>& f);
  // How long the observation's steps hold and turn, without the opening and closing.
  float ObserveTime() const;
};

}  // namespace lockup
