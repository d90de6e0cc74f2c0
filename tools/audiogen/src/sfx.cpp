/*
 * Lists the game's sound effects and renders any variant of them to a finished mono signal. A
 * table row joins a file stem, a variant count and a recipe function; rendering seeds a generator,
 * runs the recipe and cleans up its result. Nothing is shared between renders, so they can run in
 * any order.
 */
#include "sfx.hpp"

#include <array>

namespace audiogen {

namespace {

using namespace recipes;

// The size must match the rows: with too few, the array would end in entries whose recipe pointer
// is null. Row order carries the game's ids, so a new effect must not shift existing ones.
constexpr std::array<SfxRecipe, 37> table = {{
    {"arrow", 3, arrow},
    {"catapult", 2, catapult},
    {"frost_cast", 2, frost_cast},
    {"arcane_cast", 2, arcane_cast},
    {"ballista", 2, ballista},
    {"arrow_hit", 3, arrow_hit},
    {"stone_impact", 3, stone_impact},
    {"ice_hit", 3, ice_hit},
    {"magic_hit", 2, magic_hit},
    {"enemy_death", 4, enemy_death},
    {"leak", 1, leak},
    {"wave_horn", 1, wave_horn},
    {"build", 2, build},
    {"upgrade", 1, upgrade},
    {"sell", 2, sell},
    {"ui_click", 1, ui_click},
    {"meteor_fall", 1, meteor_fall},
    {"meteor_impact", 1, meteor_impact},
    {"blizzard", 1, blizzard},
    {"victory", 1, victory},
    {"defeat", 1, defeat},
    {"rage", 2, rage},
    {"boss_phase", 1, boss_phase},
    {"shield_pulse", 1, shield_pulse},
    {"tower_frozen", 1, tower_frozen},
    {"tower_bind", 1, tower_bind},
    {"tower_smash", 1, tower_smash},
    {"blast", 1, blast},
    {"mortar", 2, mortar},
    {"vial_shatter", 2, vial_shatter},
    {"beam_ignite", 1, beam_ignite},
    {"barricade_up", 1, barricade_up},
    {"barricade_break", 1, barricade_break},
    {"time_rift", 1, time_rift},
    {"holy_strike", 2, holy_strike},
    {"gold_rush", 1, gold_rush},
    {"war_horn", 1, war_horn},
}};

// -1.4 dBFS leaves room for the codec's overshoot on sharp transients.
constexpr float sfx_peak = 0.85f;

}  // namespace

std::span<const SfxRecipe> sfx_recipes() { return table; }

Mono render_sfx(const SfxRecipe& recipe, int variant) {
  // The name and variant alone fix the seed, so renaming an effect changes its sound as well as
  // its path.
  Rng rng(seed_of(recipe.name, variant));
  Mono out = recipe.make(rng, variant);
  trim_tail(out, 0.002f);
  fade_in(out, 0.0005f);
  // Levelling comes last because the fade can lower the peak.
  normalize(out, sfx_peak);
  return out;
}

std::string sfx_path(std::string_view name, int variant) {
  return "audio/sfx/" + std::string(name) + "_" + std::to_string(variant) + ".ogg";
}

}  // namespace audiogen
