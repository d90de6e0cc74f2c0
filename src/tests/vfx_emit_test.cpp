/*
 * Checks how bursts and sparks turn a spec into particles: how many, in which pool, with which
 * values and directions, and what happens at the pool's cap. Most cases emit into a fresh Vfx and
 * read its additive pool directly, where the oldest particle is at the front and the newest at the
 * back. Random draws advance the generator state kept in Vfx, so that state is part of a burst's
 * result too. No time passes here: particles are checked as they were emitted.
 */
#include "visuals/vfx/mod/emit_shape.hpp"
#include "visuals/vfx/mod/rng.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <limits>

namespace {

using namespace kestrune::visuals::vfx;

// The bounds in the tests below come from these ranges, so a change here must be carried over to
// them. Fields left at their defaults send the particles to the additive pool.
EmitterSpec spec_of(std::uint32_t count) {
  EmitterSpec spec;
  spec.count = count;
  spec.lifetime = {1.0f, 2.0f};
  spec.size = {0.5f, 1.0f};
  spec.speed = {1.0f, 3.0f};
  spec.radius = 0.5f;
  return spec;
}

// Each call advances the state it is given, so the three values hold only in this order and only
// from the seed a new Vfx starts with.
TEST(VfxRng, WyrandMatchesTheReferenceSequenceFromTheInitialState) {
  std::uint64_t state = Vfx{}.rng;
  EXPECT_EQ(wyrand(state), 0x3500d81ca68b61b4ull);
  EXPECT_EQ(wyrand(state), 0x7c8d24511ef6a32aull);
  EXPECT_EQ(wyrand(state), 0x94d8fd35686cbbf7ull);
}

TEST(VfxRng, DrawsStayInRange) {
  std::uint64_t state = 7;
  for (int i = 0; i < 2000; ++i) {
    const float u = next_random(state);
    ASSERT_GE(u, 0.0f);
    ASSERT_LT(u, 1.0f);
    const glm::vec3 d = random_direction(state);
    ASSERT_NEAR(glm::length(d), 1.0f, 1e-5f);
  }
}

TEST(VfxEmit, BurstSizeFollowsTheDensityRoundedHalfAwayFromZero) {
  struct Case {
    std::uint32_t count;
    float density;
    std::size_t emitted;
  };
  const Case cases[] = {
      {0, 1.0f, 0},
      {0, 0.5f, 0},
      {3, 0.5f, 2},
      {5, 0.5f, 3},
      {4, 0.5f, 2},
      {1, 0.5f, 1},
      {7, 1.0f, 7},
      // A count above 0 always gives at least one particle, whatever the density.
      {2, 0.0f, 1},
      {2, -1.0f, 1},
      {2, std::numeric_limits<float>::quiet_NaN(), 1},
  };
  for (const Case& c : cases) {
    Vfx vfx;
    vfx.density = c.density;
    vfx.emit_burst(spec_of(c.count), {0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(vfx.additive_particles.size(), c.emitted) << c.count << " x " << c.density;
  }
}

// The size of 4 also relies on a new Vfx having a density that leaves counts unchanged.
TEST(VfxEmit, BlendedSpecsFillTheBlendedPool) {
  Vfx vfx;
  EmitterSpec spec = spec_of(4);
  spec.blended = true;
  vfx.emit_burst(spec, {0, 0, 0}, {0, 1, 0});
  EXPECT_EQ(vfx.blended_particles.size(), 4u);
  EXPECT_TRUE(vfx.additive_particles.empty());
}

TEST(VfxEmit, ParticlesTakeTheirValuesFromTheSpecRanges) {
  Vfx vfx;
  EmitterSpec spec = spec_of(200);
  spec.end_size = 2.0f;
  spec.spin = 3.0f;
  spec.velocity = {0.0f, 10.0f, 0.0f};
  spec.bounce = 0.5f;
  spec.cell = 9;
  spec.kind = ParticleKind::Stretched;
  const glm::vec3 at{1, 2, 3};
  vfx.emit_burst(spec, at, {0, 1, 0});
  for (const VfxParticle& p : vfx.additive_particles) {
    ASSERT_LE(glm::length(p.position - at), 0.5f + 1e-5f);
    // The spec's own velocity is added on top of the random launch, so it is taken off before the
    // speed range is checked. Left in, 10 upward against a launch of at most 3 would give speeds
    // of at least 7.
    const float speed = glm::length(p.velocity - spec.velocity);
    ASSERT_GE(speed, 1.0f - 1e-4f);
    ASSERT_LE(speed, 3.0f + 1e-4f);
    ASSERT_GE(p.lifetime, 1.0f);
    ASSERT_LE(p.lifetime, 2.0f);
    // The spec's end_size is a factor on each particle's own random size: one that starts at 0.7
    // ends at 1.4.
    ASSERT_FLOAT_EQ(p.end_size, 2.0f * p.size);
    ASSERT_LE(std::abs(p.spin), 3.0f);
    // The floor is a fixed height of 0.2, whatever the height of the burst (2 here), and it is
    // present only when bounce is above 0.
    ASSERT_EQ(p.floor, std::optional<float>(0.2f));
    ASSERT_EQ(p.cell, 9);
    ASSERT_EQ(p.kind, ParticleKind::Stretched);
    ASSERT_EQ(p.age, 0.0f);
  }
  spec.bounce = 0.0f;
  vfx.emit_burst(spec, at, {0, 1, 0});
  EXPECT_FALSE(vfx.additive_particles.back().floor.has_value());
}

TEST(VfxEmit, AFullPoolDropsItsOldestForEachNewParticle) {
  Vfx vfx;
  vfx.additive_particles.assign(particle_pool_cap, VfxParticle{});
  // Each age is set to the particle's index, so the age at the front tells how many were dropped.
  for (std::size_t i = 0; i < particle_pool_cap; ++i) vfx.additive_particles[i].age = static_cast<float>(i);

  EmitterSpec fresh = spec_of(1);
  fresh.cell = 2;
  vfx.emit_burst(fresh, {0, 0, 0}, {0, 1, 0});
  ASSERT_EQ(vfx.additive_particles.size(), particle_pool_cap);
  EXPECT_EQ(vfx.additive_particles.front().age, 1.0f);
  EXPECT_EQ(vfx.additive_particles.back().cell, 2);

  // A burst of 10 into a pool 5 short of the cap drops exactly the 5 oldest.
  vfx.additive_particles.resize(particle_pool_cap - 5);
  // Read before the burst: 5 short of the cap plus 10 new makes 5 too many, so the particle now at
  // index 5 must end up at the front.
  const float oldest_kept = vfx.additive_particles[5].age;
  fresh.count = 10;
  vfx.emit_burst(fresh, {0, 0, 0}, {0, 1, 0});
  ASSERT_EQ(vfx.additive_particles.size(), particle_pool_cap);
  EXPECT_EQ(vfx.additive_particles.front().age, oldest_kept);
  for (std::size_t i = particle_pool_cap - 10; i < particle_pool_cap; ++i) {
    EXPECT_EQ(vfx.additive_particles[i].cell, 2);
  }
}

// The first 25 particles of the big burst cannot survive, but their random numbers must still be
// drawn. Skipping them without drawing would shift the values of every kept particle.
TEST(VfxEmit, ABurstLargerThanTheCapKeepsItsNewestAsSingleEmitsWould) {
  // One burst must leave the same pool and generator as the same particles emitted one by one.
  Vfx batched;
  Vfx single;
  batched.emit_burst(spec_of(particle_pool_cap + 25), {0, 0, 0}, {0, 1, 0});
  for (std::size_t i = 0; i < particle_pool_cap + 25; ++i)
    single.emit_burst(spec_of(1), {0, 0, 0}, {0, 1, 0});
  ASSERT_EQ(batched.additive_particles.size(), particle_pool_cap);
  ASSERT_EQ(single.additive_particles.size(), particle_pool_cap);
  EXPECT_EQ(batched.rng, single.rng);
  // A stride of 997 samples the pool instead of comparing all of it; the newest particle is
  // checked separately because the stride may miss it.
  for (std::size_t i = 0; i < particle_pool_cap; i += 997) {
    EXPECT_EQ(batched.additive_particles[i].position, single.additive_particles[i].position) << i;
  }
  EXPECT_EQ(batched.additive_particles.back().position, single.additive_particles.back().position);
}

TEST(VfxEmit, SparksIgnoreTheCapAndConvergeOnTheirCentre) {
  Vfx vfx;
  // Starting 3 above the cap shows that a spark neither trims the pool nor is refused: it only
  // adds one, giving cap + 4.
  vfx.additive_particles.assign(particle_pool_cap + 3, VfxParticle{});
  const glm::vec3 centre{1, 1, 1};
  vfx.emit_spark(centre, 2.0f, 13, 0.4f, {1.0f, 0.5f, 0.2f, 0.8f}, 0.5f);
  ASSERT_EQ(vfx.additive_particles.size(), particle_pool_cap + 4);
  const VfxParticle& spark = vfx.additive_particles.back();
  EXPECT_NEAR(glm::length(spark.position - centre), 2.0f, 1e-5f);
  // It reaches the centre at the end of its life.
  const glm::vec3 end = spark.position + spark.velocity * spark.lifetime;
  EXPECT_NEAR(glm::length(end - centre), 0.0f, 1e-5f);
  // A spark grows from half the requested size to the full size, 0.2 to 0.4. Its alpha is 0 at
  // both ends and full in the middle, while its colour ends 1.5 times brighter, so 0.5 becomes
  // 0.75.
  EXPECT_FLOAT_EQ(spark.size, 0.2f);
  EXPECT_FLOAT_EQ(spark.end_size, 0.4f);
  EXPECT_EQ(spark.ramp.start, glm::vec4(1.0f, 0.5f, 0.2f, 0.0f));
  EXPECT_EQ(spark.ramp.middle, glm::vec4(1.0f, 0.5f, 0.2f, 0.8f));
  EXPECT_EQ(spark.ramp.end, glm::vec4(1.5f, 0.75f, 0.3f, 0.0f));
  EXPECT_EQ(spark.kind, ParticleKind::Billboard);
}

TEST(VfxEmit, ConeOfZeroAngleSendsEveryParticleAlongTheDirection) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    glm::vec3 direction;
    glm::vec3 expected;
  };
  const Case cases[] = {
      {{0, 0, 2}, {0, 0, 1}},
      {{0, 0, -1}, {0, 0, -1}},
      {{3, 0, 0}, {1, 0, 0}},
      {{0, -1, 0}, {0, -1, 0}},
      {{1, 1, 0}, {0.70710677f, 0.70710677f, 0}},
      // Directions that cannot be normalised fall back to +Y.
      {{0, 0, 0}, {0, 1, 0}},
      {{inf, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    Vfx vfx;
    EmitterSpec spec = spec_of(20);
    spec.shape = EmitShape::Cone;
    spec.cone_angle = 0.0f;
    // With speed exactly 1 the velocity is itself the unit direction and can be compared with the
    // expected one.
    spec.speed = {1.0f, 1.0f};
    vfx.emit_burst(spec, {0, 0, 0}, c.direction);
    for (const VfxParticle& p : vfx.additive_particles) {
      ASSERT_NEAR(glm::distance(p.velocity, c.expected), 0.0f, 1e-5f)
          << c.direction.x << "," << c.direction.y << "," << c.direction.z;
    }
  }
}

TEST(VfxEmit, ConeStaysInsideItsHalfAngle) {
  Vfx vfx;
  EmitterSpec spec = spec_of(500);
  spec.shape = EmitShape::Cone;
  spec.cone_angle = 0.3f;
  spec.speed = {1.0f, 1.0f};
  const glm::vec3 axis = glm::normalize(glm::vec3(1, -2, 0.5f));
  vfx.emit_burst(spec, {0, 0, 0}, axis);
  float widest = 0.0f;
  for (const VfxParticle& p : vfx.additive_particles) {
    // The velocity has length 1, so its dot product with the axis is the cosine of the angle
    // between them. Rounding can push that just above 1, where acos gives NaN, hence the min.
    widest = std::max(widest, std::acos(std::min(glm::dot(p.velocity, axis), 1.0f)));
  }
  EXPECT_LE(widest, 0.3f + 1e-3f);
  // The lower bound matters as much as the upper one: without it, a cone that sent everything
  // straight along its axis would pass.
  EXPECT_GT(widest, 0.25f);
}

TEST(VfxEmit, HemisphereGoesUpAndRingStaysFlat) {
  Vfx vfx;
  EmitterSpec up = spec_of(300);
  up.shape = EmitShape::Hemisphere;
  // The direction given is sideways, yet the velocities must still point up: the hemisphere opens
  // around +Y, not around the burst's direction.
  vfx.emit_burst(up, {0, 0, 0}, {1, 0, 0});
  for (const VfxParticle& p : vfx.additive_particles) ASSERT_GE(p.velocity.y, 0.0f);

  vfx.additive_particles.clear();
  EmitterSpec ring = spec_of(300);
  ring.shape = EmitShape::Ring;
  ring.speed = {2.0f, 2.0f};
  vfx.emit_burst(ring, {0, 5, 0}, {0, 1, 0});
  for (const VfxParticle& p : vfx.additive_particles) {
    // Exact equality, not nearness: a ring must add no height at all, either to the velocity or to
    // the position.
    ASSERT_EQ(p.velocity.y, 0.0f);
    ASSERT_NEAR(glm::length(p.velocity), 2.0f, 1e-4f);
    ASSERT_EQ(p.position.y, 5.0f);
  }
}

TEST(VfxEmit, RandomInDiscStaysInTheFlatDisc) {
  Vfx vfx;
  for (int i = 0; i < 500; ++i) {
    const glm::vec3 p = random_in_disc(vfx, 3.0f);
    ASSERT_EQ(p.y, 0.0f);
    ASSERT_LE(glm::length(p), 3.0f + 1e-5f);
  }
}

}  // namespace
