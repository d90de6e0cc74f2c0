#pragma once
// Effects of projectiles and ground pools, by tower model variant (0 to 23). The beam and
// support variants 18 to 23 fire nothing that flies, so these draw nothing for them.
#include "visuals/vfx/mod/vfx.hpp"

#include <glm/vec3.hpp>

#include <cstdint>

namespace kestrune::visuals::vfx {

// Muzzle flash and smoke at launch; `direction` is the unit launch direction.
void projectile_launch(Vfx& vfx, std::uint8_t variant, glm::vec3 position, glm::vec3 direction);
// The glowing head every frame, and puffs paced by the projectile's own `timer`.
void projectile_flight(Vfx& vfx, std::uint8_t variant, glm::vec3 position, glm::vec3 velocity, float dt,
                       float& timer);
// The hit; ground marks are left only when the target was not `airborne`.
void projectile_impact(Vfx& vfx, std::uint8_t variant, glm::vec3 position, float splash, bool airborne);
// A heavy stone landing (catapult variants 3 to 5, eruptions under towers).
void stone_impact_burst(Vfx& vfx, std::uint8_t variant, glm::vec3 position, float scale);
// The stain and glow of a new ground pool; both lie for the pool's whole `duration`.
void pool_splash(Vfx& vfx, std::uint8_t variant, glm::vec3 position, float radius, float duration);
// Bubbles and fumes of a pool, about ten bubbles a second per unit of radius.
void pool_bubbles(Vfx& vfx, glm::vec3 position, float radius, float dt);

}  // namespace kestrune::visuals::vfx
