/*
 * Spawns small mesh entities that carry their own motion state, and moves them frame by frame
 * until their time runs out. A burst draws six numbers per particle from a per-thread state, turns
 * them into velocity, life and size, and queues one entity for each. From then on the update works
 * from the component alone, so the values given at spawn settle the whole flight.
 */
#include "visuals/particles/particle.hpp"

#include "visuals/meshgen/mesh_builder.hpp"
#include "visuals/vfx/mod/rng.hpp"

#include "engine/render/components.hpp"

#include <algorithm>

namespace kestrune::visuals::particles {

namespace {

// Apart from the effect generator, so bursts never shift the effects' random sequence.
std::uint64_t& thread_generator() {
  thread_local std::uint64_t state = 0x6a09e667f3bcc909ull;
  return state;
}

}  // namespace

void spawn_particle(engine::ecs::Commands& commands, const engine::render::Handle<engine::render::Mesh>& mesh,
                    const engine::render::Handle<engine::render::StandardMaterial>& material,
                    glm::vec3 position, const Particle& particle) {
  engine::transform::Transform transform = engine::transform::Transform::from_translation(position);
  transform.scale = glm::vec3(particle.size);
  commands.spawn(engine::render::Mesh3d{mesh}, engine::render::MeshMaterial3d{material}, transform,
                 engine::render::NotShadowCaster{}, particle);
}

Particle ring_particle(const std::array<float, 6>& u, float speed, float size, float lifetime) {
  // The vertical part spans -0.2 to 1.2 while the sides span -1 to 1, so bursts lean upward and a
  // few particles start slightly below the horizontal.
  const glm::vec3 d = meshgen::normalize_or_up({2.0f * u[0] - 1.0f, 1.4f * u[1] - 0.2f, 2.0f * u[2] - 1.0f});
  Particle p;
  p.velocity = d * speed * (0.5f + 0.5f * u[4]);
  p.gravity = 6.0f;
  p.drag = 2.5f;
  p.lifetime = lifetime * (0.6f + 0.4f * u[3]);
  p.remaining = p.lifetime;
  p.size = size * (0.7f + 0.6f * u[5]);
  return p;
}

void spawn_particle_ring(engine::ecs::Commands& commands,
                         const engine::render::Handle<engine::render::Mesh>& mesh,
                         const engine::render::Handle<engine::render::StandardMaterial>& material,
                         glm::vec3 position, std::size_t count, float speed, float size, float lifetime) {
  std::uint64_t& rng = thread_generator();
  for (std::size_t i = 0; i < count; ++i) {
    std::array<float, 6> u;
    for (float& draw : u) draw = vfx::next_random(rng);
    spawn_particle(commands, mesh, material, position, ring_particle(u, speed, size, lifetime));
  }
}

void update_particles(
    engine::ecs::Query<engine::ecs::Entity, engine::transform::Transform&, Particle&> particles,
    engine::ecs::Res<engine::time::Time> time, engine::ecs::Commands commands) {
  const float dt = time->delta_secs();
  particles.for_each([&](engine::ecs::Entity entity, auto transform, auto particle_ref) {
    Particle& p = *particle_ref;
    p.remaining -= dt;
    // Returning before the scale is written keeps the shrink factor above zero.
    if (p.remaining <= 0.0f) {
      commands.entity(entity).despawn();
      return;
    }
    // Clamped because a long frame would otherwise reverse the flight: with drag 2.5, a dt above
    // 0.4 s makes the factor negative.
    p.velocity *= std::max(1.0f - p.drag * dt, 0.0f);
    p.velocity.y -= p.gravity * dt;
    transform->translation += p.velocity * dt;
    // Size 0.09 with 0.15 s of 0.45 s left is drawn at 0.03.
    transform->scale = glm::vec3(p.remaining / p.lifetime * p.size);
  });
}

}  // namespace kestrune::visuals::particles
