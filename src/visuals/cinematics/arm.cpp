/*
 * Raises both flags whenever the terrain changes; they stay up until the staging or the intro
 * clears them.
 */
#include "visuals/cinematics/arm.hpp"

namespace kestrune::visuals::cinematics {

void arm_cinematics(std::optional<engine::ecs::Res<terrain::TerrainShape>> shape,
                    engine::ecs::ResMut<Cinematics> cinematics) {
  if (!shape || !shape->is_changed()) return;
  cinematics->stage_pending = true;
  cinematics->intro_pending = true;
}

}  // namespace kestrune::visuals::cinematics
