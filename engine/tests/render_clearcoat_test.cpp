#include "render_fixture.hpp"

#include "engine/mesh/shapes.hpp"

using namespace render_test;


TEST_F(RenderFixture, ClearcoatAddsASharpHighlightOverARoughBase) {
  Frame f = basic_frame({0, 0, 4});
  f.camera.tonemapping = Tonemapping::None;
  f.ambient.brightness = 200.0f;
  SunLight s;
  // From above the camera, so the coat's mirror point sits above the sphere's centre.
  s.direction = glm::normalize(glm::vec3(0.0f, -0.35f, -1.0f));
  s.light.illuminance = 3000.0f;
  f.suns.push_back(s);
  const Handle<Mesh> sphere = assets.meshes.add(*engine::mesh::icosphere(1.0f, 5));
  StandardMaterial rough;
  rough.base_color = Color::srgb(0.35f, 0.35f, 0.35f);
  rough.perceptual_roughness = 0.95f;
  f.draws.push_back({sphere, assets.materials.add(rough), glm::mat4(1.0f)});
  const Pixels plain = draw(f, 160, 160, "clearcoat_off");

  StandardMaterial coated = rough;
  coated.clearcoat = 1.0f;
  coated.clearcoat_perceptual_roughness = 0.1f;
  f.draws[0].material = assets.materials.add(coated);
  const Pixels coat = draw(f, 160, 160, "clearcoat_on");

  // The mirror point: the half vector of view and light on the sphere.
  const glm::vec3 h = glm::normalize(glm::vec3(0, 0, 1) + -s.direction);
  const glm::vec2 spot = *world_to_viewport(f.camera, glm::vec2(160, 160), h);
  const auto sx = static_cast<std::uint32_t>(spot.x), sy = static_cast<std::uint32_t>(spot.y);
  EXPECT_GT(coat.luma(sx, sy), plain.luma(sx, sy) + 60.0f) << "the coat's highlight";
  // Away from the highlight the coat only takes a little light from the base.
  const glm::vec2 side = *world_to_viewport(f.camera, glm::vec2(160, 160), {0.6f, -0.5f, 0.62f});
  const auto ax = static_cast<std::uint32_t>(side.x), ay = static_cast<std::uint32_t>(side.y);
  EXPECT_NEAR(coat.luma(ax, ay), plain.luma(ax, ay), 12.0f);
  EXPECT_GT(plain.luma(ax, ay), 20.0f);

  // A rough coat spreads the same light: a lower peak than the sharp one.
  coated.clearcoat_perceptual_roughness = 0.6f;
  f.draws[0].material = assets.materials.add(coated);
  EXPECT_LT(draw(f, 160, 160).luma(sx, sy), coat.luma(sx, sy) - 30.0f);
}
