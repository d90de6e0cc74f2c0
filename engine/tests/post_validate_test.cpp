/*
 * Feeds the effects settings that make no sense and checks that drawing copes. Non-finite values
 * must leave the image exactly as it is without the effect, while finite but extreme ones must
 * still give a picture that shows the scene.
 */
#include "post_fixture.hpp"

#include <limits>

using namespace render_test;

// A setting that is not a finite number turns its effect off; the image is drawn as without it.
TEST_F(PostFixture, EffectsWithNonFiniteSettingsAreTurnedOff) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  Frame f = basic_frame({0, 1.2f, 1.6f}, {0, 0, 0});
  SunLight sun;
  sun.direction = glm::normalize(glm::vec3(-0.7f, -0.7f, 0.0f));
  // Without this opt-in the contact shadow case would pass whatever its settings, since the sun
  // would cast none.
  sun.light.contact_shadows_enabled = true;
  f.suns.push_back(sun);
  f.draws.push_back(
      {assets.meshes.add(plane_mesh(3)), material(Color::srgb(0.7f, 0.7f, 0.7f)), glm::mat4(1.0f)});
  f.draws.push_back({assets.meshes.add(cube_mesh(0.1f)), material(Color::linear(6, 6, 6), true),
                     glm::translate(glm::mat4(1.0f), {0, 0.1f, 0})});
  const Pixels plain = draw(f);

  // Each case enables one effect and puts the bad value into one of its fields, keeping the others
  // ordinary, so a mismatch points at that field. The lambdas capture nothing and so convert to
  // plain function pointers.
  struct Case {
    const char* name;
    void (*spoil)(PostEffects&, float);
  };
  const Case cases[] = {
      {"bloom intensity", [](PostEffects& e, float v) { e.bloom = Bloom{}, e.bloom->intensity = v; }},
      {"bloom scale", [](PostEffects& e, float v) { e.bloom = Bloom{}, e.bloom->scale.y = v; }},
      {"motion blur",
       [](PostEffects& e, float v) {
         e.motion_blur = MotionBlur{v, 2};
       }},
      {"sharpening",
       [](PostEffects& e, float v) {
         e.sharpening = ContrastAdaptiveSharpening{true, v, false};
       }},
      {"occlusion",
       [](PostEffects& e, float v) {
         e.ambient_occlusion = ScreenSpaceAmbientOcclusion{{}, v, 0.25f};
       }},
      {"contact",
       [](PostEffects& e, float v) {
         e.contact_shadows = ContactShadows{16, 0.1f, v};
       }},
  };
  for (const Case& c : cases) {
    for (float bad : {nan, inf}) {
      // Clears the effect of the previous case; otherwise two would be active and the name in the
      // message could mislead.
      f.camera.post = {};
      c.spoil(f.camera.post, bad);
      EXPECT_EQ(draw(f).rgba, plain.rgba) << c.name << " " << bad;
    }
  }
}

// Out-of-range but finite settings are clamped: drawing them never fails.
TEST_F(PostFixture, ExtremeSettingsStillDraw) {
  Frame f = flat_frame();
  f.draws.push_back(square(Color::linear(4, 4, 4), {0, 0, 0}));
  f.camera.post.bloom = Bloom{};
  f.camera.post.bloom->max_mip_dimension = 0;
  f.camera.post.bloom->low_frequency_boost_curvature = 1.0f;
  f.camera.post.bloom->high_pass_frequency = 0.0f;
  // The effects stay on together in this test, so their extreme settings also meet within a single
  // frame.
  f.camera.post.motion_blur = MotionBlur{1e6f, 1000000};
  f.camera.post.contact_shadows = ContactShadows{1000000, -1.0f, 1e6f};
  // The casts make quality values far outside the named levels, which must not be used directly to
  // pick a level's parameters.
  f.camera.post.ambient_occlusion = ScreenSpaceAmbientOcclusion{static_cast<SsaoQuality>(200), -5.0f, -1.0f};
  f.camera.post.smaa = Smaa{static_cast<SmaaPreset>(99)};
  f.camera.post.fxaa = Fxaa{true, static_cast<Sensitivity>(42), static_cast<Sensitivity>(42)};
  const Pixels p = draw(f);
  // Pixel (80, 45) is the centre of the image, where the square at the origin lies; a blank or
  // blackened picture would fail here.
  EXPECT_GT(p.luma(80, 45), 100.0f) << "the square is still there";
}
