/*
 * Checks how the saved graphics settings reach the renderer settings, the lights and the main
 * camera. The fixture runs apply_graphics_settings in a headless app with one camera and one sun;
 * its tests write the settings or the theme's bloom, run a frame and read the components back.
 * camera_effects is also tested on its own, as a function from settings and a bloom intensity to a
 * set of optional effects. The last fixture test keeps one camera through many changes, because it
 * checks what a change takes away as well as what it adds.
 */
#include "graphics/graphics_settings.hpp"

#include "ui/settings/setting_steps.hpp"

#include <gtest/gtest.h>

namespace kestrune::graphics {
namespace {

using namespace engine::prelude;
using engine::render::Camera3d;
using engine::render::DirectionalLight;
using engine::render::RendererSettings;
using engine::render::ShadowFilter;
using save::QualityLevel;

class GraphicsSettings : public ::testing::Test {
 protected:
  // The camera and the sun are spawned before the first update, so that frame already applies the
  // default settings to them and a test starts from a settled state.
  void SetUp() override {
    app_.add_plugins(HeadlessPlugins{});
    app_.insert_resource(save::GameSettings{});
    app_.insert_resource(ThemeBloom{});
    app_.insert_resource(RendererSettings{});
    app_.add_systems(Update, apply_graphics_settings);
    camera_ = world().spawn(Camera3d{}, input::MainCamera{});
    sun_ = world().spawn(DirectionalLight{});
    app_.update();
  }
  World& world() { return app_.world(); }
  // Runs a frame after the write, so a test can read the outcome as soon as this returns.
  void set_shadows(QualityLevel level) {
    world().resource_mut<save::GameSettings>()->shadow_quality = level;
    app_.update();
  }

  App app_;
  Entity camera_;
  Entity sun_;
};

// Off has the same map size and single cascade as low; the shadow flag and the filter are what
// tell them apart. With one cascade the first bound is also the last, hence 90, while two or more
// start at 30 and still end at 90.
TEST_F(GraphicsSettings, ShadowQualityReachesRendererLightsAndCamera) {
  struct Case {
    QualityLevel level;
    std::uint32_t map_size;
    std::size_t cascades;
    float first_bound;
    bool shadows;
    ShadowFilter filter;
  };
  const std::vector<Case> cases = {
      {QualityLevel::off, 1024, 1, 90.0f, false, ShadowFilter::Hardware2x2},
      {QualityLevel::low, 1024, 1, 90.0f, true, ShadowFilter::Gaussian},
      {QualityLevel::medium, 1024, 2, 30.0f, true, ShadowFilter::Gaussian},
      {QualityLevel::high, 2048, 2, 30.0f, true, ShadowFilter::Gaussian},
      {QualityLevel::ultra, 4096, 3, 30.0f, true, ShadowFilter::Gaussian},
  };
  // The rows share one app, so each also checks the change from the row above, such as the
  // cascades growing from one bound to two.
  for (const Case& c : cases) {
    set_shadows(c.level);
    const auto& light = *world().get<DirectionalLight>(sun_);
    EXPECT_EQ(world().resource<RendererSettings>()->shadow_map_size, c.map_size);
    // Stops the test on a wrong count, since front() and back() on an empty vector are undefined.
    ASSERT_EQ(light.cascades.bounds.size(), c.cascades);
    EXPECT_FLOAT_EQ(light.cascades.bounds.front(), c.first_bound);
    EXPECT_FLOAT_EQ(light.cascades.bounds.back(), 90.0f);
    EXPECT_FLOAT_EQ(light.cascades.overlap, 0.2f);
    EXPECT_FLOAT_EQ(light.cascades.minimum_distance, 0.1f);
    EXPECT_EQ(light.shadows_enabled, c.shadows);
    EXPECT_EQ(world().get<Camera3d>(camera_)->shadow_filter, c.filter);
  }
}

// The settings were applied before the second light existed, so its arrival alone has to make the
// system run again.
TEST_F(GraphicsSettings, ANewSunIsSetInItsFirstFrameAndNothingRunsWithoutAChange) {
  set_shadows(QualityLevel::ultra);
  const Entity second = world().spawn(DirectionalLight{});
  app_.update();
  EXPECT_TRUE(world().get<DirectionalLight>(second)->shadows_enabled);
  EXPECT_EQ(world().get<DirectionalLight>(second)->cascades.bounds.size(), 3u);

  // Without any change the lights are left alone.
  world().get_mut<DirectionalLight>(sun_)->shadows_enabled = false;
  // The flag cleared by hand is a probe: had the system run in this frame, it would have set it
  // back to true. Writing to a light must therefore not wake the system either.
  app_.update();
  EXPECT_FALSE(world().get<DirectionalLight>(sun_)->shadows_enabled);
  // A new theme's bloom re-applies the settings.
  world().resource_mut<ThemeBloom>()->intensity = 0.3f;
  // Bloom has no bearing on a light's shadows, so the restored flag shows that the settings were
  // applied as a whole and not just the bloom.
  app_.update();
  EXPECT_TRUE(world().get<DirectionalLight>(sun_)->shadows_enabled);
}

// The prepass is kept only where an effect reads the depth before shading anyway.
TEST_F(GraphicsSettings, TheDepthPrepassRunsOnlyWhenAnEffectNeedsTheDepthFirst) {
  struct Case {
    const char* name;
    std::uint8_t preset;
    QualityLevel occlusion;
    bool contact_shadows;
    bool prepass;
  };
  // The first four rows are the presets with their own values. The last three separate the effects
  // from the preset: High loses the prepass without occlusion, and Low gains it from either effect
  // alone.
  const std::vector<Case> cases = {
      {"Low", 0, QualityLevel::off, false, false},
      {"Medium", 1, QualityLevel::low, false, true},
      {"High", 2, QualityLevel::medium, false, true},
      {"Ultra", 3, QualityLevel::high, true, true},
      {"High without occlusion", 2, QualityLevel::off, false, false},
      {"Low with contact shadows", 0, QualityLevel::off, true, true},
      {"Low with occlusion", 0, QualityLevel::ultra, false, true},
  };
  for (const Case& c : cases) {
    auto& settings = *world().resource_mut<save::GameSettings>();
    // The preset goes first, so that the row's own occlusion and contact shadows have the last
    // word.
    ui::settings::apply_quality_preset(settings, c.preset);
    settings.ambient_occlusion = c.occlusion;
    settings.contact_shadows = c.contact_shadows;
    app_.update();
    EXPECT_EQ(world().resource<RendererSettings>()->depth_prepass, c.prepass) << c.name;
  }
}

// The settings do not change between the two updates, so the new camera itself has to trigger the
// work. Hardware2x2 is the filter that goes with shadows off.
TEST_F(GraphicsSettings, ANewMainCameraGetsTheSettings) {
  set_shadows(QualityLevel::off);
  const Entity second = world().spawn(Camera3d{}, input::MainCamera{});
  app_.update();
  EXPECT_EQ(world().get<Camera3d>(second)->shadow_filter, ShadowFilter::Hardware2x2);
}

}  // namespace
}  // namespace kestrune::graphics

namespace kestrune::graphics {
namespace {

using namespace engine::render;

TEST(CameraEffects, EachSettingGivesItsEffect) {
  save::GameSettings s;
  s.anti_aliasing = save::AntiAliasing::off;
  s.sharpening = save::Sharpening::off;
  s.ambient_occlusion = save::QualityLevel::off;
  s.contact_shadows = false;
  s.bloom = false;
  s.motion_blur = false;
  // The bloom intensity is above zero here on purpose: it must not switch bloom on while the
  // setting is off.
  const PostEffects none = camera_effects(s, 0.4f);
  EXPECT_FALSE(none.fxaa || none.smaa || none.taa || none.motion_blur || none.sharpening ||
               none.ambient_occlusion || none.contact_shadows || none.bloom || none.motion_vector_prepass);

  struct Case {
    save::AntiAliasing aa;
    std::optional<SmaaPreset> smaa;
    bool fxaa;
    bool taa;
  };
  // Each row expects exactly one method. The SMAA preset is compared as an optional, so an absent
  // effect has to match nullopt and a present one its preset.
  for (const Case& c : std::vector<Case>{{save::AntiAliasing::fxaa, std::nullopt, true, false},
                                         {save::AntiAliasing::smaa, SmaaPreset::High, false, false},
                                         {save::AntiAliasing::smaa_ultra, SmaaPreset::Ultra, false, false},
                                         {save::AntiAliasing::taa, std::nullopt, false, true}}) {
    s.anti_aliasing = c.aa;
    const PostEffects e = camera_effects(s, 0.0f);
    EXPECT_EQ(e.fxaa.has_value(), c.fxaa);
    EXPECT_EQ(e.taa.has_value(), c.taa);
    EXPECT_EQ(e.smaa ? std::optional(e.smaa->preset) : std::nullopt, c.smaa);
    if (e.fxaa) {
      EXPECT_EQ(e.fxaa->edge_threshold, Sensitivity::High);
    }
    // Temporal anti-aliasing blends in earlier frames, so a newly built effect starts with its
    // reset flag set.
    if (e.taa) {
      EXPECT_TRUE(e.taa->reset);
    }
  }

  for (auto [level, strength] :
       {std::pair{save::Sharpening::low, 0.3f}, std::pair{save::Sharpening::high, 0.6f}}) {
    s.sharpening = level;
    const auto sharpening = camera_effects(s, 0.0f).sharpening;
    // Stops here if the effect is missing, because the lines below dereference the optional.
    ASSERT_TRUE(sharpening);
    EXPECT_FLOAT_EQ(sharpening->sharpening_strength, strength);
    EXPECT_FALSE(sharpening->denoise);
  }
  for (auto [level, quality] : {std::pair{save::QualityLevel::low, SsaoQuality::Low},
                                std::pair{save::QualityLevel::ultra, SsaoQuality::Ultra}}) {
    s.ambient_occlusion = level;
    const auto ao = camera_effects(s, 0.0f).ambient_occlusion;
    ASSERT_TRUE(ao);
    EXPECT_EQ(ao->quality_level, quality);
  }
  s.bloom = true;
  s.motion_blur = true;
  s.contact_shadows = true;
  // The loops have left temporal anti-aliasing, high sharpening and ultra occlusion in s, so these
  // three effects are built alongside the others. The bloom intensity is the argument passed in.
  const PostEffects all = camera_effects(s, 0.4f);
  ASSERT_TRUE(all.bloom && all.motion_blur && all.contact_shadows);
  EXPECT_FLOAT_EQ(all.bloom->intensity, 0.4f);
  EXPECT_FLOAT_EQ(all.bloom->low_frequency_boost, 0.7f);
  EXPECT_EQ(all.bloom->max_mip_dimension, 512u);
  EXPECT_FLOAT_EQ(all.motion_blur->shutter_angle, 0.5f);
  EXPECT_EQ(all.motion_blur->samples, 2u);
  EXPECT_EQ(all.contact_shadows->steps, 16u);
}

TEST_F(GraphicsSettings, TheCameraCarriesExactlyTheWantedEffects) {
  // Fetches the resource anew for each write instead of holding on to a reference, so that each
  // change is made through a fresh Mut and is noticed by the next frame.
  auto settings = [&] { return world().resource_mut<save::GameSettings>(); };
  settings()->anti_aliasing = save::AntiAliasing::taa;
  settings()->motion_blur = false;
  app_.update();
  EXPECT_NE(world().get<TemporalAntiAliasing>(camera_), nullptr);
  // Puts the prepass on the camera by hand, so that the switch away from temporal anti-aliasing
  // has something to remove.
  world().insert(camera_, MotionVectorPrepass{});

  // From temporal to fast approximate: one anti-aliasing, and no prepass without motion blur.
  settings()->anti_aliasing = save::AntiAliasing::fxaa;
  app_.update();
  EXPECT_EQ(world().get<TemporalAntiAliasing>(camera_), nullptr);
  EXPECT_EQ(world().get<Smaa>(camera_), nullptr);
  EXPECT_NE(world().get<Fxaa>(camera_), nullptr);
  EXPECT_EQ(world().get<MotionVectorPrepass>(camera_), nullptr);

  // From temporal with motion blur to none: the prepass motion blur needs stays.
  settings()->anti_aliasing = save::AntiAliasing::taa;
  settings()->motion_blur = true;
  app_.update();
  // Inserted again because the earlier switch took it away.
  world().insert(camera_, MotionVectorPrepass{});
  settings()->anti_aliasing = save::AntiAliasing::off;
  app_.update();
  EXPECT_EQ(world().get<Fxaa>(camera_), nullptr);
  EXPECT_EQ(world().get<TemporalAntiAliasing>(camera_), nullptr);
  EXPECT_NE(world().get<MotionBlur>(camera_), nullptr);
  EXPECT_NE(world().get<MotionVectorPrepass>(camera_), nullptr);

  // Contact shadows reach the camera and the sun; the theme's bloom reaches the camera.
  settings()->contact_shadows = true;
  settings()->bloom = true;
  app_.update();
  EXPECT_NE(world().get<ContactShadows>(camera_), nullptr);
  EXPECT_TRUE(world().get<DirectionalLight>(sun_)->contact_shadows_enabled);
  // Bloom is already on the camera, so the existing component has to take the new intensity
  // without a change of settings.
  world().resource_mut<ThemeBloom>()->intensity = 0.35f;
  app_.update();
  ASSERT_NE(world().get<Bloom>(camera_), nullptr);
  EXPECT_FLOAT_EQ(world().get<Bloom>(camera_)->intensity, 0.35f);
  // The theme still has an intensity of 0.35, but the player's setting decides, and the component
  // has to go.
  settings()->bloom = false;
  app_.update();
  EXPECT_EQ(world().get<Bloom>(camera_), nullptr);
}

}  // namespace
}  // namespace kestrune::graphics
