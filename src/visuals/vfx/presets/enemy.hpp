#pragma once
// Effects of enemies: event bursts, the continuous auras, the stages of a dying enemy and the
// loop over a tower an enemy has disabled. `h` is an enemy's effect height (0.85 x its health-bar
// height); `s` a dying enemy's scale factor.
#include "visuals/vfx/mod/vfx.hpp"

#include <glm/vec3.hpp>

#include <cstdint>

namespace kestrune::visuals::vfx {

// Aura kinds, one per aura key of the enemy configuration.
enum class AuraKind : std::uint8_t {
  Rage = 0,
  Brood = 1,
  Ember = 2,
  Ghost = 3,
  Shaman = 4,
  Dust = 5,
  Frost = 6,
  Void = 7,
  Boss = 8,
  BossFire = 9,
  Runes = 10,
};

// Aura flag bits: one byte each, lowest first.
inline constexpr std::uint32_t aura_enraged = 1u << 0;
inline constexpr std::uint32_t aura_ethereal = 1u << 8;
inline constexpr std::uint32_t aura_burrowed = 1u << 16;
inline constexpr std::uint32_t aura_moving = 1u << 24;

// How a tower was disabled.
enum class DisableStyle : std::uint8_t {
  Frozen = 0,
  VoidBind = 1,
  BossSmash = 2,
  Eruption = 3,
  Embers = 4,
};

void enrage_burst(Vfx& vfx, glm::vec3 p, float h);
// `fiery`: the boss burns (its aura key is "boss_fire"). Shakes the camera.
void boss_phase_burst(Vfx& vfx, glm::vec3 p, float h, bool fiery);
// `p` at shield height; `r` the pulse radius.
void shield_pulse_ring(Vfx& vfx, glm::vec3 p, float r);
void death_blast_burst(Vfx& vfx, glm::vec3 p, float r);
// `from`: the disabling source (styles 1 and 2 draw a ribbon from it); `tower`: 0.9 above the tower.
// Unknown styles draw nothing.
void tower_disable_burst(Vfx& vfx, std::uint8_t style, glm::vec3 from, glm::vec3 tower);
// Every frame; `acc` is the caller's accumulator that paces the emissions. Unknown kinds only
// advance it.
void enemy_aura(Vfx& vfx, std::uint8_t kind, glm::vec3 p, float h, std::uint32_t flags, float dt, float& acc);
void corpse_landing_dust(Vfx& vfx, glm::vec3 p, float s);
void death_dissolve_burst(Vfx& vfx, glm::vec3 p, float s);
// Every frame while a corpse fades: about fourteen wisps a second.
void death_fade_wisps(Vfx& vfx, glm::vec3 p, float s, float dt);
// Every frame for a disabled tower, paced at 0.08 s by the caller's `acc`.
void tower_disabled_loop(Vfx& vfx, std::uint8_t style, glm::vec3 p, float dt, float& acc);

}  // namespace kestrune::visuals::vfx
