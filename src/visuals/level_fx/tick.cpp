/*
 * Turns the level's modifiers into particles and flood tiles, frame by frame. The tick first emits
 * the steady glows, then answers the frame's simulation events, then moves the flood tiles, and
 * leaves the weather for last because it needs a camera. LevelFxState carries the prepared spots
 * and the map from each flooded cell to its tile entity. A tile leaves that map as soon as its
 * cell goes dry, but its entity lives on until it has sunk to level 0.
 */
#include "visuals/level_fx/tick.hpp"

#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

#include "engine/app/schedules.hpp"
#include "engine/render/components.hpp"
#include "visuals/environment/sky_liquid.hpp"
#include "visuals/level_fx/setup.hpp"
#include "visuals/vfx/mod/build_meshes.hpp"
#include "visuals/vfx/presets/level.hpp"
#include "visuals/vfx/presets/patterns.hpp"

namespace kestrune::visuals::level_fx {

using namespace engine::prelude;
namespace kind = kr_sim::config::modifier_kind;
namespace event = kr_sim::sim::event;
using kr_sim::grid::Cell;

namespace {

constexpr vfx::ColorRamp splash_ramp{{1.12f, 1.33f, 1.4f, 0.0f}, {0.84f, 1.08f, 1.2f, 0.7f}, {0.6f, 0.85f, 1.0f, 0.0f}, 0.2f};

// Points into the level's own modifier list, so the result holds only while that list is
// unchanged. With several floods only the first counts; with none the result is null.
const kind::Flood* first_flood(const kr_sim::config::LevelConfig& level) {
  for (const auto& modifier : level.modifiers)
    if (const auto* flood = std::get_if<kind::Flood>(&modifier.kind.value)) return flood;
  return nullptr;
}

// Needs flood_assets to be set and the cell to be absent from flood_tiles: emplace keeps an
// existing entry, which would leave the new tile untracked.
void spawn_flood_tile(Commands& commands, LevelFxState& state, const map::MapGrid& grid, Cell cell) {
  const auto& [mesh, material] = *state.flood_assets;
  const glm::vec3 centre = cell_centre(grid, cell.x, cell.z, flood_tile_height(0.0f));
  const Entity tile = commands
                          .spawn(engine::render::Mesh3d{mesh}, engine::render::MeshMaterial3d{material},
                                 Transform::from_translation(centre), Visibility::inherited,
                                 engine::render::NotShadowCaster{}, FloodTile{}, environment::LiquidSurface{{0.012f, 0.007f}},
                                 map::MapTile{})
                          .id();
  state.flood_tiles.emplace(cell, tile);
}

// The tiles of the cells flooded at `reached`: dry ones drain, new ones rise with a splash.
void reach_flood_level(Commands& commands, LevelFxState& state, const map::MapGrid& grid,
                       const kr_sim::config::LevelConfig& level, std::size_t reached, vfx::Vfx& vfx,
                       FloodTiles& tiles) {
  // Without a flood the wet set is empty, so every tracked tile drains.
  const kind::Flood* flood = first_flood(level);
  const kr_sim::grid::CellSet wet = flood ? flooded_cells(*flood, reached) : kr_sim::grid::CellSet{};
  // Gathered first, because erasing from flood_tiles inside the loop over it would invalidate the
  // iteration.
  std::vector<Cell> dry;
  for (const auto& [cell, tile] : state.flood_tiles)
    if (!wet.contains(cell)) dry.push_back(cell);
  for (const Cell cell : dry) {
    const Entity tile = state.flood_tiles.at(cell);
    // Once erased, the cell counts as dry: if it floods again while the old tile still sinks, it
    // gets a second tile that rises from 0.
    state.flood_tiles.erase(cell);
    if (auto found = tiles.get(tile)) std::get<1>(*found)->draining = true;
  }
  for (const Cell cell : wet) {
    if (state.flood_tiles.contains(cell)) continue;
    spawn_flood_tile(commands, state, grid, cell);
    // 0.37 is the height of a full tile, so the splash sits where the water will end up, not at
    // the 0.07 where the tile starts.
    const glm::vec3 splash = cell_centre(grid, cell.x, cell.z, 0.37f);
    vfx.emit_burst(flood_ripple(), splash, vfx::up_axis);
    vfx.emit_burst(flood_droplets(), splash, vfx::up_axis);
  }
}

void react_to_events(Commands& commands, LevelFxState& state, const map::MapGrid& grid,
                     const kr_sim::sim::Sim& sim, const sim_bridge::FrameEvents& frame, vfx::Vfx& vfx,
                     FloodTiles& tiles) {
  for (const kr_sim::sim::SimEvent& e : frame.events) {
    if (const auto spawned = e.get<event::EnemySpawned>()) {
      const kr_sim::sim::SimEnemy* enemy = sim.enemy(spawned->enemy);
      // Enemies that walk in at a path's start never come out of a grave.
      if (!enemy || enemy->distance < 0.5f) continue;
      // The enemy's distance is read now, not at its spawn, so it need not equal the grave's. A
      // grave at 12.0 matches an enemy at 12.9 on the same path, but not one at 13.0.
      const auto grave = std::find_if(state.graves.begin(), state.graves.end(), [&](const GraveSpot& g) {
        return g.path == enemy->path && std::abs(g.distance - enemy->distance) < 1.0f;
      });
      if (grave != state.graves.end()) vfx::grave_rise(vfx, grave->position);
    } else if (const auto eruption = e.get<event::EruptionStarted>()) {
      vfx::eruption_burst(vfx, cell_centre(grid, eruption->cell.x, eruption->cell.z, 0.3f));
    } else if (const auto flood = e.get<event::FloodLevelReached>()) {
      // spawn_flood_tile dereferences flood_assets, so the level change is ignored without them.
      if (state.flood_assets) reach_flood_level(commands, state, grid, sim.level(), flood->level, vfx, tiles);
    }
  }
}

void move_flood_tiles(Commands& commands, FloodTiles& tiles, float dt) {
  tiles.for_each([&](Entity entity, Mut<FloodTile> tile, Mut<Transform> transform) {
    // At 0.6 per second a full rise or drain takes about 1.67 seconds.
    const float step = tile.get().draining ? -flood_rate * dt : flood_rate * dt;
    tile->level = std::clamp(tile.get().level + step, 0.0f, 1.0f);
    transform->translation.y = flood_tile_height(tile.get().level);
    // The clamp makes a drained tile land on exactly 0. Testing draining as well spares a new tile
    // that is still at 0.
    if (tile.get().draining && tile.get().level <= 0.0f) commands.entity(entity).despawn();
  });
}

// The first active TowerRange modifier picks storm or haze and ends the search, so several never
// stack their weather. The theme's ambience runs either way.
void weather(const LevelFxState& state, const kr_sim::sim::Sim& sim, glm::vec3 centre, vfx::Vfx& vfx, float dt) {
  for (const auto& modifier : sim.level().modifiers) {
    if (!std::holds_alternative<kind::TowerRange>(modifier.kind.value) || !sim.modifier_active(modifier)) continue;
    if (state.theme == "storm")
      vfx::storm_weather(vfx, centre, dt);
    else
      vfx::haze_weather(vfx, centre, {5.5f, 0.2f, 1.8f}, dt);
    break;
  }
  vfx::theme_ambient(vfx, state.theme, centre, dt);
}

}  // namespace

float flood_tile_height(float level) {
  // Smoothstep, flat at both ends for a level in 0 to 1: 0.25 eases to about 0.156, giving a
  // height of about 0.117, and 0.5 gives 0.22.
  const float eased = level * level * (3.0f - 2.0f * level);
  return 0.37f - 0.3f * (1.0f - eased);
}

vfx::EmitterSpec flood_ripple() {
  vfx::EmitterSpec s;
  s.ramp = splash_ramp;
  s.count = 1;
  s.lifetime = {0.6f, 0.9f};
  s.size = {0.4f, 0.6f};
  s.end_size = 3.0f;
  s.shape = vfx::EmitShape::Sphere;
  s.cell = 3;
  s.kind = vfx::ParticleKind::Ground;
  return s;
}

vfx::EmitterSpec flood_droplets() {
  vfx::EmitterSpec s;
  s.ramp = splash_ramp;
  s.count = 8;
  s.lifetime = {0.4f, 0.7f};
  s.size = {0.05f, 0.09f};
  s.speed = {1.0f, 2.5f};
  s.acceleration = {0.0f, -8.0f, 0.0f};
  s.shape = vfx::EmitShape::Hemisphere;
  s.cell = 13;
  s.kind = vfx::ParticleKind::Billboard;
  return s;
}

kr_sim::grid::CellSet flooded_cells(const kind::Flood& flood, std::size_t reached) {
  kr_sim::grid::CellSet cells;
  // Guards the size() - 1 below, which would wrap around on an empty list. With three levels, a
  // `reached` of 5 uses index 2.
  if (flood.levels.empty()) return cells;
  for (const auto& cell : flood.levels[std::min(reached, flood.levels.size() - 1)]) cells.insert({cell.col, cell.row});
  return cells;
}

void level_fx_tick(Commands commands, Res<Time> time, Res<sim_bridge::FrameEvents> frame, Res<kr_sim::sim::Sim> sim,
                   Res<map::MapGrid> grid, Query<const input::MainCamera&> cameras,
                   std::optional<ResMut<LevelFxState>> fx, ResMut<vfx::Vfx> effects, FloodTiles tiles) {
  if (!fx) return;
  LevelFxState& state = **fx;
  vfx::Vfx& v = *effects;
  const float dt = time->delta_secs(), t = time->elapsed_secs();
  const kr_sim::config::LevelConfig& level = sim->level();

  const bool shrines_active = std::any_of(level.modifiers.begin(), level.modifiers.end(), [&](const auto& m) {
    return std::holds_alternative<kind::Shrines>(m.kind.value) && sim->modifier_active(m);
  });
  for (const ShrineSpot& shrine : state.shrines) {
    const bool occupied = std::any_of(sim->towers.begin(), sim->towers.end(),
                                      [&](const kr_sim::sim::SimTower& tower) { return tower.cell == shrine.cell; });
    vfx::shrine_glow(v, shrine.position, 1.35f * state.cell_size, state.color, t, shrines_active && occupied, dt);
  }
  for (const TerrainCellSpot& spot : state.terrain_cells)
    vfx::terrain_cell_fx(v, {spot.position.x, 0.21f, spot.position.z}, spot.slowing, dt);
  for (const GraveSpot& grave : state.graves) vfx::grave_glow(v, grave.position, t, dt);

  // Runs before move_flood_tiles, so a tile marked as draining starts to sink in the same frame.
  react_to_events(commands, state, *grid, *sim, *frame, v, tiles);
  move_flood_tiles(commands, tiles, dt);
  for (const kr_sim::sim::EruptionSite& site : sim->eruptions)
    vfx::eruption_glow(v, cell_centre(*grid, site.cell.x, site.cell.z, 0.3f), 0.95f * state.cell_size, site.remaining,
                       t, dt);

  auto camera = cameras.begin();
  // Only the weather depends on the camera, so this return has to stay below the glows, events and
  // flood.
  if (camera == cameras.end()) return;
  weather(state, *sim, (*camera).focus, v, dt);
}

void register_level_fx(App& app) {
  // Running before build_vfx_meshes lets particles emitted here reach the meshes built in the same
  // frame.
  app.add_systems(Update, system(level_fx_tick, "level_fx_tick")
                              .after(sim_bridge::SimVisualsSet{})
                              .before(vfx::build_vfx_meshes));
}

}  // namespace kestrune::visuals::level_fx
