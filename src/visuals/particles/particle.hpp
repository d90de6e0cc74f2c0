#pragma once
// Mesh particles: small entities of their own, drawn with a caller's mesh and material, that fly,
// fall, shrink and disappear. Bursts around new enemies and upgraded towers, snow, markers.
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/handle.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <cstddef>

namespace kestrune::visuals::particles {

// Expected of every caller: lifetime > 0 and 0 < remaining <= lifetime.
struct Particle {
  glm::vec3 velocity{0.0f};
  // Downward acceleration, units per second squared.
  float gravity = 0.0f;
  // Velocity damping per second.
  float drag = 0.0f;
  // Seconds left to live.
  float remaining = 0.0f;
  // The whole life; the scale is size x remaining / lifetime.
  float lifetime = 1.0f;
  // Uniform scale at the start of life.
  float size = 1.0f;
};

// Queues one particle entity at `position`, scaled by its size; mesh and material are shared.
void spawn_particle(engine::ecs::Commands& commands, const engine::render::Handle<engine::render::Mesh>& mesh,
                    const engine::render::Handle<engine::render::StandardMaterial>& material,
                    glm::vec3 position, const Particle& particle);

// The random particle of a burst from six uniform draws in [0, 1): flying upward and outward at
// speed x (0.5 to 1), pulled down and damped, living lifetime x (0.6 to 1), sized size x (0.7 to
// 1.3). A direction that cannot be normalised flies straight up.
Particle ring_particle(const std::array<float, 6>& draws, float speed, float size, float lifetime);

// Queues `count` random particles at `position`, drawn from a per-thread generator.
void spawn_particle_ring(engine::ecs::Commands& commands,
                         const engine::render::Handle<engine::render::Mesh>& mesh,
                         const engine::render::Handle<engine::render::StandardMaterial>& material,
                         glm::vec3 position, std::size_t count, float speed, float size, float lifetime);

// Per-frame system: moves, shrinks and ages every mesh particle on the frame clock and despawns
// the expired ones.
void update_particles(
    engine::ecs::Query<engine::ecs::Entity, engine::transform::Transform&, Particle&> particles,
    engine::ecs::Res<engine::time::Time> time, engine::ecs::Commands commands);

}  // namespace kestrune::visuals::particles
