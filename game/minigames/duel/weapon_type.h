#pragma once
// The eleven things a duel fighter throws, and what each one's throw looks like. A member's name
// is also the name of its template under "Weapons/".

#include <array>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine {
template <typename E>
struct EnumNames;
}

namespace lockup {

enum class WeaponType : int {
  MianBao = 0,       // bread
  TiePen = 1,        // iron basin
  LaJiTong = 2,      // rubbish bin
  XiangZi = 3,       // box
  TiaoLiaoPing = 4,  // seasoning bottle
  FeiZao = 5,        // soap
  ShiTou = 6,        // stone
  PingDiGuo = 7,     // frying pan
  ShuiGuan = 8,      // water pipe
  BanShou = 9,       // wrench
  Dao = 10,          // knife
};

constexpr int kWeaponTypeCount = 11;

// One row of the weapon table.
struct WeaponInfo {
  engine::Vec3 holdPosition;  // local position in the hand bone
  float standType;            // the controller's "StandType" while holding it
  float attackType;           // the controller's "AttackType" when throwing it
  float attackDelay;          // from the start of a full-speed throw to the release
  bool spins;                 // spins in flight on a curved line
  const char* throwSound;
  float throwSoundDelay;
  // Attackers throw at half speed, so their release comes twice as late.
  float releaseDelay() const { return attackDelay * 2; }
};

// The row of a type; none outside the table.
const WeaponInfo* WeaponInfoOf(WeaponType type);
// "MianBao", ...; empty outside the table.
std::string_view WeaponName(WeaponType type);
// The resource path of its template: "Weapons/MianBao".
std::string WeaponResource(WeaponType type);

}  // namespace lockup

template <>
struct engine::EnumNames<lockup::WeaponType> {
  static constexpr std::array<std::string_view, lockup::kWeaponTypeCount> kNames{
      "MianBao", "TiePen", "LaJiTong", "XiangZi", "TiaoLiaoPing", "FeiZao",
      "ShiTou",  "PingDiGuo", "ShuiGuan", "BanShou", "Dao"};
};
