#pragma once
// What a preset wrote into a fresh Vfx, summed up for table tests.
#include "visuals/vfx/mod/rng.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include <gtest/gtest.h>

#include <glm/vec4.hpp>

#include <cmath>
#include <cstdint>
#include <map>
#include <ostream>
#include <vector>

namespace vfx_presets_test {

using kestrune::visuals::vfx::ParticleKind;
using kestrune::visuals::vfx::Vfx;
using kestrune::visuals::vfx::VfxParticle;

struct Tally {
  std::size_t additive = 0;
  std::size_t blended = 0;
  std::size_t sprites = 0;
  std::size_t beams = 0;
  std::size_t lights = 0;
  // Pieces asked for over every debris request.
  std::uint32_t debris = 0;
  std::size_t trails = 0;
  float shake = 0.0f;

  friend bool operator==(const Tally& a, const Tally& b) {
    return a.additive == b.additive && a.blended == b.blended && a.sprites == b.sprites &&
           a.beams == b.beams && a.lights == b.lights && a.debris == b.debris && a.trails == b.trails &&
           std::fabs(a.shake - b.shake) < 1e-5f;
  }
  friend std::ostream& operator<<(std::ostream& os, const Tally& t) {
    return os << "{additive " << t.additive << ", blended " << t.blended << ", sprites " << t.sprites
              << ", beams " << t.beams << ", lights " << t.lights << ", debris " << t.debris << ", trails "
              << t.trails << ", shake " << t.shake << "}";
  }
};

inline Tally tally(const Vfx& vfx) {
  Tally t;
  t.additive = vfx.additive_particles.size();
  t.blended = vfx.blended_particles.size();
  t.sprites = vfx.additive_sprites.size() + vfx.blended_sprites.size();
  t.beams = vfx.beams.size();
  t.lights = vfx.lights.size();
  for (const auto& d : vfx.debris) t.debris += d.count;
  t.trails = vfx.trails.size();
  t.shake = vfx.shake;
  return t;
}

// The colour family a bright effect reads as.
enum class Hue { Warm, Cool, Violet, Green };

inline Hue hue_of(glm::vec4 c) {
  if (c.b >= c.g && c.b >= c.r) return c.r > c.g ? Hue::Violet : Hue::Cool;
  return c.g > c.r ? Hue::Green : Hue::Warm;
}

inline const char* name_of(Hue h) {
  switch (h) {
    case Hue::Warm: return "warm";
    case Hue::Cool: return "cool";
    case Hue::Violet: return "violet";
    case Hue::Green: return "green";
  }
  return "?";
}

// The family most additive particles show at the middle of their life.
inline Hue dominant_hue(const std::vector<VfxParticle>& pool) {
  std::map<Hue, int> votes;
  for (const VfxParticle& p : pool) ++votes[hue_of(p.ramp.middle)];
  Hue best = Hue::Warm;
  int most = -1;
  for (const auto& [h, n] : votes) {
    if (n > most) best = h, most = n;
  }
  return best;
}

// Every record a preset writes must be drawable: finite, alive for a while, a real cell, and a
// bounce floor exactly when it bounces.
inline void expect_drawable(const Vfx& vfx, const char* what) {
  auto check = [&](const std::vector<VfxParticle>& pool) {
    for (const VfxParticle& p : pool) {
      EXPECT_TRUE(std::isfinite(p.lifetime) && p.lifetime > 0.0f) << what << " lifetime " << p.lifetime;
      EXPECT_TRUE(std::isfinite(p.size) && p.size >= 0.0f) << what << " size " << p.size;
      EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.position.z))
          << what;
      EXPECT_LT(p.cell, 20) << what;
      EXPECT_LE(static_cast<int>(p.kind), 2) << what;
      EXPECT_EQ(p.floor.has_value(), p.bounce > 0.0f) << what;
      EXPECT_GE(p.ramp.middle_at, 0.0f) << what;
      EXPECT_LE(p.ramp.middle_at, 1.0f) << what;
    }
  };
  check(vfx.additive_particles);
  check(vfx.blended_particles);
  check(vfx.additive_sprites);
  check(vfx.blended_sprites);
  for (const auto& d : vfx.debris) {
    EXPECT_GE(d.count, 1u) << what;
    EXPECT_FLOAT_EQ(d.floor, 0.2f) << what;
    EXPECT_LE(d.kind, 2) << what;
  }
}

// How many random numbers `run` drew from the effect generator.
template <class F>
int draws_of(F run) {
  Vfx vfx;
  const std::uint64_t start = vfx.rng;
  run(vfx);
  std::uint64_t replay = start;
  for (int n = 0; n < 10000; ++n) {
    if (replay == vfx.rng) return n;
    kestrune::visuals::vfx::wyrand(replay);
  }
  return -1;
}

}  // namespace vfx_presets_test
