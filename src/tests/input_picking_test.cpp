/*
 * Checks the way from pointer to cell to click: the grid arithmetic, the click handler and the
 * hover search under the cursor. The WorldClicks tests up to the ability cast write HoverCell
 * themselves and run handle_world_clicks alone, so they need no camera. The last two set a window
 * and a cursor and run whole frames, which also proves the order of hover and click. Results are
 * read from the simulation and from the selection and targeting resources.
 */
#include <gtest/gtest.h>

#include "engine/render/camera.hpp"
#include "input/main_camera.hpp"
#include "input/picking.hpp"
#include "ui_game_fixture.hpp"

namespace kestrune::input {
namespace {

using engine::input::MouseButton;
using state::GameState;

// The grid covers x from -10 to 10 and z from -8 to 8, and a cell owns its lower edge but not its
// upper one. So x = 0 gives (0 + 10) / 2 = column 5, and x = 10 would be column 10, which does not
// exist. The centre of cell 0, 0 lies one unit inside the corner, at -9 and -7.
TEST(Picking, WorldPointsFallInTheCellsOfAGridCentredOnTheOrigin) {
  map::MapGrid map;
  map.width = 10;
  map.depth = 8;
  map.cell_size = 2;
  struct Case {
    float x, z;
    std::optional<GridCell> cell;
  };
  const Case cases[] = {
      {-10.0f, -8.0f, GridCell{0, 0}},  // the lower edge belongs to the first cell
      {-9.99f, 7.99f, GridCell{0, 7}},
      {0.0f, 0.0f, GridCell{5, 4}},
      {9.99f, 0.0f, GridCell{9, 4}},
      {10.0f, 0.0f, std::nullopt},  // one beyond the last column
      {-10.01f, 0.0f, std::nullopt},
      {0.0f, 8.0f, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(world_to_cell(map, c.x, c.z), c.cell) << c.x << ", " << c.z;
  const glm::vec3 centre = cell_centre(map, {0, 0});
  EXPECT_EQ(centre, glm::vec3(-9, 0.3f, -7));
}

class WorldClicks : public testing::GameFixture {
 protected:
  // Presses the chosen buttons, runs the handler once and resets the buttons, so that the next
  // click starts as a fresh press.
  void click(bool left, bool right) {
    if (left) input->mouse_buttons.press(MouseButton::Left);
    if (right) input->mouse_buttons.press(MouseButton::Right);
    engine::ecs::run_system_once(world(), handle_world_clicks);
    input->mouse_buttons.reset_all();
  }
  // Stands in for the hover search. The cell and the point are set together because a placement
  // goes by the cell and an ability by a point on the ground.
  void hover(kr_sim::grid::Cell cell) {
    auto& h = res<state::HoverCell>();
    h.cell = GridCell{cell.x, cell.z};
    h.point = cell_centre(res<map::MapGrid>(), *h.cell);
  }
  // The first road cell in column order, a place where no tower may stand.
  kr_sim::grid::Cell path_cell() {
    const auto& grid = sim().grid;
    for (std::size_t x = 0; x < grid.width; ++x)
      for (std::size_t z = 0; z < grid.depth; ++z)
        if (grid.kind({x, z}) == kr_sim::grid::CellKind::Path) return {x, z};
    return {};
  }
};

// Two refusals, a road cell and an empty purse, must leave the card armed so the player can try
// again. The hover stays put for the third click, so gold is the one thing that changes between
// refusal and success.
TEST_F(WorldClicks, AnArmedCardPlacesOnAFreeCellAndStaysArmedWhenRefused) {
  enter(GameState::Gameplay);
  res<state::SelectedBuild>().tower = "arbalest";
  hover(path_cell());
  click(true, false);
  EXPECT_TRUE(sim().towers.empty());
  EXPECT_EQ(res<state::SelectedBuild>().tower, "arbalest");

  sim().gold = 0;
  hover(free_cell());
  click(true, false);
  EXPECT_TRUE(sim().towers.empty()) << "not enough gold";
  EXPECT_EQ(res<state::SelectedBuild>().tower, "arbalest");

  sim().gold = 1000;
  click(true, false);
  ASSERT_EQ(sim().towers.size(), 1u);
  EXPECT_FALSE(res<state::SelectedBuild>().tower);
}

// A standing tower wins over an armed card: the click selects it and drops the card instead of
// trying to build.
TEST_F(WorldClicks, ATowerClickSelectsItAndRightDisarmsFirst) {
  enter(GameState::Gameplay);
  const auto cell = free_cell();
  const auto view = stand_tower(0, cell);
  hover(cell);
  res<state::SelectedBuild>().tower = "catapult";
  click(true, false);
  EXPECT_EQ(res<state::SelectedEntity>().entity, view);
  EXPECT_FALSE(res<state::SelectedBuild>().tower);

  // Left and right together on empty ground with a card armed: the right press disarms, so the
  // left one only deselects.
  res<state::SelectedBuild>().tower = "catapult";
  hover(free_cell(1));
  // The tower is still selected from the click before, so an empty selection here shows that the
  // left press was handled too.
  click(true, true);
  EXPECT_FALSE(res<state::SelectedBuild>().tower);
  EXPECT_FALSE(res<state::SelectedEntity>().entity);
  EXPECT_EQ(sim().towers.size(), 1u);
}

// A left press over a panel belongs to the panel and must not spend the ability. The targeting is
// armed again halfway because the right press has cleared it.
TEST_F(WorldClicks, AnArmedAbilityCastsAtThePointAndNotOverPanels) {
  enter(GameState::Gameplay);
  res<ui::AbilityTargeting>() = {true, 0};
  hover(free_cell());
  res<ui::theme::PointerOverUi>().value = true;
  click(true, false);
  EXPECT_TRUE(res<ui::AbilityTargeting>().armed);
  click(false, true);
  EXPECT_FALSE(res<ui::AbilityTargeting>().armed) << "a right press disarms over panels too";

  res<ui::theme::PointerOverUi>().value = false;
  res<ui::AbilityTargeting>() = {true, 0};
  click(true, false);
  EXPECT_FALSE(res<ui::AbilityTargeting>().armed);
  // The running cooldown shows that the simulation accepted the cast, not merely that the
  // targeting was cleared.
  EXPECT_GT(sim().ability_cooldowns[0], 0.0f) << "meteor cast";
}

// The same cursor position gives no point in the main menu and one in gameplay, so the state makes
// the difference. The point lies on the plane y = 0.3, the height that cell_centre uses.
TEST_F(WorldClicks, HoverFindsTheCellUnderTheCursorOnlyInGameplay) {
  engine::window::PrimaryWindow window;
  window.physical_size = {1280, 720};
  world().insert_resource(window);
  input->cursor_position = glm::vec2(640, 360);
  settle_world();
  frame();
  EXPECT_FALSE(res<state::HoverCell>().point) << "main menu";
  enter(GameState::Gameplay);
  frame();
  const auto& hover = res<state::HoverCell>();
  ASSERT_TRUE(hover.point);
  EXPECT_NEAR(hover.point->y, 0.3f, 1e-4f);
  EXPECT_EQ(hover.cell, world_to_cell(res<map::MapGrid>(), hover.point->x, hover.point->z));
  input->cursor_position.reset();
  frame();
  EXPECT_FALSE(res<state::HoverCell>().point) << "cursor left the window";
}

// A click lands where the pointer is in that frame: moved from one free cell to another and
// pressed at once, the armed card builds on the second.
TEST_F(WorldClicks, AClickBuildsWhereThePointerIsInThatFrame) {
  using namespace engine::prelude;
  engine::window::PrimaryWindow window;
  window.physical_size = {1280, 720};
  world().insert_resource(window);
  settle_world();
  enter(GameState::Gameplay);
  frame();
  // Projects a cell's centre with the camera as it stands at the call, the reverse of the hover
  // search.
  const auto on_screen = [&](kr_sim::grid::Cell cell) {
    QueryState<const engine::render::Camera3d&, const GlobalTransform&, With<MainCamera>> cameras(world());
    auto [camera3d, global] = *cameras.query(world()).begin();
    engine::render::Camera view;
    view.world = global.matrix;
    view.projection = camera3d.projection;
    return engine::render::world_to_viewport(view, glm::vec2(1280, 720),
                                             cell_centre(res<map::MapGrid>(), GridCell{cell.x, cell.z}));
  };
  // Two free cells in the middle of the view, away from the panels and the menu's towers.
  std::vector<kr_sim::grid::Cell> middle;
  for (const auto cell : sim().grid.free_cells()) {
    if (sim().tower_at(cell)) continue;
    const auto point = on_screen(cell);
    // Keeps cells that show between x 440 and 840 and between y 240 and 480.
    if (point && std::abs(point->x - 640.0f) < 200.0f && std::abs(point->y - 360.0f) < 120.0f) middle.push_back(cell);
  }
  ASSERT_GE(middle.size(), 2u);
  const auto first = middle.front(), second = middle.back();
  const auto first_point = on_screen(first), second_point = on_screen(second);
  sim().gold = 1000;
  res<state::SelectedBuild>().tower = "arbalest";
  input->cursor_position = *first_point;
  frame();
  // Makes sure the hover really rests on the first cell; otherwise a stale hover could not be told
  // from a fresh one below.
  ASSERT_EQ(res<state::HoverCell>().cell, (GridCell{first.x, first.z}));

  // Counted rather than taken as zero, since towers may already stand on the map.
  const std::size_t towers = sim().towers.size();
  input->cursor_position = *second_point;
  // The move and the press fall in the same frame, so the hover must be brought up to date before
  // the click is handled.
  input->mouse_buttons.press(MouseButton::Left);
  frame();
  input->mouse_buttons.reset_all();
  ASSERT_EQ(sim().towers.size(), towers + 1);
  EXPECT_EQ(sim().towers.back().cell, second) << "built where the pointer was a frame before";
}

}  // namespace
}  // namespace kestrune::input
