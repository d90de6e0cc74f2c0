#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "game_picture_fixture.hpp"
#include "player_driver.hpp"
#include "input/main_camera.hpp"
#include "input/picking.hpp"
#include "towers/tower.hpp"
#include "ui/synergy/hint.hpp"
#include "ui/tutorial/tutorial.hpp"
#include "visuals/cinematics/cinematics.hpp"
#include "visuals/environment/pending.hpp"
#include "visuals/vfx/mod/vfx.hpp"

namespace kestrune::ui {
namespace {

using namespace engine::prelude;
using state::GameState;

void play_until_the_world_stands(testing::GamePicture& picture) {
  World& world = picture.world();
  world.resource_mut<NextState<GameState>>()->set(GameState::Gameplay);
  picture.frame();
  for (int i = 0; i < 900 && world.resource<visuals::environment::LevelLoading>()->active; ++i) picture.frame();
  // The level's intro flies in once the world stands; Space ends it, as a player would.
  const auto flying = [&] { return world.resource<visuals::cinematics::Cinematics>()->flight.has_value(); };
  for (int i = 0; i < 60 && !flying(); ++i) picture.frame();
  ASSERT_TRUE(flying()) << "no intro";
  picture.input->keys.press(engine::input::KeyCode::Space);
  picture.frame();
  picture.input->keys.release(engine::input::KeyCode::Space);
  picture.frame();
  ASSERT_FALSE(world.resource<visuals::cinematics::Cinematics>()->intro_busy());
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
  ASSERT_NO_FATAL_FAILURE(play_until_the_world_stands(picture));
  World& world = picture.world();
  ASSERT_EQ(world.resource<tutorial::Tutorial>()->step, 0) << "the tutorial begins when the intro ends";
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

  // "Skip tutorial" takes a click through the panel's root, which the pointer passes by.
  const auto skip = testing::shown_button_centre(world, UiAction{UiAction::SkipTutorial{}});
  ASSERT_TRUE(skip);
  picture.input->cursor_position = *skip;
  picture.frame();
  picture.input->mouse_buttons.press(engine::input::MouseButton::Left);
  picture.frame();
  picture.input->mouse_buttons.release(engine::input::MouseButton::Left);
  picture.frame();
  picture.frame();
  EXPECT_TRUE(world.resource<save::SaveData>()->tutorial_done);
  EXPECT_EQ(world.resource<tutorial::Tutorial>()->step, tutorial::not_running);
  QueryState<Entity, With<tutorial::TutorialPanel>> panels(world);
  EXPECT_TRUE(panels.query(world).is_empty()) << "the panel is gone";
}

// An obelisk's card armed with the pointer over the cell between two arbalests, near the middle
// of the map: the hint beside it and a link from the cell to each arbalest.
TEST(HudFeedbackPicture, TheSynergyHintAndItsLinks) {
  const glm::uvec2 size{1280, 720};
  save::SaveData save;
  save.tutorial_done = true;
  save.unlocked_levels = 16;
  save.discovered_synergies = {"cold_aim"};
  testing::GamePicture picture(size, save);
  if (!picture.has_gpu()) GTEST_SKIP() << "no offscreen GPU context";
  World& world = picture.world();
  ASSERT_NO_FATAL_FAILURE(play_until_the_world_stands(picture));
  auto& sim = *world.resource_mut<kr_sim::sim::Sim>();
  sim.gold = 10000;
  const auto& grid = sim.grid;
  std::optional<kr_sim::grid::Cell> cell;
  float nearest = 1e9f;
  for (std::size_t x = 1; x + 1 < grid.width; ++x)
    for (std::size_t z = 0; z < grid.depth; ++z) {
      if (!grid.can_build({x - 1, z}) || !grid.can_build({x, z}) || !grid.can_build({x + 1, z})) continue;
      const auto centre = grid.cell_center({x, z});
      const float d = std::hypot(centre.x, centre.z);
      if (d < nearest) nearest = d, cell = kr_sim::grid::Cell{x, z};
    }
  ASSERT_TRUE(cell);
  // The level's own towers are Arbalest and Catapult; the obelisk's card is armed directly.
  for (const auto at : {kr_sim::grid::Cell{cell->x - 1, cell->z}, kr_sim::grid::Cell{cell->x + 1, cell->z}})
    ASSERT_TRUE(sim.apply(kr_sim::sim::command::PlaceTower{0, at}).id());
  for (int i = 0; i < 100; ++i) picture.frame();
  world.resource_mut<state::SelectedBuild>()->tower = "frost_obelisk";
  const auto centre = world.resource<kr_sim::sim::Sim>()->grid.cell_center(*cell);
  const auto pointer = testing::screen_point(world, glm::vec2(size), {centre.x, 0.3f, centre.z});
  ASSERT_TRUE(pointer);
  picture.input->cursor_position = *pointer;
  const auto pixels = picture.draw(6);
  picture.keep("synergy_hint_and_links", pixels);
  EXPECT_EQ(world.resource<state::HoverCell>()->cell, (std::pair{cell->x, cell->z}));
  QueryState<const engine::ui::Node&, With<synergy::SynergyHint>> hints(world);
  for (const auto& node : hints.query(world)) EXPECT_EQ(node.display, engine::ui::Display::Flex);
  EXPECT_EQ(world.resource<visuals::vfx::Vfx>()->beams.size(), 2u);
  // The links glow violet across the cell: blue well above green, red between.
  int violet = 0;
  const glm::ivec2 at(*pointer);
  for (int y = at.y - 40; y < at.y + 40; ++y)
    for (int x = at.x - 90; x < at.x + 90; ++x) {
      const glm::ivec3 c = picture.at(pixels, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      violet += c.z > c.y + 50 && c.x > c.y + 20;
    }
  EXPECT_GT(violet, 40);
}

}  // namespace
}  // namespace kestrune::ui
