#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/hierarchy/hierarchy.hpp"
#include "game_picture_fixture.hpp"
#include "ui/juice/banners.hpp"
#include "visuals/environment/pending.hpp"

namespace kestrune::ui::juice {
namespace {

using namespace engine::prelude;
using state::GameState;
namespace event = kr_sim::sim::event;

// Pixels of the band around the banner's height, across the middle of the window, that are
// bright gold or red text.
int warm_text_pixels(const testing::GamePicture& picture, const std::vector<std::uint8_t>& pixels, glm::uvec2 size) {
  int n = 0;
  for (std::uint32_t y = size.y * 30 / 100; y < size.y * 50 / 100; ++y)
    for (std::uint32_t x = size.x / 3; x < size.x * 2 / 3; ++x) {
      const glm::ivec3 c = picture.at(pixels, x, y);
      if (c.r > 200 && c.b < 120 && c.r > c.b + 100) ++n;
    }
  return n;
}

// The wave and boss banners over a running level, then the victory and defeat finales.
TEST(JuicePicture, BannersAndFinales) {
  const glm::uvec2 size{1280, 720};
  testing::GamePicture picture(size);
  if (!picture.has_gpu()) GTEST_SKIP() << "no offscreen GPU context";
  World& world = picture.world();
  // Long frames: few of them to draw, and the world's build runs on the wall clock anyway.
  world.insert_resource(TimeUpdateStrategy::manual_duration(seconds(0.1)));
  world.resource_mut<NextState<GameState>>()->set(GameState::Gameplay);
  picture.frame();
  for (int i = 0; i < 900 && world.resource<visuals::environment::LevelLoading>()->active; ++i) picture.frame();
  auto& sim = *world.resource_mut<kr_sim::sim::Sim>();
  std::size_t boss = 0;
  for (std::size_t i = 0; i < sim.config->enemies.size(); ++i)
    if (sim.config->enemies[i].boss) boss = i;

  sim.events.push_back(event::WaveStarted{.wave = 2});
  auto pixels = picture.draw(3);
  picture.keep("banner_wave", pixels);
  EXPECT_GT(warm_text_pixels(picture, pixels, size), 400) << "the gold wave number";

  world.resource_mut<kr_sim::sim::Sim>()->events.push_back(event::EnemySpawned{.enemy = 999, .enemy_type = boss});
  pixels = picture.draw(3);
  picture.keep("banner_boss", pixels);
  EXPECT_GT(warm_text_pixels(picture, pixels, size), 400) << "the red boss title";

  // The boss banner has gone when the run ends.
  std::vector<Entity> shown;
  QueryState<Entity, With<Banner>> banners(world);
  for (Entity e : banners.query(world)) shown.push_back(e);
  for (Entity e : shown) engine::hierarchy::despawn_recursive(world, e);
  world.resource_mut<NextState<GameState>>()->set(GameState::Victory);
  // The first bursts, while the camera is still on its way to the keep.
  pixels = picture.draw(5);
  picture.keep("finale_victory", pixels);

  world.resource_mut<NextState<GameState>>()->set(GameState::GameOver);
  pixels = picture.draw(12);
  picture.keep("finale_defeat", pixels);
}

}  // namespace
}  // namespace kestrune::ui::juice
