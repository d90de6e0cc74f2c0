#pragma once
// A busy, deterministic effects scene over the road map: bursts of every particle kind in both
// pools, growing dust rings, big rotating range rings across the road's edges, decals on the
// ground and above it, particles tied in distance to the camera (from frame 100 to some 150
// frames after 200), one that is not a number,
// beams, and trails started, extended and ended, frame after frame.
#include "road_grid_fixture.hpp"
#include "visuals/terrain/shape.hpp"
#include "visuals/vfx/mod/integrate.hpp"
#include "visuals/vfx/mod/particle_quad.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace kestrune::tests {

struct BusyScene {
  visuals::vfx::Vfx vfx;
  std::vector<std::uint32_t> live_trails;
  int frame = 0;

  static constexpr glm::vec3 right{1.0f, 0.0f, 0.0f};
  static constexpr glm::vec3 up{0.0f, 0.8f, -0.6f};
  static constexpr glm::vec3 camera{0.0f, 12.0f, 16.0f};

  // The road map's ground, its blocked block sunk into basins.
  static visuals::terrain::TerrainShape ground() { return visuals::terrain::build_terrain_shape(road_grid(), 1); }

  // Ages the effects by one frame as tick_vfx does, then adds this frame's effects.
  void step() {
    using namespace visuals::vfx;
    constexpr float dt = 1.0f / 60.0f;
    vfx.additive_sprites.clear();
    vfx.blended_sprites.clear();
    vfx.beams.clear();
    integrate_particles(vfx.additive_particles, dt);
    integrate_particles(vfx.blended_particles, dt);
    age_trails(vfx.trails, dt);
    const float t = static_cast<float>(frame) * dt;
    const glm::vec3 at{9.0f * std::sin(0.7f * t), 0.3f, -1.0f + 3.5f * std::cos(0.45f * t)};
    if (frame % 7 == 0) bursts(at);
    sprites(t);
    for (int b = 0; b < 12; ++b) {
      const float x = static_cast<float>(b) * 1.7f - 10.0f;
      vfx.beams.push_back(VfxBeam{{2.0f, 1.5f, 3.0f, 1.0f}, {x, 0.6f, 4.0f}, {x + std::sin(t), 2.5f, -3.0f}, 0.15f});
    }
    trails(at);
    ++frame;
  }

 private:
  static visuals::vfx::EmitterSpec spec(visuals::vfx::ParticleKind kind, std::uint8_t cell, bool blended,
                                        std::uint32_t count) {
    visuals::vfx::EmitterSpec s;
    s.count = count;
    // Fades to nothing: old particles are hidden before they die.
    s.ramp = {{1.5f, 0.8f, 0.3f, 1.0f}, {1.0f, 0.6f, 0.2f, 0.7f}, {0.3f, 0.3f, 0.3f, 0.0f}, 0.4f};
    s.lifetime = {0.8f, 2.5f};
    s.size = {0.2f, 0.9f};
    s.end_size = 1.8f;
    s.speed = {0.5f, 3.0f};
    s.radius = 1.5f;
    s.acceleration = {0.0f, -2.0f, 0.0f};
    s.drag = 0.8f;
    s.spin = 2.0f;
    s.stretch = 0.1f;
    s.bounce = 0.3f;
    s.cell = cell;
    s.kind = kind;
    s.blended = blended;
    return s;
  }

  void bursts(glm::vec3 at) {
    using namespace visuals::vfx;
    vfx.emit_burst(spec(ParticleKind::Billboard, 0, false, 90), at + glm::vec3(0, 1, 0), {0, 1, 0});
    vfx.emit_burst(spec(ParticleKind::Stretched, 2, false, 60), at + glm::vec3(0, 1, 0), {0, 1, 0});
    EmitterSpec smoke = spec(ParticleKind::Billboard, 4, true, 70);
    vfx.emit_burst(smoke, at + glm::vec3(1, 1.5f, 0), {0, 1, 0});
    if (frame < 100 || frame > 200) return more_bursts(at);
    // No offset and no speed: the whole burst shares one distance to the camera.
    smoke.radius = 0.0f;
    smoke.speed = {0.0f, 0.0f};
    smoke.acceleration = glm::vec3(0.0f);
    smoke.bounce = 0.0f;
    smoke.count = 12;
    vfx.emit_burst(smoke, at + glm::vec3(-2, 2, 1), {0, 1, 0});
    more_bursts(at);
  }

  void more_bursts(glm::vec3 at) {
    using namespace visuals::vfx;
    // Decals on the ground (grids that follow it) and well above it (plain quads).
    EmitterSpec decal = spec(ParticleKind::Ground, 9, frame % 14 == 0, 6);
    decal.speed = {0.0f, 0.0f};
    decal.acceleration = glm::vec3(0.0f);
    decal.bounce = 0.0f;
    decal.radius = 4.0f;
    decal.shape = EmitShape::Ring;
    decal.size = {0.5f, 2.6f};
    vfx.emit_burst(decal, at, {0, 1, 0});
    vfx.emit_burst(decal, at + glm::vec3(0, 2, 0), {0, 1, 0});
    // Dust rings that grow as they age.
    EmitterSpec ring = decal;
    ring.cell = ring_cell;
    ring.count = 2;
    ring.size = {0.5f, 3.0f};
    ring.end_size = 4.0f;
    ring.blended = frame % 21 == 0;
    vfx.emit_burst(ring, at, {0, 1, 0});
    if (frame == 140) {
      VfxParticle lost = make_sprite(glm::vec3(std::numeric_limits<float>::quiet_NaN()), 4, 1.0f, glm::vec4(1), 0, ParticleKind::Billboard);
      lost.lifetime = 3.0f;
      vfx.blended_particles.push_back(lost);
    }
  }

  void sprites(float t) {
    using namespace visuals::vfx;
    // Range rings of towers beside the road, turning slowly.
    for (int k = 0; k < 3; ++k) {
      const glm::vec3 tower{-7.0f + 7.0f * static_cast<float>(k), 0.33f, k == 1 ? 3.0f : -5.0f};
      vfx.push_sprite(tower, ring_cell, 2.0f * (3.0f + 2.5f * static_cast<float>(k)), {1.8f, 1.4f, 0.6f, 0.95f},
                      0.05f * t + static_cast<float>(k));
      vfx.push_sprite(tower, 3, 2.0f, {2.0f, 1.5f, 0.6f, 0.9f}, 0.0f);
    }
    for (int k = 0; k < 8; ++k) {
      const glm::vec3 p{-10.5f + 3.0f * static_cast<float>(k), 0.31f, -3.9f + 0.3f * static_cast<float>(k)};
      vfx.blended_sprites.push_back(make_sprite(p, 9, 1.2f, {0.6f, 0.5f, 0.4f, 0.5f}, 0.3f * t, ParticleKind::Ground));
      vfx.blended_sprites.push_back(make_sprite(p + glm::vec3(0, 1.2f, 0), 6, 0.5f, {1, 1, 1, 0.8f}, t, ParticleKind::Billboard));
    }
  }

  void trails(glm::vec3 at) {
    using namespace visuals::vfx;
    if (frame % 9 == 0) {
      const bool blended = frame % 18 == 0;
      live_trails.push_back(vfx.start_trail(TrailStyle{{1, 1, 1, 1}, {1, 0.5f, 0, 0}, 0.2f, 0.4f, blended}, at));
    }
    for (std::size_t k = 0; k < live_trails.size(); ++k) {
      const float s = static_cast<float>(frame + 13 * static_cast<int>(k)) * 0.05f;
      vfx.extend_trail(live_trails[k], at + glm::vec3(std::sin(s) * 3.0f, 1.0f + 0.3f * std::cos(2.0f * s), std::cos(s)));
    }
    if (live_trails.size() > 6) {
      vfx.end_trail(live_trails.front());
      live_trails.erase(live_trails.begin());
    }
  }
};

}  // namespace kestrune::tests
