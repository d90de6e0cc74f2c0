/*
 * Tests the choice of the scene image's size and the two systems that keep the image in step with
 * the settings and the window. The first test feeds a table of windows, scale factors and settings
 * through the pure functions. The others build a headless app in which setup_scene_view runs at
 * startup and update_scene_view on each update, then change a resource, update again and compare
 * the stored image with SceneImage. Nothing is drawn, so no GPU is needed.
 */
#include "render_scale/render_scale.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ui/interaction.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/style.hpp"

namespace kestrune::render_scale {
namespace {

using namespace engine::prelude;
using engine::render::Camera2d;
using engine::render::Camera3d;
using Images = engine::assets::Assets<engine::render::Image>;
using engine::window::PrimaryWindow;

TEST(RenderScale, ImageSizes) {
  struct Case {
    glm::uvec2 window;
    float scale_factor;
    float setting;
    glm::uvec2 image;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // An automatic scale of 0.7 turns 2560 by 1440 into 1792 by 1008. It applies at a factor of 1.75
  // but not at 1.5. In the capped rows, 8192 by 4096 at 4 would be 32768 by 16384, so both sides
  // are halved to bring the longer one to 16384.
  const std::vector<Case> cases = {
      {{2560, 1440}, 2.0f, 0.0f, {1792, 1008}},  // automatic on a dense display: 0.7
      {{2560, 1440}, 1.5f, 0.0f, {2560, 1440}},  // automatic otherwise: 1
      {{2560, 1440}, 1.75f, 0.0f, {1792, 1008}},
      {{1280, 720}, 2.0f, 0.5f, {640, 360}},  // a setting wins whatever the scale factor
      {{1280, 720}, 1.0f, 0.5f, {640, 360}},
      {{1920, 1080}, 1.0f, 0.85f, {1632, 918}},
      {{1, 1}, 1.0f, 0.5f, {1, 1}},            // never 0 wide
      {{3, 3}, 1.0f, 0.5f, {2, 2}},            // 1.5 rounds away from zero
      {{1280, 720}, 1.0f, 1.3f, {1664, 936}},  // any positive value is used as is
      {{1280, 720}, 1.0f, nan, {1280, 720}},   // not a number counts as automatic
      {{1280, 720}, 1.0f, -1.0f, {1280, 720}},
      // Never beyond what every GPU takes: scaled down with the aspect kept.
      {{8192, 4096}, 1.0f, 4.0f, {16384, 8192}},
      {{4096, 2048}, 1.0f, 1e30f, {16384, 8192}},
      {{16384, 1}, 1.0f, 2.0f, {16384, 1}},
  };
  for (const Case& c : cases) {
    // render_scale picks the factor from the setting and the display; scene_image_size then
    // applies rounding, the minimum of 1 and the upper limit.
    const glm::uvec2 got = scene_image_size(c.window, render_scale(c.setting, c.scale_factor));
    EXPECT_EQ(got, c.image) << c.window.x << "x" << c.window.y << " factor " << c.scale_factor << " setting "
                            << c.setting;
  }
}

// The two systems on a world with a window and a main camera, without drawing anything.
class SceneView : public ::testing::Test {
 protected:
  void build(int cameras, glm::uvec2 window_size = {1920, 1080}, float scale_factor = 1.0f) {
    // A new app on each call, so a test may build several worlds in turn. camera_ holds the last
    // camera spawned, which has a meaning for the test when there is exactly one.
    app_ = std::make_unique<App>();
    app_->add_plugins(HeadlessPlugins{});
    app_->init_resource<Images>();
    app_->insert_resource(save::GameSettings{});
    PrimaryWindow window;
    window.physical_size = window_size;
    window.scale_factor = scale_factor;
    app_->insert_resource(window);
    for (int i = 0; i < cameras; ++i) camera_ = world().spawn(Camera3d{}, input::MainCamera{});
    app_->add_systems(Startup, setup_scene_view);
    app_->add_systems(Update, update_scene_view);
    // This first update runs the startup system as well as the update system, so the image already
    // exists when build returns.
    app_->update();
  }
  World& world() { return app_->world(); }
  const SceneImage* scene() { return world().resource<SceneImage>(); }
  // Reads the size of the stored image itself, because the numbers in SceneImage could be right
  // while the image was never resized. It needs scene() to be non-null.
  glm::uvec2 stored_image_size() {
    const auto* image = world().resource<Images>()->get(scene()->image);
    return {image->width, image->height};
  }

  std::unique_ptr<App> app_;
  Entity camera_;
};

TEST_F(SceneView, TheMainCameraDrawsIntoAnImageShownBehindTheInterface) {
  build(1);
  ASSERT_NE(scene(), nullptr);
  EXPECT_EQ(glm::uvec2(scene()->width, scene()->height), glm::uvec2(1920, 1080));
  EXPECT_EQ(stored_image_size(), glm::uvec2(1920, 1080));
  EXPECT_TRUE(world().resource<Images>()->get(scene()->image)->render_target);
  EXPECT_EQ(world().get<Camera3d>(camera_)->target, scene()->image);

  QueryState<const Camera2d&> interface_cameras(world());
  EXPECT_EQ(interface_cameras.query(world()).count(), 1u);
  QueryState<const engine::ui::ImageNode&, const engine::ui::GlobalZIndex&, const engine::ui::Pickable&,
             const engine::ui::Node&, With<render_scale::SceneView>>
      nodes(world());
  auto node = nodes.query(world()).single();
  ASSERT_TRUE(node);
  const auto& [image, z, pickable, layout] = *node;
  EXPECT_EQ(image.render_target, scene()->image);
  // Far below the ordinary interface, and ignored by picking, so the full-size node neither covers
  // the interface nor catches the pointer.
  EXPECT_EQ(z.value, -1000);
  EXPECT_EQ(pickable, engine::ui::Pickable::ignore());
  EXPECT_EQ(layout.width, engine::ui::Val::percent(100));
  EXPECT_EQ(layout.height, engine::ui::Val::percent(100));
}

TEST_F(SceneView, NothingIsSetUpWithoutASingleMainCamera) {
  for (int cameras : {0, 2}) {
    build(cameras);
    // With no camera or with two there is no clear choice, so nothing is created. The update
    // system has already run once without a SceneImage and must cope with that.
    EXPECT_EQ(scene(), nullptr) << cameras;
    QueryState<const Camera2d&> interface_cameras(world());
    EXPECT_EQ(interface_cameras.query(world()).count(), 0u);
  }
}

TEST_F(SceneView, TheImageFollowsTheSettingAndTheWindow) {
  build(1);
  world().resource_mut<save::GameSettings>()->render_scale = 0.85f;
  app_->update();
  EXPECT_EQ(stored_image_size(), glm::uvec2(1632, 918));
  EXPECT_EQ(glm::uvec2(scene()->width, scene()->height), glm::uvec2(1632, 918));

  // Minimised: the image keeps its last size.
  world().resource_mut<PrimaryWindow>()->physical_size = {0, 0};
  app_->update();
  EXPECT_EQ(stored_image_size(), glm::uvec2(1632, 918));

  // A move to a dense display under the automatic scale.
  world().resource_mut<save::GameSettings>()->render_scale = 0.0f;
  auto window = world().resource_mut<PrimaryWindow>();
  window->physical_size = {2560, 1440};
  window->scale_factor = 2.0f;
  app_->update();
  EXPECT_EQ(stored_image_size(), glm::uvec2(1792, 1008));
}

// Counts the frames in which SceneImage was written.
struct SceneWrites {
  int count = 0;
};
void count_scene_writes(Res<SceneImage> scene, ResMut<SceneWrites> writes) {
  if (scene.is_changed() && !scene.is_added()) ++writes->count;
}

TEST_F(SceneView, ASettingThatGivesTheSameSizeChangesNothing) {
  build(1, {1280, 720});
  world().insert_resource(SceneWrites{});
  // Last comes after Update, so a write is counted in the frame in which it happens.
  app_->add_systems(Last, count_scene_writes);
  // Gives the counter its first run before the baseline is taken, so that what build did is not
  // charged to the setting.
  app_->update();
  const int before = world().resource<SceneWrites>()->count;
  // The setting counts as changed, yet the size stays 1280 by 720. The system must compare sizes
  // before it writes, because mutable access alone would mark SceneImage as changed.
  world().resource_mut<save::GameSettings>()->render_scale = 1.0f;  // automatic gave 1 already
  app_->update();
  app_->update();
  EXPECT_EQ(world().resource<SceneWrites>()->count, before);
}

}  // namespace
}  // namespace kestrune::render_scale
