#include "visuals/vfx/mod/tick.hpp"

#include "visuals/vfx/mod/integrate.hpp"

#include <algorithm>
#include <cmath>

namespace kestrune::visuals::vfx {

namespace {

// What one frame may add to the trauma; the rest of a frame's shake is lost.
constexpr float shake_per_frame = 0.6f;

void hand_over_shake(float& shake, float& trauma) {
  if (shake > 0.0f) {
    trauma = std::min(trauma + std::min(shake, shake_per_frame), 1.0f);
    shake = 0.0f;
  } else if (std::isnan(shake)) {
    // Would otherwise swallow every later addition.
    shake = 0.0f;
  }
}

}  // namespace

void tick_vfx(engine::ecs::Res<engine::time::Time> time,
              std::optional<engine::ecs::Res<save::GameSettings>> settings, engine::ecs::ResMut<Vfx> vfx,
              engine::ecs::ResMut<environment::CameraShake> camera_shake) {
  if (settings) vfx->density = (*settings)->high_effects ? 1.0f : 0.5f;
  vfx->additive_sprites.clear();
  vfx->blended_sprites.clear();
  vfx->beams.clear();
  const float dt = time->delta_secs();
  integrate_particles(vfx->additive_particles, dt);
  integrate_particles(vfx->blended_particles, dt);
  age_trails(vfx->trails, dt);
  // Touches the camera's shake only when there is something to hand over.
  if (!(vfx->shake <= 0.0f)) hand_over_shake(vfx->shake, camera_shake->trauma);
}

}  // namespace kestrune::visuals::vfx
