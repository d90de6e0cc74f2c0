/*
 * Keeps one view entity for each simulation tower, with SimEntities mapping simulation ids to
 * views. spawn_missing_tower_views compares that map with the simulation in both directions,
 * adding what is absent and removing what was sold; refresh_towers later copies current values
 * into the views that exist.
 */
#include "towers/tower_view.hpp"

#include "visuals/tower_models/visual_level.hpp"

#include <vector>

namespace kestrune::towers {

glm::vec2 cell_centre(kr_sim::grid::Cell cell, const map::MapGrid& grid) {
  const float s = grid.cell_size;
  const auto w = static_cast<float>(grid.width), d = static_cast<float>(grid.depth);
  // On a grid 10 wide with cells of size 2, cell 0 lies at 0 - 10 + 1 = -9 and cell 9 at 18 - 10 +
  // 1 = 9.
  return {static_cast<float>(cell.x) * s - w * s / 2.0f + s / 2.0f,
          static_cast<float>(cell.z) * s - d * s / 2.0f + s / 2.0f};
}

engine::ecs::Entity spawn_tower_view(engine::ecs::Commands& commands, const kr_sim::sim::SimTower& tower,
                                     const kr_sim::config::GameConfig& config, const map::MapGrid& grid) {
  const kr_sim::config::TowerConfig& kind = config.towers.at(tower.tower_type);
  Tower view;
  view.id = kind.id;
  view.name = kind.name;
  view.sim_id = tower.id;
  view.can_target_flying = tower.can_target_flying;
  // Fills the rest; the four fields set above are not touched by this copy or by later refreshes,
  // so they must be set here.
  copy_from_sim(view, tower, config);
  const glm::vec2 at = cell_centre(tower.cell, grid);
  return commands.spawn(engine::transform::Transform::from_xyz(at.x, 0.5f, at.y),
                        engine::transform::Visibility::inherited, visuals::tower_models::TowerVisualLevel{0},
                        std::move(view))
      .id();
}

void spawn_missing_tower_views(engine::prelude::Commands commands, engine::prelude::Res<kr_sim::sim::Sim> sim,
                               engine::prelude::Res<state::LoadedConfig> config,
                               engine::prelude::Res<map::MapGrid> grid,
                               engine::prelude::ResMut<sim_bridge::SimEntities> entities,
                               engine::prelude::Query<engine::prelude::Entity, const TurretTop&> turrets,
                               engine::prelude::MessageWriter<audio::PlaySfx> sounds) {
  auto& views = entities->towers;
  for (const kr_sim::sim::SimTower& tower : sim->towers) {
    if (views.contains(tower.id)) continue;
    // The id is recorded at once although the components are only queued, so the next run does not
    // spawn a second view.
    views.emplace(tower.id, spawn_tower_view(commands, tower, **config, *grid));
    sounds.write({audio::Sfx::build});
  }
  // Ids are collected first, since erasing from the map inside its own loop would invalidate the
  // iterator in use.
  std::vector<std::uint32_t> sold;
  for (const auto& [id, view] : views) {
    if (!sim->tower(id)) sold.push_back(id);
  }
  for (std::uint32_t id : sold) {
    const engine::ecs::Entity view = views.at(id);
    views.erase(id);
    commands.entity(view).despawn_recursive();
    // Turret tops are separate top-level entities, so the recursive despawn of the view does not
    // reach them.
    turrets.for_each([&](engine::ecs::Entity turret, const TurretTop& top) {
      if (top.tower == view) commands.entity(turret).despawn_recursive();
    });
  }
}

void refresh_towers(engine::prelude::Query<engine::prelude::Entity, Tower&>& views, const kr_sim::sim::Sim& sim) {
  views.for_each([&](engine::ecs::Entity, engine::ecs::Mut<Tower> view) {
    if (const kr_sim::sim::SimTower* tower = sim.tower(view->sim_id)) copy_from_sim(*view, *tower, *sim.config);
  });
}

}  // namespace kestrune::towers
