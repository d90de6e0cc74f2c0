#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/assets/server.hpp"
#include "engine/render/render_plugin.hpp"
#include "input/main_camera.hpp"
#include "ui/hud/markers.hpp"
#include "ui_game_fixture.hpp"

namespace kestrune::ui::hud {
namespace {

using namespace engine::prelude;
using namespace engine::render;

// The game drawn offscreen into an image of the window's size, with a level running under the HUD.
class HudPicture : public testing::GameFixture {
 protected:
  HudPicture() : GameFixture({}, app::Surface::Offscreen) {}

  std::vector<std::uint8_t> draw(glm::uvec2 size, const char* name) {
    engine::window::PrimaryWindow window;
    window.physical_size = size;
    world().insert_resource(window);
    world().insert_resource(engine::ui::UiTarget{size, 1});
    auto stores = *find_render_stores(world());
    const Handle<Image> shown = stores.images.add(Image::target(size.x, size.y));
    // Offscreen there is no window: the main camera draws into an image of the window's size, and
    // the interface is drawn over it.
    QueryState<Camera3d&, engine::prelude::With<input::MainCamera>> cameras(world());
    for (auto camera : cameras.query(world())) camera->target = shown;
    world().resource<engine::assets::AssetServer>()->wait_idle();
    for (int i = 0; i < 4; ++i) frame();
    auto& renderer = *world().resource_mut<RenderBackend>()->renderer;
    auto pixels = renderer.read_pixels(shown);
    if (const char* dir = std::getenv("OV_RENDER_TEST_PNG"))
      write_png((std::filesystem::path(dir) / name).string(), size.x, size.y, pixels);
    return pixels;
  }
};

TEST_F(HudPicture, TheHudIsDrawnOverTheLevelAtBothWindowSizes) {
  if (!world().resource<RenderBackend>()->renderer) GTEST_SKIP() << "no offscreen GPU context";
  settle_world();
  enter(state::GameState::Gameplay);
  res<state::SelectedBuild>().tower = "catapult";
  res<AbilityTargeting>() = {true, 0};
  std::size_t boss = 0;
  for (std::size_t i = 0; i < sim().config->enemies.size(); ++i)
    if (sim().config->enemies[i].boss) boss = i;
  sim().spawn_enemy(boss, 0, 0, 1.0f);
  sim().enemies.back().health *= 0.6f;
  for (const auto& [size, name] : {std::pair{glm::uvec2(1280, 720), "hud_1280x720.png"},
                                   std::pair{glm::uvec2(1920, 1080), "hud_1920x1080.png"}}) {
    const auto pixels = draw(size, name);
    ASSERT_EQ(pixels.size(), std::size_t{size.x} * size.y * 4);
    // The stats panel's dark frame sits in the top-left corner, over whatever the level shows.
    const auto at = [&, width = size.x](std::uint32_t x, std::uint32_t y) {
      const std::size_t i = (std::size_t{y} * width + x) * 4;
      return glm::ivec3(pixels[i], pixels[i + 1], pixels[i + 2]);
    };
    const float scale = std::min(size.x / 1600.0f, size.y / 900.0f);
    const auto inside = at(static_cast<std::uint32_t>(30 * scale), static_cast<std::uint32_t>(30 * scale));
    EXPECT_LT(inside.x + inside.y + inside.z, 3 * 60) << name << ": the panel is dark";
  }
}

}  // namespace
}  // namespace kestrune::ui::hud
