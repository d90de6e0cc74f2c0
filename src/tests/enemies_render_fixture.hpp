/*
 * Sets up a whole drawable world in one constructor, so a test only has to spawn a model, step the
 * app with frames() and look at the picture from pixels(). The constructor stops early when no
 * renderer could be made, which leaves ready false and target unset, so a test has to check ready
 * before it uses the rest. Time is stepped by hand at 1/60 s an update, so a pose depends on the
 * number of frames run and not on how fast the machine draws them.
 */
#pragma once
// An offscreen app with the game's assets, scenes, animation and the enemy animation systems, a
// ground, a sun and a camera drawing into an image; for looking at enemy models.
#include "enemies/animation.hpp"
#include "kr_sim/config/load.hpp"

#include "engine/animation/animation_plugin.hpp"
#include "engine/app/headless.hpp"
#include "engine/app/schedules.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/mesh/shapes.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/scene/scene_plugin.hpp"
#include "engine/time/time_plugin.hpp"
#include "engine/transform/transform_plugin.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace enemies_render {

inline std::shared_ptr<const kr_sim::config::GameConfig> game_config() {
  auto loaded = kr_sim::config::load_game_config(OV_SOURCE_DIR "/config.json");
  EXPECT_TRUE(loaded.ok());
  return std::make_shared<const kr_sim::config::GameConfig>(std::move(loaded).value());
}

struct Fixture {
  engine::app::App app;
  engine::render::Handle<engine::render::Image> target;
  engine::transform::Transform camera_at;
  std::uint32_t width, height;
  bool ready = false;

  Fixture(std::uint32_t w, std::uint32_t h, engine::transform::Transform camera) : camera_at(camera), width(w), height(h) {
    using namespace engine;
    app.add_plugins(app::HeadlessPlugins{}, assets::AssetPlugin(std::filesystem::path(OV_SOURCE_DIR) / "assets"),
                    render::RenderPlugin(render::RenderPlugin::Surface::Offscreen), scene::ScenePlugin{},
                    animation::AnimationPlugin{});
    // Without a renderer there is nothing to draw into: the constructor leaves with ready still
    // false, before the enemy systems, the target, the ground, the camera and the light exist.
    if (!app.world().resource<render::RenderBackend>()->renderer) return;
    ready = true;
    // 60 calls of update() make one second of animation, however long they really take.
    app.insert_resource(engine::time::TimeUpdateStrategy::manual_duration(engine::time::seconds(1.0 / 60)));
    app.init_resource<kestrune::enemies::EnemyAnimations>();
    // The chain fixes the order within one Update: animations are attached first, and the joint
    // search then runs after them in the same frame.
    app.add_systems(app::Update, ecs::chain(ecs::system(kestrune::enemies::attach_enemy_animations),
                                            ecs::system(kestrune::enemies::find_tucked_joints)));
    // This has to sit between the two: before animate, the clip's pose would overwrite the tucked
    // joints; after propagate, the change would miss this frame's global transforms.
    app.add_systems(app::PostUpdate, ecs::system(kestrune::enemies::tuck_joints)
                                         .after(animation::AnimationSystems::animate)
                                         .before(transform::TransformSystems::propagate));
    const render::RenderStores stores = *render::find_render_stores(app.world());
    target = stores.images.add(render::Image::target(width, height));
    render::StandardMaterial ground;
    ground.base_color = render::Color::srgb(0.32f, 0.42f, 0.26f);
    ground.perceptual_roughness = 0.95f;
    app.world().spawn(render::Mesh3d{stores.meshes.add(mesh::plane(40.0f, 40.0f))},
                      render::MeshMaterial3d{stores.materials.add(ground)}, transform::Transform{});
    app.world().resource_mut<render::ClearColor>()->color = render::Color::srgb(0.55f, 0.68f, 0.82f);
    render::Camera3d cam;
    cam.target = target;
    app.world().spawn(cam, camera_at);
    render::DirectionalLight sun;
    sun.illuminance = 9000.0f;
    sun.shadows_enabled = true;
    // Only the direction matters for a directional light, so it stands at the origin and looks
    // down and slightly to the side.
    app.world().spawn(sun, transform::Transform::from_xyz(0, 0, 0).looking_at(glm::vec3(-0.4f, -1.0f, -0.6f)));
    app.world().resource_mut<render::AmbientLight>()->brightness = 700.0f;
  }

  engine::assets::AssetServer& server() { return *app.world().find_resource<engine::assets::AssetServer>(); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Waiting before each update means that what one frame asked the server to load is there for
      // the next, so n frames show the same models on a slow disk as on a fast one.
      server().wait_idle();
      app.update();
    }
  }

  // Reads the image back and writes it below OV_RENDER_TEST_PNG when that is set.
  std::vector<std::uint8_t> pixels(const std::string& png) {
    // This reads what the last update drew into the target, so call frames() first.
    auto px = app.world().resource_mut<engine::render::RenderBackend>()->renderer->read_pixels(target);
    if (const char* dir = std::getenv("OV_RENDER_TEST_PNG")) {
      std::filesystem::create_directories(dir);
      engine::render::write_png(std::string(dir) + "/" + png + ".png", width, height, px);
    }
    return px;
  }
};

}  // namespace enemies_render
