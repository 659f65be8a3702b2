#pragma once
// Plays bus loading for `lockup --autoplay` as a careful player does, from what the screen shows:
// once a bus stands at the boarding point with its door open it holds a finger on the touch
// area, and it lifts the finger so that the lift lands (a person's reaction time after it
// decides, at the rate the counter is climbing) with a well-filled bus, short of the burst. Told
// to, it overfills one bus on purpose (to reach the second chance); it knows which bus by the
// checkpoint row.

#include <deque>
#include <string>
#include <utility>

#include "engine/core/math.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/person_reaction.h"

namespace lockup {

class QiuChe;

class BusBot : public AutoplayBot {
 public:
  // Passengers the bot wants aboard when its lift lands: a well-filled bus, short of the burst.
  static constexpr int kLiftAt = 50;
  // How far back the bot looks to judge how fast the counter climbs, in seconds.
  static constexpr double kRateWindow = 0.3;
  // A counter that has not moved for this long while the finger is down: nobody more is coming
  // (one stuck behind the bus, say), so the bot lets the bus go, as a person would.
  static constexpr double kStalledAfter = 6;

  // burstBus: the index of a bus to overfill once (-1: none).
  explicit BusBot(int burstBus = -1) : burstBus_(burstBus) {}

  void Update(engine::Engine& engine) override;
  std::string Summary() const override;

  // A counter's number: "37 / 55" reads 37, "12 LEFT" 12; -1 for anything else.
  static int ReadCount(const std::string& text);

 private:
  // The bus standing still at the boarding point with its door open, as drawn; none otherwise.
  QiuChe* StandingBus();
  // Buses gone, by the lit dots of the checkpoint row.
  static int BusesGone();
  void Press(engine::Engine& engine);
  void Lift(engine::Engine& engine);

  int burstBus_;
  PersonReaction reaction_;
  bool holding_ = false;   // the finger is down
  bool lifting_ = false;   // a lift is on its way
  engine::Vec2 at_{0, 0};
  engine::Vec3 lastBusAt_{0, 0, 0};
  const QiuChe* lastBus_ = nullptr;
  const QiuChe* sentOff_ = nullptr;  // the bus the last lift sent off
  std::deque<std::pair<double, int>> aboard_;  // (time, count) as the counter read lately
  int lastAboard_ = 0;
  double lastMoved_ = 0;  // when the counter last changed while the finger was down
  std::string lifts_;  // the passengers aboard at each lift
  int bursts_ = 0, onPurpose_ = 0;
};

}  // namespace lockup
