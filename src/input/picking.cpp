/*
 * Finds what the pointer is over on the battlefield and turns presses into simulation commands or
 * selections. update_hover_cell intersects the cursor's ray with the play plane and stores point,
 * cell and affordability in HoverCell. handle_world_clicks reads that resource instead of casting
 * its own ray, so it has to run after the hover update. Both work with a grid centred on the
 * origin, addressed as column and row.
 */
#include "input/picking.hpp"

#include <cmath>

#include "engine/render/camera.hpp"
#include "towers/tower_view.hpp"

namespace kestrune::input {

using namespace engine::prelude;
using engine::input::MouseButton;
namespace command = kr_sim::sim::command;

// On a 10 by 8 map with cells of size 2, the point (3.5, -1) shifts to (13.5, 7) and lands in
// column 6, row 3. The far edge is exclusive: x = 10 gives column 10, which is outside.
std::optional<GridCell> world_to_cell(const map::MapGrid& map, float x, float z) {
  const float size = map.cell_size;
  const float lx = x + static_cast<float>(map.width) * size * 0.5f;
  const float lz = z + static_cast<float>(map.depth) * size * 0.5f;
  // The negated comparisons also reject NaN, which would pass a plain "less than 0" test. Together
  // with the upper check they keep the casts to an unsigned index in range.
  if (!(lx >= 0.0f) || !(lz >= 0.0f) || !(size > 0.0f)) return std::nullopt;
  const float column = std::floor(lx / size), row = std::floor(lz / size);
  if (column >= static_cast<float>(map.width) || row >= static_cast<float>(map.depth)) return std::nullopt;
  return GridCell{static_cast<std::size_t>(column), static_cast<std::size_t>(row)};
}

// Inverse of world_to_cell: on that 10 by 8 map, cell (6, 3) gives x = 3 and z = -1. The cell is
// not range-checked.
glm::vec3 cell_centre(const map::MapGrid& map, GridCell cell) {
  const float size = map.cell_size;
  return {static_cast<float>(cell.first) * size - static_cast<float>(map.width) * size / 2.0f + size / 2.0f,
          map::path_height,
          static_cast<float>(cell.second) * size - static_cast<float>(map.depth) * size / 2.0f + size / 2.0f};
}

namespace {

// With no card armed this says only whether the cell can be built on. With one armed, the gold in
// HudStats must also cover the cost, equality being enough; a tower the config does not know gives
// false.
bool affordable(const kr_sim::sim::Sim& sim, const state::SelectedBuild& build, const state::HudStats& hud,
                const kr_sim::config::GameConfig& config, GridCell cell) {
  if (!sim.grid.can_build({cell.first, cell.second})) return false;
  if (!build.tower) return true;
  const auto* tower = config.tower(*build.tower);
  return tower && hud.gold >= tower->cost;
}

}  // namespace

void update_hover_cell(std::optional<Res<engine::window::PrimaryWindow>> window,
                       std::optional<Res<engine::input::InputState>> input,
                       Query<const engine::render::Camera3d&, const GlobalTransform&, With<MainCamera>> cameras,
                       std::optional<Res<map::MapGrid>> map, Res<kr_sim::sim::Sim> sim,
                       Res<state::SelectedBuild> build, Res<state::HudStats> hud, Res<state::LoadedConfig> config,
                       Res<ui::theme::PointerOverUi> pointer, Res<State<state::GameState>> state,
                       ResMut<state::HoverCell> hover) {
  auto camera = cameras.single();
  if (!window || !camera || !input) return;
  const auto& w = **window;
  const auto& cursor = (*input)->cursor_position;
  const glm::vec2 physical(w.physical_size);
  const bool outside = !cursor || cursor->x < 0.0f || cursor->y < 0.0f || cursor->x >= physical.x ||
                       cursor->y >= physical.y;
  // These cases clear the hover, so no ring or click acts on an old cell. The other early returns
  // leave the stored value as it was.
  if (outside || pointer->value || state->get() != state::GameState::Gameplay || !map) {
    hover.set_if_neq(state::HoverCell{});
    return;
  }
  const float factor = w.scale_factor > 0.0f ? w.scale_factor : 1.0f;
  const auto& [camera3d, global] = *camera;
  engine::render::Camera view;
  view.world = global.matrix;
  view.projection = camera3d.projection;
  // Size and cursor are physical pixels and must be divided by the same factor: at factor 2, a
  // cursor at (1280, 720) in a 2560 by 1440 window becomes (640, 360) in 1280 by 720.
  const auto ray = engine::render::viewport_to_ray(view, physical / factor, *cursor / factor);
  // A ray almost parallel to the plane would divide by nearly zero, and a negative t would be a
  // hit behind the origin. With the plane 20 below the origin and direction.y at -0.8, t is 25.
  if (!(std::abs(ray.direction.y) >= 1e-6f)) return;
  const float t = (map::path_height - ray.origin.y) / ray.direction.y;
  if (!(t >= 0.0f)) return;

  state::HoverCell next;
  next.point = ray.origin + t * ray.direction;
  // The point is kept even when it lies off the grid and the cell is empty; casting an ability
  // needs the point alone.
  next.cell = world_to_cell(**map, next.point->x, next.point->z);
  next.affordable = next.cell && affordable(*sim, *build, *hud, **config, *next.cell);
  hover.set_if_neq(next);
}

void handle_world_clicks(std::optional<Res<engine::input::InputState>> input, Res<state::HoverCell> hover,
                         Res<ui::theme::PointerOverUi> pointer, Res<State<state::GameState>> state,
                         Res<state::LoadedConfig> config, ResMut<ui::AbilityTargeting> targeting,
                         ResMut<state::SelectedBuild> build, ResMut<state::SelectedEntity> selected,
                         ResMut<kr_sim::sim::Sim> sim, ResMut<sim_bridge::SimEntities> entities,
                         MessageWriter<audio::PlaySfx> sfx, std::optional<Res<map::MapGrid>> map,
                         Commands commands, std::optional<Res<visuals::cinematics::Cinematics>> cinematics) {
  if (!input || (cinematics && (*cinematics)->input_taken)) return;
  const auto& buttons = (*input)->mouse_buttons;
  // Disarming comes before the panel and state checks, so a right press works over a panel and
  // outside Gameplay as well.
  if (buttons.just_pressed(MouseButton::Right)) {
    if (targeting.get().armed) targeting->armed = false;
    if (build.get().tower) build->tower.reset();
  }
  if (!buttons.just_pressed(MouseButton::Left) || pointer->value || state->get() != state::GameState::Gameplay)
    return;

  // An armed ability takes the press before towers and cards are considered. Without a point under
  // the cursor it stays armed for another try.
  if (targeting.get().armed) {
    if (!hover->point) return;
    sim->apply(command::CastAbility{targeting.get().ability, {hover->point->x, hover->point->z}});
    targeting->armed = false;
    return;
  }
  if (!hover->cell) return;
  const kr_sim::grid::Cell cell{hover->cell->first, hover->cell->second};
  if (const auto* tower = sim.get().tower_at(cell)) {
    const auto& views = entities.get().towers;
    // Selecting needs the tower's view entity, which is looked up by simulation id, and it also
    // drops the armed card.
    if (const auto it = views.find(tower->id); it != views.end()) {
      selected->entity = it->second;
      build->tower.reset();
      return;
    }
  }
  if (!build.get().tower) {
    if (selected.get().entity) selected->entity.reset();
    return;
  }
  const auto type = (*config)->tower_index(*build.get().tower);
  if (!type) return;
  // The simulation decides here, not the hover's affordable flag. If it returns no id, the card
  // stays armed and no sound is played.
  const auto placed = sim->apply(command::PlaceTower{*type, cell});
  const auto* tower = placed.id() ? sim.get().tower(*placed.id()) : nullptr;
  if (!tower || !map) return;
  const Entity view = towers::spawn_tower_view(commands, *tower, **config, **map);
  // This entry is what lets a later click on the cell find the view and select it.
  entities->towers[tower->id] = view;
  sfx.write({audio::Sfx::build});
  build->tower.reset();
  selected->entity = view;
}

}  // namespace kestrune::input
