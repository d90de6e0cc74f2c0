/*
 * Runs a headless app with the registered effect systems and a stand-alone emitter to prove the
 * order inside one frame: tick, then emission, then mesh build. The emitter writes into Vfx, and
 * the test reads the particle ages and the size of the finished mesh to see which step ran when.
 */
#include "visuals/vfx/mod/register.hpp"

#include "input/main_camera.hpp"
#include "sim_bridge/frame_events.hpp"
#include "visuals/environment/camera_shake.hpp"
#include "visuals/vfx/mod/assets.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include "engine/app/headless.hpp"
#include "engine/app/schedules.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"

#include <gtest/gtest.h>

namespace {

using namespace kestrune::visuals::vfx;

// A presentation system: one burst and one sprite every frame.
void emit_in_visuals(engine::ecs::ResMut<Vfx> vfx) {
  EmitterSpec spec;
  spec.count = 3;
  // Ten seconds outlast the two frames, so no particle expires and the counts stay exact.
  spec.lifetime = {10.0f, 10.0f};
  vfx->emit_burst(spec, {0, 0, 0}, {0, 1, 0});
  vfx->additive_sprites.push_back(
      make_sprite({0, 0, 0}, 0, 1.0f, glm::vec4(1), 0.0f, ParticleKind::Billboard));
}

TEST(VfxRegister, EffectsWrittenInTheVisualsSetAreDrawnInTheSameFrame) {
  engine::app::App app;
  app.add_plugins(engine::app::HeadlessPlugins{});
  engine::render::init_render_assets(app);
  app.insert_resource(engine::time::TimeUpdateStrategy::manual_duration(engine::time::seconds(0.1)));
  register_vfx(app);
  app.add_systems(engine::app::Update,
                  engine::ecs::system(emit_in_visuals).in_set(kestrune::sim_bridge::SimVisualsSet{}));
  app.world().spawn(engine::transform::Transform::from_xyz(0, 0, 10), kestrune::input::MainCamera{});
  app.update();
  // The second frame is the one examined: it ages the first burst and then adds its own.
  app.update();
  const Vfx& vfx = *app.world().resource<Vfx>();
  // Two bursts; the first aged once by the tick that ran before this frame's burst.
  ASSERT_EQ(vfx.additive_particles.size(), 6u);
  EXPECT_NEAR(vfx.additive_particles[0].age, 0.1f, 1e-6f);
  // A tick after the emission would have aged this particle to 0.1 as well.
  EXPECT_EQ(vfx.additive_particles[5].age, 0.0f);
  // The sprite survived to the mesh build: 6 particles and 1 sprite.
  const VfxAssets& assets = *app.world().resource<VfxAssets>();
  const auto* meshes = app.world().resource<engine::assets::Assets<engine::render::Mesh>>();
  // Four vertices per quad make 28. The first frame's sprite is missing from the sum because the
  // tick cleared it.
  EXPECT_EQ(meshes->get(assets.additive_mesh)->positions.size(), 7u * 4u);
  EXPECT_TRUE(app.world().contains_resource<kestrune::visuals::environment::CameraShake>());
}

}  // namespace
