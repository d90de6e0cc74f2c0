#pragma once
// Moving and ageing the particle pools.
#include "visuals/vfx/mod/particle.hpp"

#include <vector>

namespace kestrune::visuals::vfx {

// Advances every particle by `dt` and removes the expired ones, keeping the rest in order.
void integrate_particles(std::vector<VfxParticle>& pool, float dt);

}  // namespace kestrune::visuals::vfx
