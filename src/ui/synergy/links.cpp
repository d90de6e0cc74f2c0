/*
 * Draws synergy links by pushing beams and additive sprites into the shared Vfx lists, anew each
 * frame. Links run from the giving tower to the receiving one. Fresh synergies leave a LinkFlash
 * that fades over link_flash_life and is drawn whatever else is shown; after that comes either the
 * preview for an armed card or the links of the selected tower, never both.
 */
#include "ui/synergy/links.hpp"

#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "map/map_grid.hpp"
#include "ui/synergy/hint.hpp"
#include "visuals/vfx/mod/rng.hpp"

namespace kestrune::ui::synergy {

using namespace engine::prelude;
using glm::vec3;
using glm::vec4;
using visuals::vfx::make_sprite;
using visuals::vfx::ParticleKind;

namespace {

// Simulation positions have only x and z; the height is that of the path surface.
vec3 ground(kr_sim::grid::Vec2 p) { return {p.x, map::path_height, p.z}; }

}  // namespace

void push_synergy_link_quads(visuals::vfx::Vfx& vfx, vec3 a, vec3 b, float time, float intensity) {
  const float d = glm::length(b - a);
  // Written as a negated test so that a NaN length is rejected as well.
  if (!(d >= 0.01f)) return;
  const float k = intensity;
  const vec3 lift{0.0f, 0.25f, 0.0f};
  vfx.beams.push_back({vec4(1.872f * k, 1.32f * k, 2.4f * k, 0.85f * k), a + lift, b + lift, 0.06f});
  // Dots sit at most about 0.16 apart, and the ends get none. A length of 2 gives n = 13 and so 12
  // dots; a length of 0.1 gives n = 1, which leaves just the beam and the end marker.
  const int n = static_cast<int>(std::ceil(d / 0.16f));
  constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;
  for (int j = 1; j < n; ++j) {
    const float f = static_cast<float>(j) / static_cast<float>(n);
    const vec3 p = a + f * (b - a);
    // The phase depends on distance minus 3.2 * time, so the peaks move from a to b at 3.2 units
    // per unit of time, about 3.3 units apart (two_pi / 1.9).
    float w = std::fmod((d * f - 3.2f * time) * 1.9f, two_pi);
    // fmod keeps the sign of its first argument, which turns negative as time grows; this brings w
    // back to between 0 and two_pi.
    if (w < 0.0f) w += two_pi;
    // The tenth power narrows the wave to a short peak: 1 at w = 0, but only about 0.001 a quarter
    // turn away.
    const float pulse = std::pow(0.5f + 0.5f * std::cos(w), 10.0f);
    const float bright = (4.0f * pulse + 1.4f) * k;
    vfx.additive_sprites.push_back(make_sprite(p, 0, 0.5f * pulse + 0.5f,
                                               vec4(0.78f * bright, 0.55f * bright, bright, (0.5f * pulse + 0.45f) * k),
                                               0.0f, ParticleKind::Ground));
    // True within about 30 degrees of the peak, so roughly a sixth of each wave carries sparks.
    // Their rotation is drawn anew every frame, which makes them flicker.
    if (pulse > 0.5f) {
      const float rotation = visuals::vfx::next_random(vfx.rng) * two_pi;
      vfx.additive_sprites.push_back(make_sprite(p + lift, 0, 0.5f * pulse,
                                                 vec4(3.8f * pulse * k, 3.4f * pulse * k, 4.0f * pulse * k, pulse * k),
                                                 rotation, ParticleKind::Billboard));
    }
  }
  vfx.additive_sprites.push_back(
      make_sprite(b, 9, 1.9f, vec4(1.716f * k, 1.21f * k, 2.2f * k, 0.8f * k), 0.6f * time, ParticleKind::Ground));
}

void draw_synergy_links(Res<State<state::GameState>> game_state, Res<engine::time::Time> time,
                        Res<sim_bridge::FrameEvents> frame, Res<state::HoverCell> hover,
                        Res<state::SelectedBuild> build, Res<state::SelectedEntity> selected,
                        Query<const towers::Tower&> tower_views, Res<kr_sim::sim::Sim> sim,
                        ResMut<visuals::vfx::Vfx> vfx, Local<std::vector<LinkFlash>> flashes) {
  if (game_state->get() != state::GameState::Gameplay) {
    // Dropped so that flashes left over from play do not resume when gameplay starts again.
    flashes->clear();
    return;
  }
  const kr_sim::sim::Sim& s = *sim;
  for (const auto& e : frame->events) {
    const auto formed = e.get<kr_sim::sim::event::SynergyFormed>();
    if (!formed) continue;
    const auto* tower = s.tower(formed->tower);
    const auto* partner = s.tower(formed->partner);
    // The positions are copied, so a flash plays to its end even if one of the towers is removed
    // meanwhile.
    if (tower && partner) flashes->push_back({ground(partner->position), ground(tower->position), 0.0f});
  }
  const float dt = time->delta_secs();
  const float t = time->elapsed_secs();
  if (!flashes->empty()) {
    visuals::vfx::Vfx& effects = *vfx;
    for (LinkFlash& flash : *flashes) {
      flash.age += dt;
      // Falls in a straight line from 1.6 to 0: at age 0.7 of 1.4 it is 0.8. The max stops a long
      // frame from making it negative. The doubled time below makes the pulse run twice as fast as
      // on other links.
      const float intensity = std::max(1.0f - flash.age / link_flash_life, 0.0f) * 1.6f;
      push_synergy_link_quads(effects, flash.start, flash.end, t * 2.0f, intensity);
    }
    std::erase_if(*flashes, [](const LinkFlash& f) { return f.age >= link_flash_life; });
  }

  // An armed card over a cell takes precedence: both returns in this block skip the selected
  // tower's links, even where building is not possible.
  if (const auto armed = armed_cell(*hover, *build, s)) {
    if (!s.grid.can_build(armed->cell)) return;
    const vec3 cell = ground(s.grid.cell_center(armed->cell));
    for (const auto& entry : s.synergy_preview(armed->tower_type, armed->cell.x, armed->cell.z, false, 0)) {
      const auto* tower = s.tower(entry.partner);
      if (!tower) continue;
      // tower_side decides the direction: when set, the existing tower gives to the new one,
      // otherwise the new one gives.
      if (entry.tower_side)
        push_synergy_link_quads(*vfx, ground(tower->position), cell, t, 1.0f);
      else
        push_synergy_link_quads(*vfx, cell, ground(tower->position), t, 1.0f);
    }
    return;
  }

  if (!selected->entity) return;
  const towers::Tower* view = tower_views.get(*selected->entity);
  const kr_sim::sim::SimTower* chosen = view ? s.tower(view->sim_id) : nullptr;
  if (!chosen) return;
  const vec3 here = ground(chosen->position);
  for (const auto& link : chosen->synergy_links)
    if (const auto* partner = s.tower(link.partner)) push_synergy_link_quads(*vfx, ground(partner->position), here, t, 0.8f);
  for (const auto& other : s.towers)
    for (const auto& link : other.synergy_links)
      if (link.partner == chosen->id) {
        push_synergy_link_quads(*vfx, here, ground(other.position), t, 0.8f);
        // One link per receiving tower is enough; a second on the same path would add its light on
        // top.
        break;
      }
}

}  // namespace kestrune::ui::synergy
