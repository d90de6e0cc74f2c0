/*
 * Checks two effects that darken surfaces near other geometry, ambient occlusion and contact
 * shadows. Each test compares a pixel that should darken with an open one that should hardly
 * change, against a picture drawn without the effect. Both repeat this with the renderer's depth
 * prepass on and off, as the effects must work from either source of depth.
 */
#include "post_fixture.hpp"

using namespace render_test;

namespace {

SunLight overhead_sun(glm::vec3 direction) {
  SunLight s;
  s.direction = glm::normalize(direction);
  s.light.illuminance = 20000.0f;
  return s;
}

}  // namespace

TEST_F(PostFixture, AmbientOcclusionDarkensAConcaveCornerMoreThanTheFloor) {
  Frame f = basic_frame({0, 1.0f, 1.5f}, {0, 0.2f, -0.5f});
  const auto grey = material(Color::srgb(0.7f, 0.7f, 0.7f));
  f.draws.push_back({assets.meshes.add(plane_mesh(4)), grey, glm::mat4(1.0f)});
  // A wall standing on the floor, its front face at z = -0.5.
  f.draws.push_back(
      {assets.meshes.add(cube_mesh()), grey,
       glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0.5f, -1.0f)), glm::vec3(4, 1, 1))});
  const glm::uvec2 size(320, 180);
  // This point is 0.08 in front of the wall's face at z = -0.5, while the floor point is 0.8 away
  // from it.
  const glm::uvec2 corner = pixel_of(f, {0, 0.0f, -0.42f}, size);
  const glm::uvec2 floor = pixel_of(f, {0, 0, 0.3f}, size);
  const Pixels off = draw(f, size.x, size.y, "ao_off");
  // From the renderer's depth prepass, or from the chain's own when the renderer has none.
  for (bool scene_depth : {true, false}) {
    renderer->set_settings({2048, scene_depth});
    for (SsaoQuality q : {SsaoQuality::Low, SsaoQuality::Medium, SsaoQuality::High, SsaoQuality::Ultra}) {
      f.camera.post.ambient_occlusion = ScreenSpaceAmbientOcclusion{q, 0.7285f, 0.25f};
      const Pixels on = draw(f, size.x, size.y, q == SsaoQuality::High ? "ao_high" : nullptr);
      const float corner_drop = off.luma(corner.x, corner.y) - on.luma(corner.x, corner.y);
      const float floor_drop = off.luma(floor.x, floor.y) - on.luma(floor.x, floor.y);
      // Drops are compared instead of brightness, because the two points need not be equally lit
      // to begin with.
      EXPECT_GT(corner_drop, floor_drop + 10.0f) << "quality " << int(q) << ", scene depth " << scene_depth;
      EXPECT_LT(floor_drop, 4.0f) << "quality " << int(q) << ", scene depth " << scene_depth;
    }
  }
  f.camera.post.ambient_occlusion.reset();
  // The loop leaves the renderer without its depth prepass, yet the first picture was drawn before
  // any settings were changed: the image must not depend on that choice.
  EXPECT_EQ(draw(f, size.x, size.y).rgba, off.rgba);
  EXPECT_EQ(post_textures(), 0u);
}

TEST_F(PostFixture, ContactShadowsDarkenTheFootOfASmallObject) {
  Frame f = basic_frame({0, 1.2f, 1.6f}, {0, 0, 0});
  f.ambient.brightness = 300.0f;
  // The light falls at 45 degrees, so the cube, 0.1 high with its left side at x = -0.05, shades
  // the floor to about x = -0.15. The foot point at x = -0.08 is inside that strip; the open one
  // at z = 0.4 is beside it.
  f.suns.push_back(overhead_sun({-0.7f, -0.7f, 0.0f}));  // from +X, low: the shadow falls to -X
  const auto grey = material(Color::srgb(0.7f, 0.7f, 0.7f));
  f.draws.push_back({assets.meshes.add(plane_mesh(3)), grey, glm::mat4(1.0f)});
  f.draws.push_back(
      {assets.meshes.add(cube_mesh(0.05f)), grey, glm::translate(glm::mat4(1.0f), {0, 0.05f, 0})});
  const glm::uvec2 size(160, 90);
  const glm::uvec2 foot = pixel_of(f, {-0.08f, 0, 0}, size);
  const glm::uvec2 open = pixel_of(f, {0.0f, 0, 0.4f}, size);
  const Pixels off = draw(f, size.x, size.y, "contact_off");

  f.camera.post.contact_shadows = ContactShadows{};
  // The camera's component is not enough by itself: a sun must opt in too, which the next line
  // does.
  EXPECT_EQ(draw(f).rgba, off.rgba) << "the sun has not asked for contact shadows";
  f.suns[0].light.contact_shadows_enabled = true;
  for (bool scene_depth : {true, false}) {
    renderer->set_settings({2048, scene_depth});
    const Pixels on = draw(f, size.x, size.y, scene_depth ? "contact_on" : nullptr);
    EXPECT_LT(on.luma(foot.x, foot.y), off.luma(foot.x, foot.y) - 20.0f) << "scene depth " << scene_depth;
    EXPECT_NEAR(on.luma(open.x, open.y), off.luma(open.x, open.y), 3.0f) << "scene depth " << scene_depth;
  }
  // Draw 0 is the floor, the surface both sampled points lie on.
  f.draws[0].receives_shadows = false;
  EXPECT_NEAR(draw(f, size.x, size.y).luma(foot.x, foot.y), off.luma(foot.x, foot.y), 3.0f)
      << "a surface that receives no shadows gets no contact shadows either";
}
