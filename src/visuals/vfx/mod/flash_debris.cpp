/*
 * Turns queued light and debris requests into entities and animates them until their lifetime
 * ends. Each frame the queues are taken out of Vfx, spawned up to the caps, and the existing
 * entities are then faded or moved. Spawning and despawning go through the command buffer, so the
 * spawn helpers count new entities themselves on top of the number the query reports. Debris draws
 * its random values from the generator in Vfx.
 */
#include "visuals/vfx/mod/flash_debris.hpp"

#include "visuals/vfx/mod/rng.hpp"

#include "engine/render/components.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace kestrune::visuals::vfx {

namespace {

using engine::transform::Transform;

constexpr float gravity = 14.0f;
// A piece keeps its size for the first 67 % of its life, then shrinks to at least 1 %.
constexpr float shrink_span = 0.33f;
constexpr float smallest_scale = 0.01f;

void spawn_lights(const std::vector<VfxLight>& requests, std::size_t alive, bool lights_off,
                  engine::ecs::Commands& commands) {
  // The caller has already emptied the queue, so these requests are dropped and do not flash later
  // when the setting changes back.
  if (lights_off) return;
  for (const VfxLight& request : requests) {
    if (alive >= max_flash_lights) break;
    engine::render::PointLight light;
    light.color = request.color;
    light.intensity = request.intensity;
    light.range = request.range;
    light.radius = 0.0f;
    light.shadows_enabled = false;
    commands.spawn(light, Transform::from_translation(request.position),
                   FlashLight{0.0f, request.lifetime, request.intensity}, VfxEntity{});
    ++alive;
  }
}

void fade_lights(FlashLightQuery& lights, float dt, engine::ecs::Commands& commands) {
  for (auto [entity, flash, light] : lights) {
    flash->age += dt;
    // A lifetime that is not finite is already over: it must not hold a light slot for ever.
    if (!std::isfinite(flash->lifetime) || flash->age >= flash->lifetime) {
      commands.entity(entity).despawn();
      continue;
    }
    // A lifetime of 0 has been despawned above, so the division is sound. At half the lifetime the
    // light is down to a quarter of its intensity.
    const float left = 1.0f - flash->age / flash->lifetime;
    light->intensity = flash->intensity * left * left;
  }
}

// Proportions per kind: 1 is made tall and thin, 2 is drawn out along z, and the rest keep the
// mesh's shape.
glm::vec3 kind_scale(std::uint8_t kind, float s) {
  switch (kind) {
    case 1: return {0.6f * s, 1.6f * s, 0.6f * s};
    case 2: return {s, s, 3.0f * s};
    default: return {s, s, s};
  }
}

void spawn_piece(const DebrisRequest& request, const VfxAssets& assets, std::uint64_t& rng,
                 engine::ecs::Commands& commands) {
  glm::vec3 d = random_direction(rng);
  // Folds the direction upwards and adds lift, so no piece starts level or downwards: a sideways
  // (1, 0, 0) becomes (1, 0.4, 0), about 0.37 up once normalised.
  d.y = std::abs(d.y) * 1.4f + 0.4f;
  d = glm::normalize(d);
  // For a draw in 0..1 this is 0.5 to 1.5 times the requested size.
  const float s = (next_random(rng) + 0.5f) * request.size;
  // Unknown kinds are drawn as stone.
  const std::uint8_t kind = request.kind <= 2 ? request.kind : 0;
  Transform transform = Transform::from_translation(request.position);
  transform.scale = kind_scale(kind, s);
  transform.rotation = glm::angleAxis(glm::two_pi<float>() * next_random(rng), glm::vec3(0.0f, 1.0f, 0.0f));
  Debris piece;
  piece.velocity = d * request.speed * (0.5f + 0.7f * next_random(rng));
  piece.axis = random_direction(rng);
  piece.spin = 6.0f + 10.0f * next_random(rng);
  piece.lifetime = 1.1f + 0.8f * next_random(rng);
  piece.floor = request.floor;
  commands.spawn(engine::render::Mesh3d{assets.debris_meshes[kind]},
                 engine::render::MeshMaterial3d{assets.debris_materials[kind]}, transform,
                 engine::render::NotShadowCaster{}, piece, VfxEntity{});
}

void spawn_debris(const std::vector<DebrisRequest>& requests, std::size_t alive, const VfxAssets* assets,
                  std::uint64_t& rng, engine::ecs::Commands& commands) {
  // Requests that arrive before the assets exist are lost, not kept for later.
  if (!assets) return;
  for (const DebrisRequest& request : requests) {
    // With 150 pieces alive, a request for 30 yields 10, and the requests after it yield none.
    for (std::uint32_t i = 0; i < request.count && alive < max_debris; ++i) {
      spawn_piece(request, *assets, rng, commands);
      ++alive;
    }
    if (alive >= max_debris) return;
  }
}

void move_debris(DebrisQuery& debris, float dt, engine::ecs::Commands& commands) {
  for (auto [entity, piece_ref, transform_ref] : debris) {
    Debris& piece = *piece_ref;
    Transform& transform = *transform_ref;
    piece.age += dt;
    if (piece.age >= piece.lifetime) {
      commands.entity(entity).despawn();
      continue;
    }
    // The velocity changes before the position, so gravity already acts on this frame's move.
    piece.velocity.y -= gravity * dt;
    transform.translation += piece.velocity * dt;
    if (transform.translation.y < piece.floor) {
      transform.translation.y = piece.floor;
      // A piece landing at speed 10 rises again at 3, while its sideways speed and its spin are
      // halved, so it settles after a few bounces.
      piece.velocity.y *= -0.3f;
      piece.velocity.x *= 0.5f;
      piece.velocity.z *= 0.5f;
      piece.spin *= 0.5f;
    }
    // Multiplied from the left, the turn is about an axis fixed in world space; on the right the
    // axis would tumble with the piece.
    transform.rotation = glm::angleAxis(piece.spin * dt, piece.axis) * transform.rotation;
    // With lifetime 1.5 and age 1.25, 0.25 is left of a shrink span of 0.495, so f is about 0.51.
    // Earlier than the span the clamp holds it at 1.
    const float f =
        std::max(std::clamp((piece.lifetime - piece.age) / (shrink_span * piece.lifetime), 0.0f, 1.0f),
                 smallest_scale);
    // The scale also holds the piece's size and proportions, so it is multiplied by the change
    // since last frame: going from 0.5 to 0.4 applies 0.8. The lower limit on f keeps this divisor
    // from reaching 0.
    transform.scale *= f / piece.shrink;
    piece.shrink = f;
  }
}

}  // namespace

void update_flash_lights_and_debris(engine::ecs::Res<engine::time::Time> time,
                                    std::optional<engine::ecs::Res<save::GameSettings>> settings,
                                    std::optional<engine::ecs::Res<VfxAssets>> assets,
                                    engine::ecs::ResMut<Vfx> vfx, FlashLightQuery lights, DebrisQuery debris,
                                    engine::ecs::Commands commands) {
  const float dt = time->delta_secs();
  // Missing settings leave the lights on.
  const bool lights_off = settings && (*settings)->disable_bullet_lights;
  // Taking the queues out keeps Vfx unchanged-looking on frames without requests.
  if (!vfx.get().lights.empty())
    spawn_lights(std::exchange(vfx->lights, {}), lights.count(), lights_off, commands);
  fade_lights(lights, dt, commands);
  if (!vfx.get().debris.empty()) {
    const std::vector<DebrisRequest> requests = std::exchange(vfx->debris, {});
    spawn_debris(requests, debris.count(), assets ? &**assets : nullptr, vfx->rng, commands);
  }
  move_debris(debris, dt, commands);
}

}  // namespace kestrune::visuals::vfx
