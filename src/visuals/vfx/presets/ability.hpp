#pragma once
// Effects of the player's abilities and of the end-of-run finale.
#include "visuals/vfx/mod/vfx.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <span>

namespace kestrune::visuals::vfx {

// A bolt from the sky onto `p`.
void holy_strike_bolt(Vfx& vfx, glm::vec3 p);
// The marked ground of an incoming meteor; the rune and shadow outlast the `delay` to impact.
void meteor_warning(Vfx& vfx, glm::vec3 p, float radius, float delay);
// Every frame while a meteor falls; `timer` is the caller's per-meteor puff timer.
void meteor_trail(Vfx& vfx, glm::vec3 p, glm::vec3 velocity, float dt, float& timer);
void meteor_impact_burst(Vfx& vfx, glm::vec3 p, float radius);
void chain_bolt_spark(Vfx& vfx, glm::vec3 p);
// `base`: the tower's base point; `q`: a point on the tower.
void war_horn_burst(Vfx& vfx, glm::vec3 base, glm::vec3 q);
void war_horn_glow(Vfx& vfx, glm::vec3 p, float dt);
// One complete burst per point, in list order.
void gold_rush_burst(Vfx& vfx, std::span<const glm::vec3> points);
void gold_rush_coins(Vfx& vfx, glm::vec3 p);
// Every frame over each living enemy; `phase` keeps enemies out of step.
void gold_rush_glint(Vfx& vfx, glm::vec3 p, float t, float phase, float dt);
// Everything but the flash lives for the rift's `duration`.
void time_rift_field(Vfx& vfx, glm::vec3 p, float radius, float duration);
void barricade_raise(Vfx& vfx, glm::vec3 p);
void barricade_chips(Vfx& vfx, glm::vec3 p);
void barricade_break_burst(Vfx& vfx, glm::vec3 p);
void finale_keep_smoke(Vfx& vfx, glm::vec3 p);
// `color_index` picks one of four firework colours, modulo 4.
void finale_firework(Vfx& vfx, glm::vec3 p, std::uint32_t color_index);

}  // namespace kestrune::visuals::vfx
