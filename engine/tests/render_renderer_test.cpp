#include "render_fixture.hpp"

#include <glm/gtc/matrix_transform.hpp>

using namespace render_test;

namespace {

SunLight sun(glm::vec3 direction, float lux = 10000.0f, bool shadows = false) {
  SunLight s;
  s.direction = glm::normalize(direction);
  s.light.illuminance = lux;
  s.light.shadows_enabled = shadows;
  return s;
}

}  // namespace

TEST_F(RenderFixture, LitCubeIsBrighterOnTheSideFacingTheSun) {
  Frame f = basic_frame({3, 2.5f, 3});
  f.suns.push_back(sun({-1, -0.2f, 0}));  // arrives from +X
  f.draws.push_back({assets.meshes.add(cube_mesh()), material(Color::srgb(0.8f, 0.8f, 0.8f)), glm::mat4(1.0f)});
  Pixels p = draw(f, 320, 180, "lit_cube");
  auto luma_at = [&](glm::vec3 w) {
    const glm::vec2 px = *world_to_viewport(f.camera, glm::vec2(320, 180), w);
    return p.luma(static_cast<std::uint32_t>(px.x), static_cast<std::uint32_t>(px.y));
  };
  const float lit = luma_at({0.5f, 0, 0}), unlit = luma_at({0, 0, 0.5f});
  EXPECT_GT(lit, unlit + 40.0f) << "+X face " << lit << ", +Z face " << unlit;
  EXPECT_GT(unlit, 5.0f) << "ambient light keeps the shaded side visible";
}

TEST_F(RenderFixture, PointLightBrightensTheGroundNearIt) {
  Frame f = basic_frame({0, 6, 6});
  f.draws.push_back({assets.meshes.add(plane_mesh(5)), material(Color::srgb(0.7f, 0.7f, 0.7f)), glm::mat4(1.0f)});
  const float before = draw(f).luma(80, 45);
  f.point_lights.push_back({PointLight{Color::white(), 40000.0f, 8.0f}, glm::vec3(0, 1, 0)});
  Pixels p = draw(f, 160, 90, "point_light");
  EXPECT_GT(p.luma(80, 45), before + 30.0f);
  EXPECT_GT(p.luma(80, 45), p.luma(5, 85) + 20.0f) << "the light falls off with distance";
}

TEST_F(RenderFixture, ShadowDarkensTheGroundBelowACaster) {
  Frame f = basic_frame({0, 8, 8});
  f.suns.push_back(sun({0.0f, -1.0f, 0.0001f}, 10000.0f, true));
  f.suns[0].light.cascades = build_cascades(2, 0.1f, 60.0f, 15.0f, 0.2f);
  const auto grey = material(Color::srgb(0.7f, 0.7f, 0.7f));
  f.draws.push_back({assets.meshes.add(plane_mesh(6)), grey, glm::mat4(1.0f)});
  DrawItem caster{assets.meshes.add(cube_mesh()), grey, glm::translate(glm::mat4(1.0f), glm::vec3(2.5f, 2.0f, 0.0f))};
  f.draws.push_back(caster);
  Pixels p = draw(f, 160, 90, "shadow");
  auto ground_px = [&](glm::vec3 w) {
    auto px = world_to_viewport(f.camera, glm::vec2(160, 90), w);
    return p.luma(static_cast<std::uint32_t>(px->x), static_cast<std::uint32_t>(px->y));
  };
  const float shadowed = ground_px({2.5f, 0, 0}), open = ground_px({-2.5f, 0, 0});
  EXPECT_LT(shadowed, open - 40.0f) << "under the cube " << shadowed << ", open ground " << open;

  // The same caster marked as no shadow caster, and a ground that does not receive, both lose it.
  f.draws[1].casts_shadows = false;
  EXPECT_NEAR(draw(f).luma(120, 60), p.luma(50, 60), 3.0f);
  f.draws[1].casts_shadows = true;
  f.draws[0].receives_shadows = false;
  Pixels no_receive = draw(f);
  auto px = world_to_viewport(f.camera, glm::vec2(160, 90), {2.5f, 0, 0});
  EXPECT_GT(no_receive.luma(static_cast<std::uint32_t>(px->x), static_cast<std::uint32_t>(px->y)), open - 3.0f);
}

TEST_F(RenderFixture, UnlitIgnoresEveryLight) {
  Frame f = basic_frame({0, 0, 3});
  f.camera.tonemapping = Tonemapping::None;
  f.draws.push_back({assets.meshes.add(quad_mesh(2)), material(Color::linear(0.2f, 0.5f, 0.1f), true), glm::mat4(1.0f)});
  const glm::ivec4 dark = draw(f).at(80, 45);
  f.suns.push_back(sun({0, 0, -1}, 100000.0f));
  f.ambient.brightness = 20000.0f;
  f.point_lights.push_back({PointLight{Color::white(), 1e6f, 10.0f}, glm::vec3(0, 0, 1)});
  const glm::ivec4 lit = draw(f).at(80, 45);
  EXPECT_EQ(dark, lit);
  EXPECT_NEAR(lit.g, 188, 1);  // linear 0.5 in sRGB
}
