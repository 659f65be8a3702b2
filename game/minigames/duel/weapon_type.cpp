/*
 * Keeps the throw settings of each weapon type in one table indexed by the enum's integer value.
 * WeaponInfoOf and WeaponName apply the same range test, so a number outside the enum gives null
 * or an empty view instead of a read past the table.
 */
#include "game/minigames/duel/weapon_type.h"

namespace lockup {

namespace {

constexpr const char* kHeavyThrow = "19_TouZhiWuQi02";
constexpr const char* kThrow = "4_TouZhiWuQi";

// Row order is the link to WeaponType: Dao = 10 reads the last row. The compiler does not check
// the trailing names, so a new type needs its row at the matching place; one row too few would
// leave the last type with a null throwSound.
const WeaponInfo kTable[kWeaponTypeCount] = {
    {{0.05f, -0.07f, 0}, 0, 0, 0.4f, true, kHeavyThrow, 0.8f},            // MianBao
    {{-0.08f, -0.15f, 0}, 0, 0, 0.4f, true, kHeavyThrow, 0.8f},           // TiePen
    {{-0.04f, 0.01f, 0}, 0, 0, 0.4f, true, kHeavyThrow, 0.8f},            // LaJiTong
    {{0.01f, -0.03f, 0}, 0, 0, 0.4f, true, kHeavyThrow, 0.8f},            // XiangZi
    {{0, 0.05f, 0}, 0.4f, 0.4f, 0.3333f, false, kThrow, 0.7f},            // TiaoLiaoPing, the neck through the fist
    {{0.01f, -0.04f, 0}, 0.4f, 0.4f, 0.3333f, false, kThrow, 0.7f},       // FeiZao
    {{0.02f, -0.03f, 0}, 0.4f, 0.4f, 0.3333f, false, kThrow, 0.7f},       // ShiTou
    {{0.11f, -0.28f, 0}, 0.4f, 0.6f, 0.4f, true, kThrow, 0.7f},           // PingDiGuo
    {{0.07f, -0.22f, 0.4f}, 0.4f, 0.6f, 0.4f, true, kThrow, 0.7f},        // ShuiGuan
    {{0.09f, -0.21f, 0.25f}, 0.4f, 0.6f, 0.4f, true, kThrow, 0.7f},       // BanShou
    {{0.05f, -0.28f, 0}, 0.4f, 0.2f, 0.4f, false, kThrow, 0.7f},          // Dao
};

}  // namespace

const WeaponInfo* WeaponInfoOf(WeaponType type) {
  const int i = int(type);
  return i >= 0 && i < kWeaponTypeCount ? &kTable[i] : nullptr;
}

std::string_view WeaponName(WeaponType type) {
  const int i = int(type);
  return i >= 0 && i < kWeaponTypeCount ? engine::EnumNames<WeaponType>::kNames[size_t(i)] : std::string_view{};
}

std::string WeaponResource(WeaponType type) { return "Weapons/" + std::string(WeaponName(type)); }

}  // namespace lockup
