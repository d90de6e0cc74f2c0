/*
 * Defines the data row behind each sound id and turns an id and variant number into a file path.
 */
#include "audio/sfx.hpp"

#include <fmt/format.h>

namespace kestrune::audio {

// Rows must stand in the order of the Sfx enumerators, because sfx_info indexes by the enum value;
// a new sound needs its row at the matching place and a larger sfx_count. The arrow row, for
// example, means three files, volume 0.32, a speed from 0.95 to just under 1.05 and at most three
// starts per window.
const std::array<SfxInfo, sfx_count> sfx_table = {{
    {"arrow", 3, 0.32f, 0.05f, 3},
    {"catapult", 2, 0.5f, 0.04f, 2},
    {"frost_cast", 2, 0.38f, 0.04f, 2},
    {"arcane_cast", 2, 0.38f, 0.04f, 2},
    {"ballista", 2, 0.5f, 0.04f, 2},
    {"arrow_hit", 3, 0.3f, 0.07f, 3},
    {"stone_impact", 3, 0.5f, 0.05f, 2},
    {"ice_hit", 3, 0.32f, 0.06f, 2},
    {"magic_hit", 2, 0.32f, 0.06f, 2},
    {"enemy_death", 4, 0.4f, 0.06f, 2},
    {"leak", 1, 0.8f, 0.0f, 1},
    {"wave_horn", 1, 0.8f, 0.0f, 1},
    {"build", 2, 0.7f, 0.03f, 2},
    {"upgrade", 1, 0.65f, 0.0f, 1},
    {"sell", 2, 0.6f, 0.03f, 1},
    {"ui_click", 1, 0.45f, 0.04f, 3},
    {"meteor_fall", 1, 0.7f, 0.0f, 1},
    {"meteor_impact", 1, 0.9f, 0.0f, 1},
    {"blizzard", 1, 0.75f, 0.0f, 1},
    {"victory", 1, 0.8f, 0.0f, 1},
    {"defeat", 1, 0.8f, 0.0f, 1},
    {"rage", 2, 0.6f, 0.06f, 1},
    {"boss_phase", 1, 0.95f, 0.0f, 1},
    {"shield_pulse", 1, 0.35f, 0.05f, 1},
    {"tower_frozen", 1, 0.6f, 0.05f, 1},
    {"tower_bind", 1, 0.6f, 0.05f, 1},
    {"tower_smash", 1, 0.75f, 0.04f, 1},
    {"blast", 1, 0.6f, 0.06f, 2},
    {"mortar", 2, 0.55f, 0.05f, 2},
    {"vial_shatter", 2, 0.45f, 0.07f, 2},
    {"beam_ignite", 1, 0.4f, 0.05f, 2},
    {"barricade_up", 1, 0.7f, 0.0f, 1},
    {"barricade_break", 1, 0.7f, 0.0f, 2},
    {"time_rift", 1, 0.7f, 0.0f, 1},
    {"holy_strike", 2, 0.6f, 0.04f, 3},
    {"gold_rush", 1, 0.7f, 0.0f, 1},
    {"war_horn", 1, 0.8f, 0.0f, 1},
}};

// The variant is not checked against the row; load_sfx_library keeps it within 1 to variants.
// Sfx::leak with 1 gives "audio/sfx/leak_1.ogg".
std::string sfx_path(Sfx sfx, std::size_t variant) {
  return fmt::format("audio/sfx/{}_{}.ogg", sfx_info(sfx).name, variant);
}

}  // namespace kestrune::audio
