#pragma once
// Flat one-frame markers on the play plane: the selected tower's reach, the build preview and
// the ring of an ability waiting for its target.
#include <glm/vec3.hpp>

#include "engine/prelude.hpp"
#include "input/picking.hpp"
#include "save/save_data.hpp"
#include "towers/tower.hpp"
#include "visuals/vfx/mod/vfx.hpp"

namespace kestrune::input {

// Effect-atlas cells of the markers.
inline constexpr std::uint8_t dot_cell = 0;
inline constexpr std::uint8_t square_cell = 16;
inline constexpr std::uint8_t ring_cell = 17;
inline constexpr std::uint8_t cross_cell = 18;

// The "can" and "cannot" colours, blue and orange for colour-blind players.
glm::vec3 can_color(bool color_blind);
glm::vec3 cannot_color(bool color_blind);

// A dim ring of `radius` in `color`, turning slowly with `t`.
void push_ring_sprite(visuals::vfx::Vfx& vfx, glm::vec3 position, float radius, glm::vec3 color, float t);

struct RingInput {
  float t = 0.0f;  // real seconds
  const state::SelectedBuild& build;
  const state::HoverCell& hover;
  const ui::AbilityTargeting& targeting;
  const map::MapGrid& map;
  const kr_sim::sim::Sim& sim;
  bool color_blind = false;
  // The selected tower's place and view, when a tower is selected.
  std::optional<glm::vec3> selected_at;
  const towers::Tower* selected = nullptr;
};

// Pushes every marker of one frame in Gameplay.
void push_rings(visuals::vfx::Vfx& vfx, const RingInput& in);

void draw_selection_rings(engine::prelude::Res<engine::time::RealTime> time,
                          engine::prelude::Res<engine::prelude::State<state::GameState>> state,
                          engine::prelude::Res<state::SelectedEntity> selected,
                          engine::prelude::Res<state::SelectedBuild> build,
                          engine::prelude::Res<save::GameSettings> settings,
                          engine::prelude::Res<state::HoverCell> hover,
                          engine::prelude::Res<ui::AbilityTargeting> targeting,
                          std::optional<engine::prelude::Res<map::MapGrid>> map,
                          engine::prelude::Res<kr_sim::sim::Sim> sim,
                          engine::prelude::Query<const towers::Tower&, const engine::prelude::GlobalTransform&>
                              views,
                          engine::prelude::ResMut<visuals::vfx::Vfx> vfx);

}  // namespace kestrune::input
