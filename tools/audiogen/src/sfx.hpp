#pragma once

#include <span>
#include <string>
#include <string_view>

#include "rng.hpp"
#include "signal.hpp"

namespace audiogen {

// One sound effect of the game's table: its file stem, how many variant files it has, and
// the recipe that renders variant n (1-based) from a generator seeded for that variant.
struct SfxRecipe {
  std::string_view name;
  int variants;
  Mono (*make)(Rng& rng, int variant);
};

// Every effect, in the game's id order.
std::span<const SfxRecipe> sfx_recipes();

// Renders one variant: recipe, then a clean end and a fixed peak level below full scale.
Mono render_sfx(const SfxRecipe& recipe, int variant);

// "audio/sfx/{name}_{n}.ogg", relative to the asset folder.
std::string sfx_path(std::string_view name, int variant);

namespace recipes {
// Shots (sfx_weapons.cpp).
Mono arrow(Rng& rng, int variant);
Mono catapult(Rng& rng, int variant);
Mono frost_cast(Rng& rng, int variant);
Mono arcane_cast(Rng& rng, int variant);
Mono ballista(Rng& rng, int variant);
Mono mortar(Rng& rng, int variant);
Mono beam_ignite(Rng& rng, int variant);
// Hits, deaths and tower disables (sfx_impacts.cpp).
Mono arrow_hit(Rng& rng, int variant);
Mono stone_impact(Rng& rng, int variant);
Mono ice_hit(Rng& rng, int variant);
Mono magic_hit(Rng& rng, int variant);
Mono vial_shatter(Rng& rng, int variant);
Mono blast(Rng& rng, int variant);
Mono enemy_death(Rng& rng, int variant);
Mono tower_frozen(Rng& rng, int variant);
Mono tower_bind(Rng& rng, int variant);
Mono tower_smash(Rng& rng, int variant);
// Abilities and enemy traits (sfx_abilities.cpp).
Mono meteor_fall(Rng& rng, int variant);
Mono meteor_impact(Rng& rng, int variant);
Mono blizzard(Rng& rng, int variant);
Mono barricade_up(Rng& rng, int variant);
Mono barricade_break(Rng& rng, int variant);
Mono time_rift(Rng& rng, int variant);
Mono holy_strike(Rng& rng, int variant);
Mono gold_rush(Rng& rng, int variant);
Mono war_horn(Rng& rng, int variant);
Mono rage(Rng& rng, int variant);
Mono boss_phase(Rng& rng, int variant);
Mono shield_pulse(Rng& rng, int variant);
// Interface, economy, waves and stingers (sfx_interface.cpp).
Mono leak(Rng& rng, int variant);
Mono wave_horn(Rng& rng, int variant);
Mono build(Rng& rng, int variant);
Mono upgrade(Rng& rng, int variant);
Mono sell(Rng& rng, int variant);
Mono ui_click(Rng& rng, int variant);
Mono victory(Rng& rng, int variant);
Mono defeat(Rng& rng, int variant);
}  // namespace recipes

}  // namespace audiogen
