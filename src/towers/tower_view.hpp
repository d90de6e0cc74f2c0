#pragma once
// Tower views: one entity per simulation tower, created by whoever sees the tower first and
// removed once the tower has been sold.
#include "audio/sfx.hpp"
#include "map/map_grid.hpp"
#include "sim_bridge/frame_events.hpp"
#include "state/resources.hpp"
#include "towers/tower.hpp"

#include "engine/prelude.hpp"
#include "kr_sim/sim/sim.hpp"

#include <glm/vec2.hpp>

namespace kestrune::towers {

// The world (x, z) of a cell's centre on the battlefield centred on the origin.
glm::vec2 cell_centre(kr_sim::grid::Cell cell, const map::MapGrid& grid);

// Reserves the view entity of `tower` and queues its components (transform at the cell centre at
// height 0.5, visibility, a model level of 0, Tower); the caller records it in SimEntities.
engine::ecs::Entity spawn_tower_view(engine::ecs::Commands& commands, const kr_sim::sim::SimTower& tower,
                                     const kr_sim::config::GameConfig& config, const map::MapGrid& grid);

// Per frame: a view and a build sound for every simulation tower without one; the views and
// turret tops of sold towers despawned, silently.
void spawn_missing_tower_views(engine::prelude::Commands commands, engine::prelude::Res<kr_sim::sim::Sim> sim,
                               engine::prelude::Res<state::LoadedConfig> config,
                               engine::prelude::Res<map::MapGrid> grid,
                               engine::prelude::ResMut<sim_bridge::SimEntities> entities,
                               engine::prelude::Query<engine::prelude::Entity, const TurretTop&> turrets,
                               engine::prelude::MessageWriter<audio::PlaySfx> sounds);

// Every Tower from its simulation tower, under the run's ranks and refund ratio; a tower no
// longer in the simulation keeps its last values. The first step of the turret aim.
void refresh_towers(engine::prelude::Query<engine::prelude::Entity, Tower&>& views, const kr_sim::sim::Sim& sim);

}  // namespace kestrune::towers
