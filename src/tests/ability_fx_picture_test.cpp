// Pictures of the ability and status views in the running game: the menu over its staged
// towers, the intro under its title, each of the seven abilities cast into a wave, and markers on
// a crowd. Written to $OV_RENDER_TEST_PNG; without it the test is skipped, as it plays for
// minutes.
#include "game_picture_fixture.hpp"

#include "input/main_camera.hpp"
#include "visuals/cinematics/cinematics.hpp"
#include "visuals/environment/pending.hpp"
#include "visuals/terrain/shape.hpp"

#include <chrono>
#include <thread>

namespace kestrune {
namespace {

using visuals::cinematics::Cinematics;
namespace command = kr_sim::sim::command;

class AbilityPictures : public ::testing::Test {
 protected:
  testing::GamePicture g{{1024, 576}};

  kr_sim::sim::Sim& sim() { return *g.world().resource_mut<kr_sim::sim::Sim>(); }
  const Cinematics& cine() { return *g.world().resource<Cinematics>(); }
  template <class F>
  bool frames_until(F done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (std::chrono::steady_clock::now() < give_up) {
      g.frame();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) g.frame();
  }
  void apply(const ui::UiAction& action) {
    engine::ecs::run_system_once(g.world(), [action](ui::ActionContext c, ui::UiResources u) { ui::apply_ui_action(action, c, u); });
  }
  void look_at(glm::vec3 focus, float distance, float pitch) {
    engine::prelude::QueryState<input::MainCamera&> q(g.world());
    for (auto rig : q.query(g.world())) {
      rig->focus = focus;
      rig->distance = distance;
      rig->pitch = pitch;
      rig->yaw = 0.5f;
    }
  }
  // Keeps the picture and checks that it shows more than one flat colour.
  void keep(const std::string& name) {
    const auto pixels = g.draw(2);
    g.keep(name, pixels);
    std::size_t differing = 0;
    for (std::size_t i = 4; i < pixels.size(); i += 4) differing += pixels[i] != pixels[0];
    EXPECT_GT(differing, pixels.size() / 40) << name;
  }
  glm::vec3 crowd() {
    glm::vec2 sum{0.0f};
    for (const auto& e : sim().enemies) sum += glm::vec2(e.position.x, e.position.z);
    sum /= static_cast<float>(std::max<std::size_t>(sim().enemies.size(), 1));
    return {sum.x, 0.3f, sum.y};
  }
};

TEST_F(AbilityPictures, EachViewShowsInTheRunningGame) {
  if (!std::getenv("OV_RENDER_TEST_PNG")) GTEST_SKIP() << "set OV_RENDER_TEST_PNG to take the pictures";
  if (!g.has_gpu()) GTEST_SKIP() << "no offscreen GPU context";
  ASSERT_TRUE(frames_until([&] {
    return g.world().contains_resource<visuals::terrain::TerrainShape>() &&
           !g.world().resource<visuals::environment::LevelLoading>()->active && !sim().towers.empty();
  }));
  frames(40);  // the glide towards the keep and the towers' growth
  keep("menu_staged_towers");

  apply(ui::UiAction::PlayLevel{0});
  ASSERT_TRUE(frames_until([&] { return cine().flight.has_value(); }));
  g.world().resource_mut<Cinematics>()->elapsed = 1.4f;  // the title fully in
  keep("intro_flight_title");
  g.input->keys.press(engine::input::KeyCode::Escape);
  g.frame();
  g.input->keys.release(engine::input::KeyCode::Escape);
  ASSERT_FALSE(cine().flight.has_value());

  // Every ability castable here, without cooldowns.
  auto config = std::make_shared<kr_sim::config::GameConfig>(*sim().config);
  for (auto& ability : config->abilities) {
    ability.unlock_level = 0;
    ability.cooldown = 0.0f;
  }
  sim().config = config;
  sim().allowed_abilities.clear();
  sim().gold = 100000;
  std::size_t placed = 0;
  for (const auto cell : sim().grid.free_cells()) {
    if (placed == 6) break;
    const auto end = sim().grid.main_path[sim().grid.main_path.size() / 2];
    const auto c = sim().grid.cell_center(cell);
    if (std::hypot(c.x - end.x, c.z - end.z) > 4.0f * sim().grid.cell_size) continue;
    placed += sim().apply(command::PlaceTower{placed % 2, cell}).is_ok();
  }
  // A column of enemies halfway along the road.
  const float length = sim().grid.path_length(0);
  for (int i = 0; i < 12; ++i)
    sim().spawn_enemy(static_cast<std::size_t>(i % 3), 0, 0, 0.45f * length + 0.6f * static_cast<float>(i));
  for (auto& e : sim().enemies) e.health = e.max_health = 1e6f;  // they must outlive the pictures
  frames(4);

  const char* names[] = {"meteor", "blizzard", "barricade", "time_rift", "holy_strike", "gold_rush", "war_horn"};
  const int waits[] = {52, 20, 14, 10, 3, 5, 8};  // the meteor low enough to be in view
  for (std::size_t i = 0; i < config->abilities.size() && i < 7; ++i) {
    const glm::vec3 at = crowd();
    look_at(at, 15.0f, 0.7f);
    g.frame();
    sim().allowed_abilities.clear();  // the loadout sync narrows it every frame before the first wave
    const auto result = sim().apply(command::CastAbility{i, {at.x, at.z}});
    EXPECT_TRUE(result.is_ok()) << names[i];
    frames(waits[i]);
    keep(std::string("ability_") + names[i]);
  }

  for (std::size_t i = 0; i < sim().enemies.size(); ++i) {
    auto& e = sim().enemies[i];
    if (i % 4 == 0) e.stun_timer = 30.0f;
    if (i % 4 == 1) e.shield = e.max_shield = 40.0f;
    if (i % 4 == 2) e.burn_timer = 30.0f;
    if (i % 4 == 3) e.vulnerable_timer = 30.0f;
    if (i % 5 == 0) e.heal_aura = kr_sim::sim::HealAuraState{2.5f, 1.0f};
  }
  look_at(crowd(), 11.0f, 0.6f);
  frames(8);
  keep("status_markers_crowd");
}

}  // namespace
}  // namespace kestrune
