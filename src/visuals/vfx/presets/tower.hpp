#pragma once
// Effects of tower views: build dust, the upgrade burst, glowing charge parts, the beams of beam
// towers and the pulsing links of support towers. Variants are the tower model variants.
#include "visuals/vfx/mod/vfx.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>

namespace kestrune::visuals::vfx {

// Core and glow colours of beams and links, by variant.
struct BeamColors {
  glm::vec4 core;
  glm::vec4 glow;
};
BeamColors beam_colors(std::uint8_t variant);

void tower_build_dust(Vfx& vfx, glm::vec3 position);
// `height`: of the model's top above `position`.
void tower_upgrade_burst(Vfx& vfx, glm::vec3 position, float height);
// Every frame for a charge part of the frost and arcane towers (6 to 11) and the beam and support
// towers (18 to 23); others draw nothing.
// `size`: the part's largest scale factor; `charge`: the weapon's charge level.
void weapon_charge_glow(Vfx& vfx, std::uint8_t variant, glm::vec3 position, float size, float charge);
// Every frame while a beam tower has a target; `ramp` thickens it from 1 up to 4.
void tower_beam(Vfx& vfx, std::uint8_t variant, glm::vec3 from, glm::vec3 to, float ramp, float t, float dt);
// Every frame for each tower a support tower serves; `phase` keeps towers out of step.
void tower_link_beam(Vfx& vfx, std::uint8_t variant, glm::vec3 from, glm::vec3 to, float t, float phase);

}  // namespace kestrune::visuals::vfx
