#include "graphics/graphics_settings.hpp"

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
  void set_shadows(QualityLevel level) {
    world().resource_mut<save::GameSettings>()->shadow_quality = level;
    app_.update();
  }

  App app_;
  Entity camera_;
  Entity sun_;
};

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
  for (const Case& c : cases) {
    set_shadows(c.level);
    const auto& light = *world().get<DirectionalLight>(sun_);
    EXPECT_EQ(world().resource<RendererSettings>()->shadow_map_size, c.map_size);
    ASSERT_EQ(light.cascades.bounds.size(), c.cascades);
    EXPECT_FLOAT_EQ(light.cascades.bounds.front(), c.first_bound);
    EXPECT_FLOAT_EQ(light.cascades.bounds.back(), 90.0f);
    EXPECT_FLOAT_EQ(light.cascades.overlap, 0.2f);
    EXPECT_FLOAT_EQ(light.cascades.minimum_distance, 0.1f);
    EXPECT_EQ(light.shadows_enabled, c.shadows);
    EXPECT_EQ(world().get<Camera3d>(camera_)->shadow_filter, c.filter);
  }
}

TEST_F(GraphicsSettings, ANewSunIsSetInItsFirstFrameAndNothingRunsWithoutAChange) {
  set_shadows(QualityLevel::ultra);
  const Entity second = world().spawn(DirectionalLight{});
  app_.update();
  EXPECT_TRUE(world().get<DirectionalLight>(second)->shadows_enabled);
  EXPECT_EQ(world().get<DirectionalLight>(second)->cascades.bounds.size(), 3u);

  // Without any change the lights are left alone.
  world().get_mut<DirectionalLight>(sun_)->shadows_enabled = false;
  app_.update();
  EXPECT_FALSE(world().get<DirectionalLight>(sun_)->shadows_enabled);
  // A new theme's bloom re-applies the settings.
  world().resource_mut<ThemeBloom>()->intensity = 0.3f;
  app_.update();
  EXPECT_TRUE(world().get<DirectionalLight>(sun_)->shadows_enabled);
}

TEST_F(GraphicsSettings, ANewMainCameraGetsTheSettings) {
  set_shadows(QualityLevel::off);
  const Entity second = world().spawn(Camera3d{}, input::MainCamera{});
  app_.update();
  EXPECT_EQ(world().get<Camera3d>(second)->shadow_filter, ShadowFilter::Hardware2x2);
}

}  // namespace
}  // namespace kestrune::graphics
