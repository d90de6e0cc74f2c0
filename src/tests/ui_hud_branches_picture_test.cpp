#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game_picture_fixture.hpp"
#include "ui/hud/markers.hpp"
#include "ui/loading/world_ready.hpp"
#include "visuals/environment/pending.hpp"

namespace kestrune::ui::hud {
namespace {

using namespace engine::prelude;
using kr_sim::sim::command::PlaceTower;
using kr_sim::sim::command::UpgradeTower;

// Frames until the level's world stands and whatever covers it while it is built has gone: 40
// frames after the world counts as ready, or 30 frames after it stands if nothing says so.
void wait_for_world(testing::GamePicture& picture) {
  World& world = picture.world();
  QueryState<Entity, With<visuals::environment::PendingEnvironment>> pending(world);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int settled = 0, built_frames = 0;
  while (std::chrono::steady_clock::now() < until && settled < 40) {
    picture.frame();
    const bool built = !world.resource<visuals::environment::LevelLoading>()->active && pending.query(world).count() == 0;
    const bool ready = world.resource<loading::WorldReady>()->ready;
    built_frames += built;
    if (built && (ready || settled > 0 || built_frames > 30)) ++settled;
    if (!built) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The free cell nearest the middle of the map, where the camera looks.
kr_sim::grid::Cell middle_cell(const kr_sim::grid::Grid& grid) {
  kr_sim::grid::Cell best{};
  float best_distance = 1e9f;
  for (std::size_t x = 0; x < grid.width; ++x)
    for (std::size_t z = 0; z < grid.depth; ++z) {
      const float dx = static_cast<float>(x) - grid.width / 2.0f, dz = static_cast<float>(z) - grid.depth / 2.0f;
      if (grid.can_build({x, z}) && dx * dx + dz * dz < best_distance) {
        best = {x, z};
        best_distance = dx * dx + dz * dz;
      }
    }
  return best;
}

// The first level that lets towers past level 2, with a tower waiting for its branch selected and
// gold for only the cheaper of its two branches.
TEST(HudBranchesPicture, TheSpecialisationListOfASelectedTower) {
  testing::GamePicture picture({1280, 720}, testing::levels_open(2));
  if (!picture.has_gpu()) GTEST_SKIP() << "no offscreen GPU context";
  picture.frame();
  World& world = picture.world();
  engine::ecs::run_system_once(world, [](ActionContext c, UiResources u) { apply_ui_action(UiAction::PlayLevel{1}, c, u); });
  wait_for_world(picture);

  auto& sim = *world.resource_mut<kr_sim::sim::Sim>();
  sim.gold = 100000;
  const auto placed = sim.apply(PlaceTower{0, middle_cell(sim.grid)});
  ASSERT_TRUE(placed.id());
  ASSERT_TRUE(sim.apply(UpgradeTower{*placed.id()}).is_ok());
  const auto& branches = sim.config->towers[0].branches;
  ASSERT_EQ(branches.size(), 2u);
  const std::size_t cheap = branches[0].cost < branches[1].cost ? 0 : 1;
  sim.gold = branches[cheap].cost;
  picture.frame();
  world.resource_mut<state::SelectedEntity>()->entity = world.resource<sim_bridge::SimEntities>()->towers.at(*placed.id());

  const auto pixels = picture.draw(6);
  picture.keep("hud_branches_1280x720", pixels);
  QueryState<const UiAction&, const engine::ui::ComputedNode&> buttons(world);
  int seen = 0;
  for (auto [action, node] : buttons.query(world)) {
    const auto* choose = action.get_if<UiAction::ChooseBranch>();
    if (!choose) continue;
    ++seen;
    ASSERT_TRUE(node.visible);
    ASSERT_LE(node.max.y, 720.0f) << "the list fits in the window";
    const auto c = picture.at(pixels, static_cast<std::uint32_t>(node.min.x + 6),
                              static_cast<std::uint32_t>(node.min.y + 0.15f * (node.max.y - node.min.y)));
    if (choose->branch == cheap) {
      EXPECT_GT(c.r, c.g + 50) << "the affordable branch is a primary button";
    } else {
      EXPECT_LT(std::abs(c.r - c.g), 12) << "the other is greyed";
    }
  }
  EXPECT_EQ(seen, 2);
}

}  // namespace
}  // namespace kestrune::ui::hud
