#pragma once
// The sound-effect table and the two request messages any system may write.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kr_sim/grid/grid.hpp"

namespace kestrune::audio {

enum class Sfx : std::uint8_t {
  arrow,
  catapult,
  frost_cast,
  arcane_cast,
  ballista,
  arrow_hit,
  stone_impact,
  ice_hit,
  magic_hit,
  enemy_death,
  leak,
  wave_horn,
  build,
  upgrade,
  sell,
  ui_click,
  meteor_fall,
  meteor_impact,
  blizzard,
  victory,
  defeat,
  rage,
  boss_phase,
  shield_pulse,
  tower_frozen,
  tower_bind,
  tower_smash,
  blast,
  mortar,
  vial_shatter,
  beam_ignite,
  barricade_up,
  barricade_break,
  time_rift,
  holy_strike,
  gold_rush,
  war_horn,
};

inline constexpr std::size_t sfx_count = 37;

// One row of the table: file stem, number of variant files, base volume, pitch jitter, and
// the most plays allowed within `sfx_limit_window` seconds.
struct SfxInfo {
  std::string_view name;
  std::uint8_t variants;
  float volume;
  float jitter;
  std::uint8_t max;
};

inline constexpr float sfx_limit_window = 0.1f;

// The table, indexed by the id.
extern const std::array<SfxInfo, sfx_count> sfx_table;

inline const SfxInfo& sfx_info(Sfx sfx) { return sfx_table[static_cast<std::size_t>(sfx)]; }

// "audio/sfx/{name}_{variant}.ogg" below the asset folder; variants count from 1.
std::string sfx_path(Sfx sfx, std::size_t variant);

// A sound with no position.
struct PlaySfx {
  Sfx sfx;
};

// A sound at a ground point (x, z), fading with distance from the listener.
struct PlaySfxAt {
  kr_sim::grid::Vec2 position;
  Sfx sfx;
};

}  // namespace kestrune::audio
