/*
 * Creates particles and appends them to the pools of Vfx. A burst is sized from its emitter spec
 * and the density, drawn particle by particle, and trimmed so that the oldest give way once the
 * pool reaches its cap. A spark is a single additive particle that flies inwards, appended without
 * a look at the cap. All of it draws from the one generator in Vfx, so the number and order of
 * draws decide what later effects look like.
 */
#include "visuals/vfx/mod/emit_shape.hpp"
#include "visuals/vfx/mod/rng.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrune::visuals::vfx {

namespace {

// round(count x density) half away from zero, saturated to u32 (not a number gives 0); at least
// one particle whenever count is above 0.
std::uint32_t burst_size(std::uint32_t count, float density) {
  // 10 at density 0.25 gives 2.5 and so 3; 3 at density 0.1 rounds to 0 and is raised to 1 below.
  const float scaled = std::round(static_cast<float>(count) * density);
  std::uint32_t n = 0;
  // Tested before the cast, because converting a float beyond the range of the integer type is
  // undefined. Not a number fails both comparisons and leaves n at 0.
  if (scaled >= 4294967296.0f) {
    n = std::numeric_limits<std::uint32_t>::max();
  } else if (scaled > 0.0f) {
    n = static_cast<std::uint32_t>(scaled);
  }
  if (count > 0 && n == 0) n = 1;
  return n;
}

float mix(glm::vec2 range, float factor) { return range.x + factor * (range.y - range.x); }

VfxParticle burst_particle(const EmitterSpec& spec, glm::vec3 position, glm::vec3 axis, std::uint64_t& rng) {
  // The draws stand in separate statements to fix their sequence; swapping two of them changes the
  // particles that a given seed produces.
  const glm::vec3 direction = shape_direction(spec.shape, spec.cone_angle, axis, rng);
  const glm::vec3 o = random_direction(rng);
  const float u = next_random(rng);
  // The square root moves starts outwards: u = 0.25 already lies at half the radius.
  glm::vec3 offset = o * spec.radius * std::sqrt(u);
  if (spec.shape == EmitShape::Ring) offset.y = 0.0f;
  const float speed_factor = next_random(rng);
  const float lifetime_factor = next_random(rng);
  const float size_factor = next_random(rng);
  const float spin_factor = next_random(rng);
  const float rotation_factor = next_random(rng);

  VfxParticle p;
  p.ramp = spec.ramp;
  p.position = position + offset;
  p.velocity = direction * mix(spec.speed, speed_factor) + spec.velocity;
  p.acceleration = spec.acceleration;
  p.drag = spec.drag;
  p.stretch = spec.stretch;
  p.bounce = spec.bounce;
  p.age = 0.0f;
  p.lifetime = mix(spec.lifetime, lifetime_factor);
  p.size = mix(spec.size, size_factor);
  // The spec's end size is a factor on this particle's own start size: size 2 with factor 0.5 ends
  // at 1.
  p.end_size = p.size * spec.end_size;
  p.rotation = glm::two_pi<float>() * rotation_factor;
  // Maps a factor of 0..1 to -1..1, so pieces turn either way.
  p.spin = (2.0f * spin_factor - 1.0f) * spec.spin;
  // Without a floor the integration skips the ground test altogether.
  if (spec.bounce > 0.0f) p.floor = bounce_floor;
  p.cell = spec.cell;
  p.kind = spec.kind;
  return p;
}

}  // namespace

void Vfx::emit_burst(const EmitterSpec& spec, glm::vec3 position, glm::vec3 direction) {
  const std::uint32_t n = burst_size(spec.count, density);
  if (n == 0) return;
  const glm::vec3 axis = normalize_or_up(direction);
  std::vector<VfxParticle>& pool = spec.blended ? blended_particles : additive_particles;

  // Appending one by one and dropping the first whenever the pool holds the cap or more leaves
  // the newest max(size, cap) of old + new. Computed once per burst: a particle this burst would
  // push out again is drawn (the generator advances the same) but never stored.
  const std::size_t old_size = pool.size();
  const std::size_t total = old_size + n;
  const std::size_t final_size =
      old_size >= particle_pool_cap ? old_size : std::min<std::size_t>(total, particle_pool_cap);
  // With a cap of 100, 90 old and 150 new particles: total 240, final 100, removed 140, of which
  // all 90 old ones go and the first 50 new ones are skipped.
  const std::size_t removed = total - final_size;
  const std::size_t removed_old = std::min(removed, old_size);
  const std::size_t skipped_new = removed - removed_old;

  for (std::uint32_t i = 0; i < n; ++i) {
    VfxParticle particle = burst_particle(spec, position, axis, rng);
    if (i >= skipped_new) pool.push_back(particle);
  }
  // The oldest sit at the front. One erase after the appends shifts the pool once instead of once
  // per particle.
  pool.erase(pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(removed_old));
}

void Vfx::emit_spark(glm::vec3 position, float radius, std::uint8_t cell, float size, glm::vec4 color,
                     float lifetime) {
  const glm::vec3 d = random_direction(rng);
  VfxParticle p;
  p.ramp.start = glm::vec4(color.r, color.g, color.b, 0.0f);
  p.ramp.middle = color;
  p.ramp.end = glm::vec4(color.r * 1.5f, color.g * 1.5f, color.b * 1.5f, 0.0f);
  p.ramp.middle_at = 0.5f;
  p.position = position + d * radius;
  // Covers the radius in exactly one lifetime, so the spark reaches the centre as it expires:
  // radius 2 and lifetime 0.5 give speed 4. The lifetime must be above 0.
  p.velocity = -d * radius / lifetime;
  p.lifetime = lifetime;
  p.size = 0.5f * size;
  p.end_size = size;
  p.cell = cell;
  p.kind = ParticleKind::Billboard;
  additive_particles.push_back(p);
}

glm::vec3 random_in_disc(Vfx& vfx, float radius) {
  const float a = next_random(vfx.rng);
  const float b = next_random(vfx.rng);
  // The square root spreads points evenly over the area; without it they would crowd at the
  // centre.
  const float r = radius * std::sqrt(b);
  const float angle = glm::two_pi<float>() * a;
  return {r * std::cos(angle), 0.0f, r * std::sin(angle)};
}

}  // namespace kestrune::visuals::vfx
