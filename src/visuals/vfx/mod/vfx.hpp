#pragma once
// The one resource through which every short-lived effect is requested and kept: two particle
// pools, one-frame sprites and beams, ribbon trails, queued light and debris requests, the shake
// collected for the camera and the effect generator. Pure presentation: the simulation never
// reads it.
#include "visuals/vfx/mod/particle.hpp"
#include "visuals/vfx/mod/records.hpp"
#include "visuals/vfx/mod/trail.hpp"

#include "engine/render/color.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace kestrune::visuals::vfx {

// Most particles a pool keeps through emit_burst; the oldest make room for new ones.
inline constexpr std::size_t particle_pool_cap = 6000;

struct Vfx {
  std::vector<VfxParticle> additive_particles;
  // Sorted back to front when drawn.
  std::vector<VfxParticle> blended_particles;
  // Drawn in the next mesh build, cleared by the next tick.
  std::vector<VfxParticle> additive_sprites;
  std::vector<VfxParticle> blended_sprites;
  std::vector<VfxBeam> beams;
  // Drained every frame by the flash-light system.
  std::vector<VfxLight> lights;
  std::vector<DebrisRequest> debris;
  TrailMap trails;
  std::uint64_t rng = 24301;
  std::uint32_t next_trail_id = 0;
  // Camera shake added since the last tick.
  float shake = 0.0f;
  // Particle-count factor: 1.0, or 0.5 with low effects.
  float density = 1.0f;

  // One burst of round(count x density) particles (at least one when count is above 0) at
  // `position`; `direction` only matters for the Cone shape and falls back to +Y.
  void emit_burst(const EmitterSpec& spec, glm::vec3 position, glm::vec3 direction);
  // One additive particle that starts on a sphere of `radius` around `position` and reaches the
  // centre at the end of its life. Ignores the pool cap.
  void emit_spark(glm::vec3 position, float radius, std::uint8_t cell, float size, glm::vec4 color,
                  float lifetime);

  // Starts a live trail with one point and returns its id.
  std::uint32_t start_trail(const TrailStyle& style, glm::vec3 position);
  // Moves the head, or lays a new point once it has moved more than 0.05. Unknown ids are ignored.
  void extend_trail(std::uint32_t id, glm::vec3 position);
  // The trail stops living and fades from its tail. Unknown ids are ignored.
  void end_trail(std::uint32_t id);

  // One additive Ground sprite for this frame (selection and range rings).
  void push_sprite(glm::vec3 position, std::uint8_t cell, float size, glm::vec4 color, float rotation);
  // One flash-light request.
  void push_light(glm::vec3 position, engine::render::Color color, float intensity, float range,
                  float lifetime);
};

// A uniform point of the horizontal disc of `radius` around the origin (y = 0).
glm::vec3 random_in_disc(Vfx& vfx, float radius);

}  // namespace kestrune::visuals::vfx
