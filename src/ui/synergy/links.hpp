#pragma once
// Glowing dotted links between towers that share a synergy: flashes where one forms, previews
// from an armed card's cell, and the selected tower's partners.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/prelude.hpp"
#include "kr_sim/sim/sim.hpp"
#include "sim_bridge/frame_events.hpp"
#include "state/game_state.hpp"
#include "state/resources.hpp"
#include "towers/tower.hpp"
#include "visuals/vfx/mod/vfx.hpp"

namespace kestrune::ui::synergy {

// A link that flashes where a synergy formed; points on the ground plane.
struct LinkFlash {
  glm::vec3 start{0.0f};
  glm::vec3 end{0.0f};
  float age = 0.0f;
};

inline constexpr float link_flash_life = 1.4f;

// One frame of a link from `a` to `b`: a beam, dots with a pulse running from a to b, sparks on
// the pulse and a marker at b. Nothing for a link shorter than 0.01.
void push_synergy_link_quads(visuals::vfx::Vfx& vfx, glm::vec3 a, glm::vec3 b, float time, float intensity);

// Every frame, after the hovered cell is known and before the effect meshes are built.
void draw_synergy_links(engine::prelude::Res<engine::prelude::State<state::GameState>> game_state,
                        engine::prelude::Res<engine::time::Time> time,
                        engine::prelude::Res<sim_bridge::FrameEvents> frame,
                        engine::prelude::Res<state::HoverCell> hover, engine::prelude::Res<state::SelectedBuild> build,
                        engine::prelude::Res<state::SelectedEntity> selected,
                        engine::prelude::Query<const towers::Tower&> tower_views,
                        engine::prelude::Res<kr_sim::sim::Sim> sim, engine::prelude::ResMut<visuals::vfx::Vfx> vfx,
                        engine::prelude::Local<std::vector<LinkFlash>> flashes);

}  // namespace kestrune::ui::synergy
