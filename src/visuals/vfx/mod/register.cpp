/*
 * Wires the effect systems into the app's schedules around the set in which the presentation
 * requests effects, so that old one-frame work is cleared before it and new work is drawn after
 * it.
 */
#include "visuals/vfx/mod/register.hpp"

#include "sim_bridge/frame_events.hpp"
#include "visuals/environment/camera_shake.hpp"
#include "visuals/particles/particle.hpp"
#include "visuals/vfx/mod/build_assets.hpp"
#include "visuals/vfx/mod/build_meshes.hpp"
#include "visuals/vfx/mod/flash_debris.hpp"
#include "visuals/vfx/mod/tick.hpp"

#include "engine/app/schedules.hpp"

namespace kestrune::visuals::vfx {

void register_vfx(engine::app::App& app) {
  using engine::ecs::chain;
  using engine::ecs::system;
  using sim_bridge::SimVisualsSet;
  // tick_vfx takes this resource as a required parameter, so it has to exist before the first
  // update.
  app.init_resource<environment::CameraShake>();
  app.add_systems(engine::app::Startup, system(build_vfx_assets, "build_vfx_assets"));
  app.add_systems(engine::app::Update, system(tick_vfx, "tick_vfx").before(SimVisualsSet{}));
  // Running after the set lets sprites and beams pushed there reach the meshes before the next
  // tick clears them.
  app.add_systems(engine::app::Update,
                  chain(system(update_flash_lights_and_debris, "update_flash_lights_and_debris"),
                        system(build_vfx_meshes, "build_vfx_meshes"))
                      .after(SimVisualsSet{}));
  app.add_systems(engine::app::Update, system(particles::update_particles, "update_particles"));
}

}  // namespace kestrune::visuals::vfx
