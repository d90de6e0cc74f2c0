// Status markers: rings over the stunned and around healers, halos on the shielded, motes from
// the burning and vulnerable.
#include "visuals/status_fx/status_fx.hpp"

#include "ability_fx_fixture.hpp"

#include "visuals/particles/particle.hpp"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace {

using ability_fx_test::Fixture;
using engine::ecs::Entity;
using engine::transform::Transform;
using kestrune::visuals::status_fx::StatusMarker;
using kestrune::visuals::vfx::ParticleKind;
using kestrune::visuals::vfx::VfxParticle;

// Copies the markers out, so a caller can run further frames without holding on to a live query.
std::vector<std::pair<Entity, StatusMarker>> markers(Fixture& f) {
  std::vector<std::pair<Entity, StatusMarker>> out;
  engine::ecs::QueryState<Entity, const StatusMarker&> q(f.world());
  for (auto [e, m] : q.query(f.world())) out.emplace_back(e, m);
  return out;
}

// Keeps the order in which the sprites were pushed; the halo test relies on it to tell the outer
// sprite from the inner one.
std::vector<VfxParticle> billboards(Fixture& f) {
  std::vector<VfxParticle> out;
  for (const auto& s : f.vfx().additive_sprites)
    if (s.kind == ParticleKind::Billboard) out.push_back(s);
  return out;
}

std::size_t motes(Fixture& f) { return f.all<kestrune::visuals::particles::Particle>().size(); }

float elapsed(Fixture& f) { return f.world().resource<engine::time::Time>()->elapsed_secs(); }

// The share is shield over maximum, held between 0.25 and 1. For 10 of 100 the ratio 0.1 is raised
// to 0.25, and for 150 of 100 it is cut to 1.
TEST(StatusMarkers, TheHaloFollowsTheShieldButNeverFadesBelowAQuarter) {
  struct Row {
    float shield, max_shield, bar_height, share, size;
  };
  const Row rows[] = {
      {10.0f, 100.0f, 1.0f, 0.25f, 1.2f},  // a tenth left still shows a quarter
      {60.0f, 100.0f, 1.0f, 0.6f, 1.2f},
      {150.0f, 100.0f, 1.0f, 1.0f, 1.2f},
      {5.0f, 0.0f, 1.0f, 1.0f, 1.2f},      // no maximum: full strength
      {40.0f, 40.0f, 3.0f, 1.0f, 2.4f},    // a tall enemy's halo is capped
  };
  // A new fixture for each row keeps one row's sprites and clock out of the next.
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.shield << " of " << row.max_shield);
    Fixture f;
    auto& e = f.add_enemy(1, {2.0f, 0.5f, -1.0f}, row.bar_height);
    e.shield = row.shield;
    e.max_shield = row.max_shield;
    f.frame();
    const auto halo = billboards(f);
    // Stops the row here when a sprite is missing, since both are indexed right below.
    ASSERT_EQ(halo.size(), 2u);
    const VfxParticle& outer = halo[0];
    const VfxParticle& inner = halo[1];
    EXPECT_EQ(outer.cell, 3);
    EXPECT_EQ(inner.cell, 0);
    EXPECT_NEAR(inner.ramp.start.a, 0.18f * row.share, 1e-6f);
    // The pulse swings between 0.7 and 1.0. In the first row the outer alpha therefore lies
    // between 0.07 and 0.1, while the inner one stays at 0.18 * 0.25 = 0.045.
    const float pulse = 0.85f + 0.15f * std::sin(1.0f + 9.0f * elapsed(f));
    EXPECT_NEAR(outer.ramp.start.a, 0.4f * row.share * pulse, 1e-5f);
    EXPECT_NEAR(outer.size, row.size, 1e-5f);
    EXPECT_NEAR(inner.size, 0.95f * row.size, 1e-5f);
    // The halo is centred halfway up the bar height: the tall enemy, standing at 0.5 with height
    // 3, has it at 2.0.
    EXPECT_NEAR(outer.position.y, 0.5f + 0.5f * row.bar_height, 1e-5f);
    EXPECT_EQ(outer.ramp.start, outer.ramp.end) << "one frame, one colour";
  }
}

TEST(StatusMarkers, AHealersRingLiesOnTheGroundAtItsReachAndBreathes) {
  Fixture f;
  // The first number is the reach that the ring's scale is checked against.
  f.add_enemy(1, {3.0f, 0.4f, 2.0f}).heal_aura = kr_sim::sim::HealAuraState{3.0f, 5.0f};
  f.frame();
  auto found = markers(f);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].second.kind, kestrune::visuals::status_fx::heal_ring);
  const auto& spawned = f.transform(found[0].first);
  EXPECT_EQ(spawned.translation, glm::vec3(3.0f, 0.23f, 2.0f));
  // The spawn pose has the plain reach as its scale, without the breathing term that applies from
  // the next frame on.
  EXPECT_NEAR(0.95f * spawned.scale.x, 2.85f, 1e-5f) << "the torus lies at 0.95 of its scale";
  EXPECT_FLOAT_EQ(spawned.scale.y, 0.05f);
  for (int i = 0; i < 23; ++i) {
    f.frame();
    // The breath is four percent either way, so a reach of 3 moves between 2.88 and 3.12. It
    // follows the clock and does not build up from frame to frame.
    const float expected = 3.0f * (1.0f + 0.04f * std::sin(3.0f * elapsed(f)));
    const auto& now = f.transform(found[0].first);
    ASSERT_NEAR(now.scale.x, expected, 1e-5f);
    ASSERT_NEAR(now.scale.z, expected, 1e-5f);
  }
}

TEST(StatusMarkers, StunnedBurningAndVulnerableGiveOneRingAndTwinMotes) {
  Fixture f;
  auto& e = f.add_enemy(1, {1.0f, 0.5f, 1.0f}, 1.2f);
  e.stun_timer = e.burn_timer = e.vulnerable_timer = 5.0f;
  std::size_t before = motes(f);
  int frames = 0;
  // Motes come at intervals and not at once, so frames run until the first ones appear. The limit
  // of ten ends the loop if none ever do.
  while (motes(f) == before && frames < 10) {
    f.frame();
    ++frames;
  }
  std::vector<glm::vec3> at;
  std::vector<engine::render::Handle<engine::render::StandardMaterial>> looks;
  engine::ecs::QueryState<const Transform&, const engine::render::MeshMaterial3d&,
                          engine::ecs::With<kestrune::visuals::particles::Particle>> q(f.world());
  for (auto [t, m] : q.query(f.world())) {
    at.push_back(t.translation);
    looks.push_back(std::get<0>(m.material));
  }
  ASSERT_EQ(at.size(), 2u) << "one orange and one violet mote";
  // Different material handles stand for the two colours.
  EXPECT_NE(looks[0], looks[1]);
  // Both leave from one point (the burning one has already moved by one step at most).
  EXPECT_NEAR(at[0].x, at[1].x, 1e-5f);
  EXPECT_NEAR(at[0].z, at[1].z, 1e-5f);

  f.frames(3);
  const auto rings = markers(f);
  // Three statuses give a single marker: burning and vulnerable show through motes alone.
  ASSERT_EQ(rings.size(), 1u);
  const auto& ring = f.transform(rings[0].first);
  // Position, bar height and a gap of 0.25 add up to 1.95, just above the bar.
  EXPECT_NEAR(ring.translation.y, 0.5f + 1.2f + 0.25f, 1e-5f);
  EXPECT_EQ(ring.scale, glm::vec3(0.3f, 0.6f, 0.3f));
  const glm::quat spin = glm::angleAxis(6.0f * elapsed(f), glm::vec3(0.0f, 1.0f, 0.0f));
  // A quaternion and its negative are the same rotation, so the absolute value of the dot product
  // is compared with 1.
  EXPECT_NEAR(std::abs(glm::dot(ring.rotation, spin)), 1.0f, 1e-5f);
}

TEST(StatusMarkers, MotesComeEveryFifthFrameAtSixtyFrames) {
  Fixture f;
  f.add_enemy(1).burn_timer = 100.0f;
  std::vector<int> ticks;
  std::set<Entity> seen;
  for (int frame = 1; frame <= 60; ++frame) {
    f.frame();
    bool fresh = false;
    // The insert has to stand before the "or". The other way round, the first new mote of a frame
    // would skip the rest, and those would count as new one frame later.
    for (Entity e : f.all<kestrune::visuals::particles::Particle>()) fresh = seen.insert(e).second || fresh;
    if (fresh) ticks.push_back(frame);
  }
  // Sixty frames hold twelve ticks of five; asking for ten leaves room for a late first tick and
  // keeps the loop below from passing on an empty list.
  ASSERT_GE(ticks.size(), 10u);
  for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_EQ(ticks[i] - ticks[i - 1], 5) << "tick " << i;
}

TEST(StatusMarkers, AMarkerGoesTheFrameAfterItsEnemyOrItsStatus) {
  Fixture f;
  f.add_enemy(1).stun_timer = 3.0f;
  f.add_enemy(2, {4.0f, 0.0f, 0.0f}).heal_aura = kr_sim::sim::HealAuraState{2.0f, 1.0f};
  f.frame();
  ASSERT_EQ(markers(f).size(), 2u);
  // The enemy vanishes with its aura still on, so the ring must go because its owner is gone and
  // not because a status ended.
  f.remove_enemy(2);
  f.frame();
  auto left = markers(f);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].second.kind, kestrune::visuals::status_fx::stun_ring);
  // Here the enemy stays and only the status ends, the other way to lose a marker.
  f.enemy(1).stun_timer = 0.0f;
  f.frame();
  EXPECT_TRUE(markers(f).empty());
  f.enemy(1).stun_timer = 1.0f;
  f.frame();
  EXPECT_EQ(markers(f).size(), 1u) << "stunned again";
}

// Each marker stays the same entity while its status lasts and stands at its own enemy, however
// the statuses of a crowd come and go.
TEST(StatusMarkers, EachRingOfACrowdFollowsItsOwnEnemyFrameAfterFrame) {
  namespace fx = kestrune::visuals::status_fx;
  // Each step lists the full set of stunned and healing ids, not the change from the step before.
  struct Step {
    const char* what;
    std::vector<std::uint32_t> stunned, healing;
  };
  const Step steps[] = {
      {"first rings", {1, 3, 5, 8}, {2, 3, 6}},
      {"unchanged", {1, 3, 5, 8}, {2, 3, 6}},
      {"one stun ends, a heal starts", {1, 5, 8}, {2, 3, 4, 6}},
      {"all stuns end", {}, {2, 3, 4, 6}},
      {"everyone both", {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"none", {}, {}},
  };
  Fixture f;
  // The position is computed from the id, so a marker standing at the wrong enemy shows in both x
  // and z.
  for (std::uint32_t id = 1; id <= 8; ++id) f.add_enemy(id, {2.0f * static_cast<float>(id), 0.5f, -static_cast<float>(id)});
  // Maps an enemy id and a marker kind to the entity seen in the previous step.
  std::map<std::pair<std::uint32_t, std::uint8_t>, Entity> last;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    for (std::uint32_t id = 1; id <= 8; ++id) {
      const bool stunned = std::find(step.stunned.begin(), step.stunned.end(), id) != step.stunned.end();
      const bool healing = std::find(step.healing.begin(), step.healing.end(), id) != step.healing.end();
      f.enemy(id).stun_timer = stunned ? 5.0f : 0.0f;
      // The reach also depends on the id, which gives each enemy a ring size of its own.
      f.enemy(id).heal_aura = healing ? std::optional(kr_sim::sim::HealAuraState{1.0f + static_cast<float>(id), 1.0f})
                                      : std::nullopt;
    }
    f.frame();
    f.frame();  // a marker spawned in the first frame is placed by the second
    std::map<std::pair<std::uint32_t, std::uint8_t>, Entity> now;
    for (const auto& [entity, marker] : markers(f)) {
      // Ids start at 1, so 0 is free to mean that no enemy was found. A marker names the enemy's
      // view entity, and the loop turns that back into the simulation's id.
      std::uint32_t id = 0;
      for (const auto& [sim_id, view] : f.entities().enemies)
        if (view == marker.enemy) id = sim_id;
      ASSERT_NE(id, 0u) << "a marker of no enemy";
      ASSERT_TRUE(now.emplace(std::pair(id, marker.kind), entity).second) << "two markers for enemy " << id;
      const Transform& pose = f.transform(entity);
      EXPECT_FLOAT_EQ(pose.translation.x, 2.0f * static_cast<float>(id)) << "enemy " << id;
      EXPECT_FLOAT_EQ(pose.translation.z, -static_cast<float>(id)) << "enemy " << id;
      if (marker.kind == fx::heal_ring) {
        // The tolerance of five percent covers the breath of four. Enemy 8 has reach 9 and a
        // tolerance of 0.45, so the ring of a neighbour with reach 8 would still fail.
        EXPECT_NEAR(pose.scale.x, 1.0f + static_cast<float>(id), 0.05f * (1.0f + static_cast<float>(id)));
      }
    }
    std::set<std::pair<std::uint32_t, std::uint8_t>> wanted;
    for (std::uint32_t id : step.stunned) wanted.insert({id, fx::stun_ring});
    for (std::uint32_t id : step.healing) wanted.insert({id, fx::heal_ring});
    std::set<std::pair<std::uint32_t, std::uint8_t>> shown;
    for (const auto& [key, entity] : now) shown.insert(key);
    EXPECT_EQ(shown, wanted);
    for (const auto& [key, entity] : now) {
      // A key that was not there in the previous step may get a new entity. Enemy 3 loses its stun
      // in the third step and regains it in the fifth, so its ring need not be the old one.
      const auto before = last.find(key);
      if (before != last.end()) {
        EXPECT_EQ(entity, before->second) << "enemy " << key.first << " got a new marker";
      }
    }
    last = std::move(now);
  }
}

TEST(StatusMarkers, APausedClockFreezesRingsAndMotesButKeepsTheHalo) {
  Fixture f;
  auto& e = f.add_enemy(1);
  e.stun_timer = e.burn_timer = 5.0f;
  e.shield = 10.0f;
  f.add_enemy(2, {5.0f, 0.0f, 0.0f}).heal_aura = kr_sim::sim::HealAuraState{3.0f, 1.0f};
  // Seven frames are more than one mote interval, so there are motes as well as rings to freeze.
  f.frames(7);
  f.pause();
  // Poses are taken one frame into the pause, so later frames compare with a pose that was itself
  // made under the stopped clock.
  f.frame();
  std::vector<Transform> held;
  for (auto [m, _] : markers(f)) held.push_back(f.transform(m));
  const std::size_t count = motes(f);
  // Twelve frames would bring at least two more mote ticks if the clock were running.
  f.frames(12);
  std::size_t i = 0;
  // Comparing by index relies on the query giving the markers in the same order, which holds as
  // none comes or goes in between.
  for (auto [m, _] : markers(f)) EXPECT_EQ(f.transform(m), held[i++]);
  EXPECT_EQ(motes(f), count);
  // The halo is pushed anew each frame, so it needs no running clock to stay visible.
  EXPECT_EQ(billboards(f).size(), 2u);
}

TEST(StatusMarkers, TheTwoMoteColoursMakeTwoMaterialsForTheWholeRun) {
  Fixture f;
  for (std::uint32_t id = 1; id <= 40; ++id) {
    // Odd ids burn and even ids are vulnerable, twenty of each.
    auto& e = f.add_enemy(id, {static_cast<float>(id), 0.0f, 0.0f});
    (id % 2 ? e.burn_timer : e.vulnerable_timer) = 100.0f;
  }
  // Other visuals may already have filled the cache, so only the growth is checked.
  const std::size_t before = f.world().resource<kestrune::visuals::GlowCache>()->materials.size();
  f.frames(60);
  EXPECT_EQ(f.world().resource<kestrune::visuals::GlowCache>()->materials.size(), before + 2);
  // More motes than enemies shows that the materials are shared over several ticks as well as
  // between enemies.
  EXPECT_GT(motes(f), 40u);
}

TEST(StatusMarkers, WithoutTheSharedAssetsNothingIsSpawned) {
  Fixture f;
  // The resource goes before the first frame, so no marker or mote can exist from earlier.
  f.world().remove_resource<kestrune::enemies::VisualAssets>();
  f.add_enemy(1).stun_timer = 2.0f;
  // Six frames reach past a mote interval of five, so the absence of motes is not just a matter of
  // waiting too briefly.
  f.frames(6);
  EXPECT_TRUE(markers(f).empty());
  EXPECT_EQ(motes(f), 0u);
}

}  // namespace
