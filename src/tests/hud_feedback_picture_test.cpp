#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game_picture_fixture.hpp"
#include "input/main_camera.hpp"
#include "input/picking.hpp"
#include "towers/tower.hpp"
#include "ui/synergy/hint.hpp"
#include "ui/tutorial/tutorial.hpp"
#include "visuals/environment/pending.hpp"

namespace kestrune::ui {
namespace {

using namespace engine::prelude;
using state::GameState;

struct HeldHover {
  std::optional<std::pair<std::size_t, std::size_t>> cell;
};

void hold_hover(Res<HeldHover> held, ResMut<state::HoverCell> hover) {
  state::HoverCell next;
  next.cell = held->cell;
  hover.set_if_neq(next);
}

void play_until_the_world_stands(testing::GamePicture& picture) {
  World& world = picture.world();
  world.resource_mut<NextState<GameState>>()->set(GameState::Gameplay);
  picture.frame();
  for (int i = 0; i < 900 && world.resource<visuals::environment::LevelLoading>()->active; ++i) picture.frame();
  // As the level intro leaves it when it has played or been skipped.
  auto& cinematics = *world.resource_mut<visuals::cinematics::Cinematics>();
  cinematics.intro_pending = false;
  cinematics.flight.reset();
}

// Pixels of the window's colour `want` (within 40 per channel) inside a box.
int pixels_like(const testing::GamePicture& picture, const std::vector<std::uint8_t>& pixels, glm::ivec3 want,
                glm::uvec2 from, glm::uvec2 to) {
  int n = 0;
  for (std::uint32_t y = from.y; y < to.y; ++y)
    for (std::uint32_t x = from.x; x < to.x; ++x) {
      const glm::ivec3 d = glm::abs(picture.at(pixels, x, y) - want);
      if (d.x < 40 && d.y < 40 && d.z < 40) ++n;
    }
  return n;
}

// A new save's first battle: the tutorial's second step points at the Arbalest's card.
TEST(HudFeedbackPicture, TheTutorialPanelAndItsPulsingCard) {
  const glm::uvec2 size{1280, 720};
  testing::GamePicture picture(size);
  if (!picture.has_gpu()) GTEST_SKIP() << "no offscreen GPU context";
  play_until_the_world_stands(picture);
  World& world = picture.world();
  picture.frame();
  ASSERT_EQ(world.resource<tutorial::Tutorial>()->step, 0);
  auto pixels = picture.draw(2);
  picture.keep("tutorial_look_around", pixels);
  // A pan moves it on, once the step's first 0.6 s have passed.
  for (int i = 0; i < 40; ++i) picture.frame();
  QueryState<input::MainCamera&> rigs(world);
  for (auto rig : rigs.query(world)) rig->focus.x += 3.0f;
  picture.frame();
  ASSERT_EQ(world.resource<tutorial::Tutorial>()->step, 1);
  pixels = picture.draw(12);
  picture.keep("tutorial_choose_a_tower", pixels);
  // The panel's text sits near the top, light on dark.
  EXPECT_GT(pixels_like(picture, pixels, {236, 228, 211}, {320, 140}, {960, 230}), 30);
}

// An armed obelisk over a cell between two arbalests of a later level: the hint and two links.
TEST(HudFeedbackPicture, TheSynergyHintAndItsLinks) {
  const glm::uvec2 size{1280, 720};
  save::SaveData save;
  save.tutorial_done = true;
  save.unlocked_levels = 16;
  save.discovered_synergies = {"cold_aim"};
  testing::GamePicture picture(size, save);
  if (!picture.has_gpu()) GTEST_SKIP() << "no offscreen GPU context";
  World& world = picture.world();
  world.insert_resource(HeldHover{});
  picture.game.add_systems(Update, system(hold_hover, "hold_hover")
                                       .after(input::update_hover_cell)
                                       .before(synergy::show_synergy_hint));
  play_until_the_world_stands(picture);
  auto& sim = *world.resource_mut<kr_sim::sim::Sim>();
  sim.gold = 10000;
  // The level's own towers are Arbalest and Catapult; the obelisk is a later one, so it is
  // stood in the simulation directly.
  const auto& grid = sim.grid;
  kr_sim::grid::Cell cell{};
  for (std::size_t x = 2; x + 2 < grid.width && cell.x == 0; ++x)
    for (std::size_t z = 2; z + 2 < grid.depth; ++z)
      if (grid.can_build({x, z}) && grid.can_build({x - 1, z}) && grid.can_build({x + 1, z}) &&
          x > grid.width / 3 && z > grid.depth / 3) {
        cell = {x, z};
        break;
      }
  for (const auto at : {kr_sim::grid::Cell{cell.x - 1, cell.z}, kr_sim::grid::Cell{cell.x + 1, cell.z}})
    ASSERT_TRUE(sim.apply(kr_sim::sim::command::PlaceTower{0, at}).id());
  for (int i = 0; i < 100; ++i) picture.frame();
  world.resource_mut<state::SelectedBuild>()->tower = "frost_obelisk";
  world.resource_mut<HeldHover>()->cell = std::pair{cell.x, cell.z};
  const auto pixels = picture.draw(6);
  picture.keep("synergy_hint_and_links", pixels);
  QueryState<const engine::ui::Node&, With<synergy::SynergyHint>> hints(world);
  for (const auto& node : hints.query(world)) EXPECT_EQ(node.display, engine::ui::Display::Flex);
}

}  // namespace
}  // namespace kestrune::ui
