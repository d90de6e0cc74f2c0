// The light tiles narrowed to the prepass depth: what is lit stays lit, what cannot be reached
// leaves the tiles' lists.
#include "render/gl/gl_renderer.hpp"
#include "render_fixture.hpp"

#include <algorithm>

namespace render_test {
namespace {

class RenderLightCull : public RenderFixture {
 protected:
  // The lights of the tile holding viewport pixel (x, y) (rows from the top), as the last frame
  // shaded its prepass surfaces.
  std::vector<std::uint32_t> lights_at(const LightTiles& tiles, glm::vec2 px) const {
    const auto x = static_cast<std::uint32_t>(px.x) / light_tile_size;
    const auto y = (target_size.y - 1 - static_cast<std::uint32_t>(px.y)) / light_tile_size;
    const std::size_t t = (std::size_t{y} * tiles.tiles_x + x) * 2;
    return {tiles.data.begin() + tiles.data[t], tiles.data.begin() + tiles.data[t] + tiles.data[t + 1]};
  }
  bool listed_anywhere(const LightTiles& tiles, std::uint32_t light) const {
    const std::size_t cells = std::size_t{tiles.tiles_x} * tiles.tiles_y;
    for (std::size_t t = 0; t < cells; ++t) {
      const auto first = tiles.data.begin() + tiles.data[t * 2];
      if (std::find(first, first + tiles.data[t * 2 + 1], light) != first + tiles.data[t * 2 + 1]) return true;
    }
    return false;
  }
};

TEST_F(RenderLightCull, LightsKeepThePixelsTheyReachAndLeaveTheTilesTheyCannot) {
  constexpr std::uint32_t width = 128, height = 64;
  Frame f = basic_frame({0, 0, 10}, {0, 0, 0});
  f.ambient.brightness = 100.0f;
  // A wall filling the view, and a blended pane in front of its right half.
  f.draws.push_back(
      {assets.meshes.add(quad_mesh(30)), material(Color::srgb(0.7f, 0.7f, 0.7f)), glm::mat4(1.0f)});
  StandardMaterial glass;
  glass.base_color = Color::srgb(0.8f, 0.8f, 0.8f, 0.6f);
  glass.alpha_mode = AlphaMode::Blend;
  const glm::vec3 pane_at(3.0f, 0.0f, 5.0f);
  f.draws.push_back({assets.meshes.add(quad_mesh(0.8f)), assets.materials.add(glass),
                     glm::translate(glm::mat4(1.0f), pane_at)});
  const Pixels dark = draw(f, width, height);
  const PointLight lamp{Color::white(), 20000.0f, 2.5f};
  // 0: in front of the wall, its centre nearer the camera than any depth in the tiles it lights.
  f.point_lights.push_back({lamp, glm::vec3(0, 0, 1.5f)});
  // 1: behind the wall, within the tiles' side planes but beyond their depth.
  f.point_lights.push_back({{Color::white(), 20000.0f, 3.0f}, glm::vec3(-6, 0, -4)});
  // 2: before the pane, out of the wall's reach.
  f.point_lights.push_back({{Color::white(), 20000.0f, 1.5f}, pane_at + glm::vec3(0, 0, 1)});

  RendererSettings settings = renderer->settings();
  settings.light_depth_culling = false;
  renderer->set_settings(settings);
  const Pixels unculled = draw(f, width, height);
  const LightTiles listed = renderer->backend().read_light_tiles();
  settings.light_depth_culling = true;
  renderer->set_settings(settings);
  const Pixels culled = draw(f, width, height, "light_cull");
  const LightTiles kept = renderer->backend().read_light_tiles();

  int worst = 0;
  for (std::size_t i = 0; i < culled.rgba.size(); ++i)
    worst = std::max(worst, std::abs(int{culled.rgba[i]} - int{unculled.rgba[i]}));
  EXPECT_LE(worst, 1) << "culling changed the picture";

  const glm::vec2 wall = *world_to_viewport(f.camera, glm::vec2(width, height), {0, 0, 0});
  const glm::vec2 pane = *world_to_viewport(f.camera, glm::vec2(width, height), pane_at);
  const glm::vec2 behind = *world_to_viewport(f.camera, glm::vec2(width, height), {-6, 0, -4});
  const auto ux = [](glm::vec2 p) { return static_cast<std::uint32_t>(p.x); };
  const auto uy = [](glm::vec2 p) { return static_cast<std::uint32_t>(p.y); };
  EXPECT_GT(culled.luma(ux(wall), uy(wall)), dark.luma(ux(wall), uy(wall)) + 30.0f) << "the lamp lights the wall";
  EXPECT_GT(culled.luma(ux(pane), uy(pane)), dark.luma(ux(pane), uy(pane)) + 20.0f) << "light 2 lights the pane";

  EXPECT_EQ(lights_at(kept, wall), (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(lights_at(listed, behind), (std::vector<std::uint32_t>{1})) << "listed by its screen rectangle";
  EXPECT_TRUE(lights_at(kept, behind).empty());
  EXPECT_TRUE(listed_anywhere(listed, 2));
  EXPECT_FALSE(listed_anywhere(kept, 1)) << "behind the wall everywhere";
  EXPECT_FALSE(listed_anywhere(kept, 2)) << "reaches the pane only, which is not in the prepass";
}

}  // namespace
}  // namespace render_test
