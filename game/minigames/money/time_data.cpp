/*
 * Binds the schedule's fields to their content names and adds up how long the steps of one look
 * last.
 */
#include "game/minigames/money/time_data.h"

namespace lockup {

void SubTimeData::Reflect(engine::StructFields<SubTimeData>& f) {
  f("angleY", &SubTimeData::angleY);
  f("turnTime", &SubTimeData::turnTime);
  f("stayTime", &SubTimeData::stayTime);
}

void TimeData::Reflect(engine::StructFields<TimeData>& f) {
  f("idleTime", &TimeData::idleTime);
  f("dataArr", &TimeData::dataArr);
}

float TimeData::ObserveTime() const {
  float t = 0;
  // The first step's turnTime is left out: stays of 1 and 1 with turns of 0.5 and 0.5 give 2.5.
  for (size_t i = 0; i < dataArr.size(); ++i) t += dataArr[i].stayTime + (i > 0 ? dataArr[i].turnTime : 0);
  return t;
}

}  // namespace lockup
