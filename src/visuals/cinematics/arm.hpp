#pragma once
// Notices a finished world build: the terrain description is replaced by each one.
#include "visuals/cinematics/cinematics.hpp"
#include "visuals/terrain/shape.hpp"

#include "engine/ecs/system_param.hpp"

#include <optional>

namespace kestrune::visuals::cinematics {

// Sets both pending flags in the frame after TerrainShape was inserted or replaced.
void arm_cinematics(std::optional<engine::ecs::Res<terrain::TerrainShape>> shape,
                    engine::ecs::ResMut<Cinematics> cinematics);

}  // namespace kestrune::visuals::cinematics
