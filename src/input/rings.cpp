/*
 * Shows selection, ability aim and build preview as sprites pushed anew each frame.
 * draw_selection_rings collects the resources into a RingInput and looks up the selected tower's
 * view; push_rings then decides what is drawn from that input alone. The selected tower's ring can
 * appear beside either of the others, but an aimed ability replaces the build preview. Colours and
 * pulse are worked out on every call, so nothing is remembered between frames here.
 */
#include "input/rings.hpp"

#include <cmath>

#include "config/hex_color.hpp"

namespace kestrune::input {

using namespace engine::prelude;

// The colour-blind setting swaps the green and red pair for blue and orange, so allowed and
// refused do not differ by red against green.
glm::vec3 can_color(bool color_blind) { return color_blind ? glm::vec3(0.35f, 0.7f, 1.0f) : glm::vec3(0.35f, 1.0f, 0.55f); }

glm::vec3 cannot_color(bool color_blind) {
  return color_blind ? glm::vec3(1.0f, 0.5f, 0.0f) : glm::vec3(1.0f, 0.18f, 0.12f);
}

void push_ring_sprite(visuals::vfx::Vfx& vfx, glm::vec3 position, float radius, glm::vec3 color, float t) {
  // The sprite is sized by its full width, so a radius of 4 needs a size of 8.
  vfx.push_sprite(position, ring_cell, 2.0f * radius, glm::vec4(0.81f * color, 0.4275f), 0.05f * t);
}

namespace {

struct AbilityLook {
  float radius = 1.0f;
  glm::vec3 color{0.0f};
};

// Starts from an orange look of radius 1, which is also the answer for an index outside the
// config. The effect then sets the radius, and a configured colour replaces the orange.
AbilityLook ability_look(const kr_sim::config::GameConfig& config, std::size_t index) {
  using E = kr_sim::config::AbilityEffect;
  const engine::render::Color orange = engine::render::Color::srgb(1.0f, 0.45f, 0.15f);
  AbilityLook look{1.0f, {orange.r, orange.g, orange.b}};
  if (index >= config.abilities.size()) return look;
  const auto& ability = config.abilities[index];
  if (const auto* m = std::get_if<E::Meteor>(&ability.effect.value)) look.radius = m->radius;
  if (const auto* r = std::get_if<E::TimeRift>(&ability.effect.value)) look.radius = r->radius;
  // A barricade gets a fixed radius here; the two effects above bring their own.
  if (std::holds_alternative<E::Barricade>(ability.effect.value)) look.radius = 0.7f;
  if (ability.color_hex) {
    const auto c = config::parse_hex_color(*ability.color_hex);  // stored linear
    look.color = {c.r, c.g, c.b};
  }
  return look;
}

// Expects in.hover.cell to be set, since it is dereferenced unchecked; push_rings makes sure of
// that. The parameter m is the pulse factor, from 0.64 to 1.
void push_build_preview(visuals::vfx::Vfx& vfx, const RingInput& in, float range, float m) {
  const auto [hc, hr] = *in.hover.cell;
  const float size = in.map.cell_size;
  for (int dr = -5; dr <= 5; ++dr) {
    for (int dc = -5; dc <= 5; ++dc) {
      if (dc == 0 && dr == 0) continue;
      // Signed arithmetic lets neighbours left of column 0 or above row 0 be seen as negative and
      // skipped; as unsigned values they would wrap to huge indices.
      const long c = static_cast<long>(hc) + dc, r = static_cast<long>(hr) + dr;
      if (c < 0 || r < 0) continue;
      const float d = std::sqrt(static_cast<float>(dc * dc + dr * dr));
      // Trims the square block to a disc: offset (4, 2) at about 4.47 stays, (4, 3) at 5 goes. It
      // also keeps the base of the power below from turning negative, which would give NaN.
      if (d > 4.5f) continue;
      const GridCell cell{static_cast<std::size_t>(c), static_cast<std::size_t>(r)};
      if (cell.first >= in.map.width || cell.second >= in.map.depth) continue;
      if (!in.sim.grid.can_build({cell.first, cell.second})) continue;
      // Fades with distance from the hovered cell: about 0.39 for a direct neighbour and about
      // 0.025 four cells away.
      const float alpha = 0.55f * std::pow(1.0f - d / 4.5f, 1.4f);
      // At 0.96 of the cell size, neighbouring squares keep a thin gap and read as separate cells.
      vfx.push_sprite(cell_centre(in.map, cell), square_cell, 0.96f * size, glm::vec4(0.9f, 0.837f, 0.72f, alpha), 0);
    }
  }
  const glm::vec3 centre = cell_centre(in.map, *in.hover.cell);
  // The flag was computed by update_hover_cell, so the colours follow the same rule as the hover:
  // a buildable cell and enough gold.
  if (in.hover.affordable) {
    const glm::vec3 can = can_color(in.color_blind);
    vfx.push_sprite(centre, square_cell, size, glm::vec4(3.0f * m * can, 1.0f), 0);
    vfx.push_sprite(centre, dot_cell, 1.5f * size, glm::vec4(0.8f * can, 0.35f * m), 0);
    vfx.push_sprite(centre, ring_cell, 2.0f * range, glm::vec4(1.8f * can, 0.95f), 0.05f * in.t);
    return;
  }
  const glm::vec3 cannot = cannot_color(in.color_blind);
  vfx.push_sprite(centre, square_cell, size, glm::vec4(2.6f * m * cannot, 1.0f), 0);
  vfx.push_sprite(centre, cross_cell, 0.62f * size, glm::vec4(2.4f * cannot, 0.95f), 0);
  // Only gold is missing: show what the tower would reach.
  if (in.sim.grid.can_build({in.hover.cell->first, in.hover.cell->second}))
    push_ring_sprite(vfx, centre, range, cannot, in.t);
}

}  // namespace

void push_rings(visuals::vfx::Vfx& vfx, const RingInput& in) {
  const float t = in.t;
  // Pulses between 0.64 and 1.0, with one cycle about every 1.57 seconds.
  const float m = 0.82f + 0.18f * std::sin(4.0f * t);
  if (in.selected_at) {
    const glm::vec3 p(in.selected_at->x, map::path_height, in.selected_at->z);
    if (in.selected) {
      // The simulation's range is ahead of the view's after an upgrade.
      const auto* tower = in.sim.tower(in.selected->sim_id);
      // If the simulation has no tower with that id, the range stored in the view is used instead.
      const float range = tower ? tower->range : in.selected->range;
      vfx.push_sprite(p, ring_cell, 2.0f * range, glm::vec4(1.8f, 1.368f, 0.576f, 0.95f), 0.05f * t);
      vfx.push_sprite(p, square_cell, 1.02f * in.map.cell_size, glm::vec4(2.0f * m * glm::vec3(1.0f, 0.76f, 0.32f), 0.9f),
                      0);
    }
  }
  // Abilities come before the build card, the same precedence handle_world_clicks gives a press.
  // An armed ability without a point falls through to the build preview.
  if (in.targeting.armed && in.hover.point) {
    const AbilityLook look = ability_look(*in.sim.config, in.targeting.ability);
    const glm::vec3 p(in.hover.point->x, map::path_height, in.hover.point->z);
    vfx.push_sprite(p, ring_cell, 2.0f * look.radius, glm::vec4(2.16f * m * look.color, 1.14f * m), 0.15f * t);
    vfx.push_sprite(p, dot_cell, 1.6f * look.radius, glm::vec4(0.5f * look.color, 0.35f * m), 0);
    return;
  }
  if (!in.build.tower || !in.hover.cell) return;
  const auto* tower = in.sim.config->tower(*in.build.tower);
  // A tower name the config does not know draws no preview.
  if (tower) push_build_preview(vfx, in, tower->range, m);
}

void draw_selection_rings(Res<engine::time::RealTime> time, Res<State<state::GameState>> state,
                          Res<state::SelectedEntity> selected, Res<state::SelectedBuild> build,
                          Res<save::GameSettings> settings, Res<state::HoverCell> hover,
                          Res<ui::AbilityTargeting> targeting, std::optional<Res<map::MapGrid>> map,
                          Res<kr_sim::sim::Sim> sim, Query<const towers::Tower&, const GlobalTransform&> views,
                          ResMut<visuals::vfx::Vfx> vfx) {
  if (state->get() != state::GameState::Gameplay || !map) return;
  // The fields are filled by position, so a change to their order in RingInput must be matched
  // here. The two empty ones, the selected place and tower, are set below only if the view is
  // found.
  RingInput in{time->elapsed_secs(), *build, *hover, *targeting, **map, *sim, settings->color_blind, {}, {}};
  if (const auto& entity = selected->entity) {
    // A selected entity that no longer matches the query leaves both fields empty, and push_rings
    // then draws no selection ring.
    if (auto view = views.get(*entity)) {
      const auto& [tower, place] = *view;
      in.selected_at = place.translation();
      in.selected = &tower;
    }
  }
  push_rings(*vfx, in);
}

}  // namespace kestrune::input
