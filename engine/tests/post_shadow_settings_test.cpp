// The sun's shadow settings of the graphics quality levels, changed from frame to frame on one
// renderer: map size, cascade count and first bound, filtering, shadows on and off.
#include "post_fixture.hpp"

using namespace render_test;

// The rows run in order on one renderer, so whatever it keeps for shadows must follow each change
// of settings.
TEST_F(PostFixture, ShadowSettingsChangeBetweenFrames) {
  Frame f = basic_frame({0, 8, 8});
  SunLight sun;
  // The light falls almost straight down, which puts the shadow of the raised cube right beneath
  // it at x = 2.5.
  sun.direction = glm::normalize(glm::vec3(0.0f, -1.0f, 0.0001f));
  f.suns.push_back(sun);
  const auto grey = material(Color::srgb(0.7f, 0.7f, 0.7f));
  f.draws.push_back({assets.meshes.add(plane_mesh(6)), grey, glm::mat4(1.0f)});
  f.draws.push_back(
      {assets.meshes.add(cube_mesh()), grey, glm::translate(glm::mat4(1.0f), {2.5f, 2.0f, 0.0f})});
  const glm::uvec2 size(160, 90);
  const glm::uvec2 under = pixel_of(f, {2.5f, 0, 0.0f}, size);
  // Mirrors the shaded point across x = 0, where the camera stands, so both should look alike when
  // there is no shadow.
  const glm::uvec2 open = pixel_of(f, {-2.5f, 0, 0}, size);

  struct Row {
    bool enabled;
    std::uint32_t map_size, cascades;
    float first_far;
    ShadowFilter filter;
  };
  // Starting and ending with shadows off covers switching them on as well as off. Between the
  // third and fourth rows only the map size changes, from 1024 to 2048. The single-cascade rows
  // put the first bound at 90, the full shadow distance.
  const Row rows[] = {
      {false, 1024, 1, 90.0f, ShadowFilter::Hardware2x2}, {true, 1024, 1, 90.0f, ShadowFilter::Gaussian},
      {true, 1024, 2, 30.0f, ShadowFilter::Gaussian},     {true, 2048, 2, 30.0f, ShadowFilter::Gaussian},
      {true, 4096, 3, 30.0f, ShadowFilter::Gaussian},     {true, 2048, 2, 30.0f, ShadowFilter::Hardware2x2},
      {false, 1024, 1, 90.0f, ShadowFilter::Hardware2x2},
  };
  for (const Row& r : rows) {
    renderer->set_settings({r.map_size});
    f.suns[0].light.shadows_enabled = r.enabled;
    f.suns[0].light.cascades = build_cascades(r.cascades, 0.1f, 90.0f, r.first_far, 0.2f);
    f.camera.shadow_filter = r.filter;
    const Pixels p = draw(f, size.x, size.y);
    // Measured within one picture, so it stays near 0 without shadows whatever the overall
    // brightness.
    const float shade = p.luma(open.x, open.y) - p.luma(under.x, under.y);
    if (r.enabled) {
      EXPECT_GT(shade, 30.0f) << r.map_size << " texels, " << r.cascades << " cascades";
    } else {
      EXPECT_NEAR(shade, 0.0f, 3.0f) << "shadows off";
    }
  }
}
