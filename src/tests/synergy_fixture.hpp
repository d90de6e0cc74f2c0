#pragma once
// The whole game headless in a battle of the last level (every tower unlocked), in a 1280 x 720
// window, with the hovered cell held where the test puts it.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/window/window_plugin.hpp"
#include "input/picking.hpp"
#include "ui/synergy/hint.hpp"
#include "ui/synergy/links.hpp"
#include "ui_game_fixture.hpp"
#include "visuals/vfx/mod/vfx.hpp"

namespace kestrune::testing {

// The cell the hover writer puts into HoverCell after the pointer's own system.
struct HeldHover {
  std::optional<std::pair<std::size_t, std::size_t>> cell;
};

inline void hold_hover(engine::prelude::Res<HeldHover> held, engine::prelude::ResMut<state::HoverCell> hover) {
  state::HoverCell next;
  next.cell = held->cell;
  hover.set_if_neq(next);
}

class SynergyGame : public GameFixture {
 protected:
  explicit SynergyGame(save::SaveData save = {}) : GameFixture(std::move(save)) {
    using namespace engine::prelude;
    engine::window::PrimaryWindow window;
    window.physical_size = {1280, 720};
    world().insert_resource(window);
    world().insert_resource(HeldHover{});
    game.add_systems(Update, system(hold_hover, "hold_hover")
                                 .after(input::update_hover_cell)
                                 .before(ui::synergy::show_synergy_hint)
                                 .before(ui::synergy::draw_synergy_links));
    enter(state::GameState::Gameplay);
  }

  // A battle with `config` (the shipped one when null) on its last level.
  void battle(std::shared_ptr<const kr_sim::config::GameConfig> config = nullptr) {
    if (!config) config = sim().config;
    sim() = kr_sim::sim::Sim::create(config, config->levels.size() - 1, 1);
    frame();
  }
  std::size_t type(const std::string& id) { return *sim().config->tower_index(id); }
  const kr_sim::config::SynergyConfig& synergy(const std::string& id) {
    for (const auto& s : sim().config->synergies)
      if (s.id == id) return s;
    ADD_FAILURE() << id;
    return sim().config->synergies.front();
  }
  // A buildable cell whose eight neighbours are buildable too.
  kr_sim::grid::Cell open_cell(std::size_t skip = 0) {
    const auto& grid = sim().grid;
    for (std::size_t x = 1; x + 1 < grid.width; ++x)
      for (std::size_t z = 1; z + 1 < grid.depth; ++z) {
        bool open = true;
        for (std::size_t dx = 0; dx < 3; ++dx)
          for (std::size_t dz = 0; dz < 3; ++dz) open = open && grid.can_build({x + dx - 1, z + dz - 1});
        if (open && skip-- == 0) return {x, z};
      }
    ADD_FAILURE() << "no open cell";
    return {};
  }
  void hover(kr_sim::grid::Cell cell) { res<HeldHover>().cell = std::pair{cell.x, cell.z}; }
  void arm(const std::string& tower) { res<state::SelectedBuild>().tower = tower; }
  // Frames until the link flashes of the towers just placed have played out.
  void settle() {
    for (int i = 0; i < 90; ++i) frame();
  }
  const visuals::vfx::Vfx& vfx() { return *world().resource<visuals::vfx::Vfx>(); }
  glm::vec3 ground(kr_sim::grid::Cell cell) {
    const auto p = sim().grid.cell_center(cell);
    return {p.x, 0.3f, p.z};
  }

  engine::prelude::Entity hint() { return only<ui::synergy::SynergyHint>(); }
  bool hint_shown() { return world().get<engine::ui::Node>(hint())->display == engine::ui::Display::Flex; }
  std::string hint_text() { return texts_under(hint()).at(0); }
};

}  // namespace kestrune::testing
