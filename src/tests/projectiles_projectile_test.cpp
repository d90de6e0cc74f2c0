/*
 * Checks how shots are drawn: first the pure functions for flight height and trail style, then the
 * systems that turn simulation events into entities. The fixture's helpers put towers and
 * projectiles into the simulation and queue launch or hit events; frame() runs one update and then
 * empties the queue. The tests then look the view up through SimEntities and inspect its
 * transform, light and trail. A tower has to be added before a shot is launched from it, because
 * the shot copies its tower's kind.
 */
#include "projectiles/projectile.hpp"

#include "tower_models_fixture.hpp"

#include "engine/render/light.hpp"

#include <glm/geometric.hpp>

namespace {

using namespace tower_models_test;
using kr_sim::sim::SimProjectile;
using kr_sim::sim::SimTower;
using projectiles::Projectile;
using visuals::tower_models::WeaponRig;

// The index of a kind in the game's configuration.
std::size_t kind_index(const char* id) {
  const auto& towers = game_config()->towers;
  for (std::size_t i = 0; i < towers.size(); ++i) {
    if (towers[i].id == id) return i;
  }
  // Marks the test as failed but does not stop it; the 0 returned afterwards keeps the caller
  // going with an index.
  ADD_FAILURE() << "no kind " << id;
  return 0;
}

TEST(ProjectileArc, LobbedShotsPeakByTheirDistanceOthersBlendStraight) {
  struct Case {
    float distance, peak;
  };
  // With equal ends at 0.78, the height at half way minus 0.78 is the arc alone. The figures fit
  // 0.35 of the distance held between 1 and 4: 10 gives 3.5, 20 would give 7 and is cut to 4, and
  // 2 would give 0.7 and is raised to 1.
  for (const Case& c : {Case{2.0f, 1.0f}, Case{10.0f, 3.5f}, Case{20.0f, 4.0f}, Case{60.0f, 4.0f}, Case{0.5f, 1.0f}}) {
    EXPECT_NEAR(projectiles::flight_height(0.78f, 0.78f, 0.5f, c.distance, true) - 0.78f, c.peak, 1e-5f) << c.distance;
  }
  // At progress 0 and 1 the arc must vanish completely, hence the exact comparison with the start
  // and end heights.
  EXPECT_EQ(projectiles::flight_height(1.3f, 2.78f, 0.0f, 10.0f, true), 1.3f);
  EXPECT_EQ(projectiles::flight_height(1.3f, 2.78f, 1.0f, 10.0f, true), 2.78f);
  // Without a lob the height is a straight blend: half way between 1.3 and 0.78 is 1.04.
  EXPECT_NEAR(projectiles::flight_height(1.3f, 0.78f, 0.5f, 10.0f, false), 1.04f, 1e-6f);
}

TEST(ProjectileTrail, EveryVariantThatFliesHasOneButThePlainStones) {
  for (int v = 0; v < 24; ++v) {
    // Variants 0 to 17 have a trail except 3 and 5; 18 to 23 have none.
    const bool expected = v < 18 && v != 3 && v != 5;
    EXPECT_EQ(projectiles::projectile_trail(static_cast<std::uint8_t>(v)).has_value(), expected) << v;
  }
  const auto marksman = *projectiles::projectile_trail(1);
  EXPECT_EQ(marksman.head_color, glm::vec4(6.0f, 5.1f, 3.3f, 1.0f));
  // The tail has the colour of the head with alpha 0, so the trail fades out along its length
  // without changing hue.
  EXPECT_EQ(marksman.tail_color, glm::vec4(6.0f, 5.1f, 3.3f, 0.0f));
  EXPECT_EQ(marksman.width, 0.13f);
  EXPECT_EQ(marksman.lifetime, 0.16f);
}

// The part library, a simulation of the game's configuration and the projectile systems.
class Projectiles : public ::testing::Test {
 protected:
  void SetUp() override {
    kr_sim::sim::Sim sim;
    sim.config = game_config();
    m.app.insert_resource(std::move(sim));
    m.app.init_resource<sim_bridge::FrameEvents>();
    m.app.init_resource<sim_bridge::SimEntities>();
    m.app.insert_resource(save::GameSettings{});
    // Only the event system runs by default. A test that wants shots to move in flight adds
    // sync_projectiles itself.
    m.app.add_systems(Update, system(projectiles::sync_projectile_events, "sync_projectile_events"));
  }
  kr_sim::sim::Sim& sim() { return *m.app.world().resource_mut<kr_sim::sim::Sim>(); }
  auto& vfx() { return *m.app.world().resource_mut<visuals::vfx::Vfx>(); }

  SimTower& tower(std::uint32_t id, const char* kind, std::optional<std::size_t> branch = std::nullopt) {
    SimTower t;
    t.id = id;
    t.tower_type = kind_index(kind);
    t.branch = branch;
    // Two shots a second, which is where the reload time of 0.5 in the muzzle test comes from.
    t.fire_rate = 2.0f;
    return sim().towers.emplace_back(t);
  }
  // A shot of tower `tower` from (0, 0) toward (0, 8), launched this frame.
  SimProjectile& launch(std::uint32_t tower, std::uint32_t id, bool flying = false) {
    // The tower must already be in the simulation, since its kind is read through the lookup. The
    // returned reference is into the simulation's own list, so a test can still move the shot
    // before frame() runs.
    SimProjectile p;
    p.id = id;
    p.tower = tower;
    p.tower_type = sim().tower(tower)->tower_type;
    p.origin = {0.0f, 0.0f};
    p.position = {0.0f, 0.0f};
    p.target_position = {0.0f, 8.0f};
    p.target_flying = flying;
    m.app.world().resource_mut<sim_bridge::FrameEvents>()->events.push_back(
        kr_sim::sim::event::ProjectileLaunched{.tower = tower, .projectile = id});
    return sim().projectiles.emplace_back(p);
  }
  // `keep`: the simulation projectile stays listed for this frame's launch (a shot that hits in
  // the step it was fired).
  void hit(std::uint32_t id, std::size_t tower_type, bool keep = false) {
    // Normally the projectile has left the simulation by the time its hit is handled, so the event
    // has to carry the position and the kind itself.
    if (!keep) std::erase_if(sim().projectiles, [&](const SimProjectile& p) { return p.id == id; });
    m.app.world().resource_mut<sim_bridge::FrameEvents>()->events.push_back(
        kr_sim::sim::event::ProjectileHit{.projectile = id, .splash = 1.0f, .position = {0.0f, 8.0f}, .tower_type = tower_type});
  }
  void frame() {
    m.app.update();
    // Without this the next update would handle the same launches and hits a second time.
    m.app.world().resource_mut<sim_bridge::FrameEvents>()->events.clear();
  }
  // at() throws when the shot has no view, so a missing one fails the test instead of yielding
  // some other entity.
  Entity view_of(std::uint32_t projectile) { return m.app.world().resource<sim_bridge::SimEntities>()->projectiles.at(projectile); }
  std::size_t lights_below(Entity e) {
    std::size_t n = 0;
    for (Entity c : m.below(e)) n += m.get<engine::render::PointLight>(c) != nullptr;
    return n;
  }

  ModelApp m;
};

TEST_F(Projectiles, AShotWithoutAViewStartsAtItsGroundPointAtTheFallbackHeight) {
  tower(1, "arbalest");
  // The tower has no view in SimEntities, so there is no muzzle to start from. The ground point
  // (2, 3) becomes x and z, and 1.5 is the fallback height.
  launch(1, 10).position = {2.0f, 3.0f};
  frame();
  const Entity shot = view_of(10);
  EXPECT_EQ(m.get<Transform>(shot)->translation, glm::vec3(2.0f, 1.5f, 3.0f));
  EXPECT_EQ(m.get<Projectile>(shot)->end_height, 0.78f);
  EXPECT_EQ(m.get<Projectile>(shot)->variant, 0);
  ASSERT_TRUE(m.get<Projectile>(shot)->trail);
  EXPECT_EQ(vfx().trails.count(*m.get<Projectile>(shot)->trail), 1u);
}

TEST_F(Projectiles, ShotsTakeTheRigsMuzzlesInTurnAndAimAtFlyersHigh) {
  tower(1, "arbalest", 1);
  const Entity view = m.app.world().spawn(Transform{});
  // This entry links the simulation tower to its view; TurretTop then ties the turret with the
  // muzzles to that view.
  m.app.world().resource_mut<sim_bridge::SimEntities>()->towers.emplace(1, view);
  const glm::vec3 rest{4.0f, 1.5f, 4.0f};
  const std::vector<glm::vec3> muzzles = {{-0.24f, 0.21f, 0.52f}, {0.24f, 0.21f, 0.52f}, {0.0f, 0.21f, 0.52f}};
  const Entity top = m.app.world().spawn(Transform::from_translation(rest), towers::TurretTop{view}, towers::Recoil{rest, 0.0f},
                                         visuals::tower_models::make_weapon_rig(muzzles, 2));
  // Four shots from three muzzles use 0, 1, 2 and then 0 again, so the last one shows that the
  // turn wraps round.
  for (std::uint32_t k = 0; k < 4; ++k) {
    launch(1, 20 + k, k == 1);
    frame();
    // Aimed along +z from (0, 0): no turn, so the muzzle offsets apply as they are.
    EXPECT_LT(glm::distance(m.get<Transform>(view_of(20 + k))->translation, rest + muzzles[k % 3]), 1e-5f) << k;
    const WeaponRig* rig = m.get<WeaponRig>(top);
    EXPECT_EQ(rig->since_fired[k % 3], 0.0f) << k;
    EXPECT_EQ(rig->reload_time, 0.5f);
  }
  // Shot 21 was the one launched at a flyer. Its end lies 2 above the 0.78 used for ground
  // targets.
  EXPECT_EQ(m.get<Projectile>(view_of(21))->end_height, 2.78f);
  EXPECT_EQ(m.get<Projectile>(view_of(22))->end_height, 0.78f);
}

TEST_F(Projectiles, LitStylesCarryALightUnlessThePlayerTurnedThemOff) {
  tower(1, "catapult", 0);      // firestorm: lit
  tower(2, "arcane_spire", 1);  // void lance: violet light
  tower(3, "skyhunter", 1);     // dragonslayer: red-orange light
  tower(4, "arbalest");         // not lit
  // Shot ids are the tower id plus 30, so 31 to 34 match the towers listed above.
  for (std::uint32_t t = 1; t <= 4; ++t) launch(t, 30 + t);
  frame();
  EXPECT_EQ(lights_below(view_of(31)), 1u);
  EXPECT_EQ(lights_below(view_of(34)), 0u);
  const auto light_of = [&](std::uint32_t p) {
    for (Entity c : m.below(view_of(p))) {
      if (const auto* l = m.get<engine::render::PointLight>(c)) return *l;
    }
    // A shot without a light gives a default light, so a missing one shows up as a failed
    // comparison and not as a null access.
    return engine::render::PointLight{};
  };
  EXPECT_EQ(light_of(32).color, engine::render::Color::srgb(0.6f, 0.3f, 1.0f));
  EXPECT_EQ(light_of(33).color, engine::render::Color::srgb(1.0f, 0.4f, 0.3f));
  EXPECT_EQ(light_of(31).intensity, 40000.0f);
  EXPECT_EQ(light_of(31).range, 4.0f);
  // Changed after the first shots are out; the check is on a shot launched afterwards.
  m.app.world().resource_mut<save::GameSettings>()->disable_bullet_lights = true;
  launch(1, 40);
  frame();
  EXPECT_EQ(lights_below(view_of(40)), 0u);
}

TEST_F(Projectiles, PlainStonesStartNoTrailAndTheirHitEndsNone) {
  tower(1, "catapult");
  launch(1, 50);
  frame();
  EXPECT_FALSE(m.get<Projectile>(view_of(50))->trail);
  EXPECT_TRUE(vfx().trails.empty());
  // The hit finds no trail to end, and the view must be removed all the same.
  hit(50, kind_index("catapult"));
  frame();
  EXPECT_TRUE(m.app.world().resource<sim_bridge::SimEntities>()->projectiles.empty());
}

TEST_F(Projectiles, AHitEndsTheTrailAndRemovesTheView) {
  tower(1, "arbalest");
  launch(1, 60);
  frame();
  const Entity shot = view_of(60);
  // The id is copied now because the hit removes the entity and its Projectile with it.
  const std::uint32_t trail = *m.get<Projectile>(shot)->trail;
  hit(60, kind_index("arbalest"));
  frame();
  EXPECT_FALSE(m.app.world().contains(shot));
  // Passes both when the trail is already gone and when it is still listed but no longer alive.
  EXPECT_FALSE(vfx().trails.count(trail) && vfx().trails.at(trail).alive);
}

TEST_F(Projectiles, AShotThatHitsInItsOwnFrameLeavesNoLiveTrail) {
  tower(1, "arbalest");
  launch(1, 70);
  // The launch event is queued before the hit, and keep leaves the projectile listed, so both are
  // handled within one update.
  hit(70, kind_index("arbalest"), true);
  frame();
  // Without this check, a launch that started no trail would also pass the count of live trails
  // below.
  ASSERT_EQ(vfx().trails.size(), 1u) << "the launch started its trail";
  EXPECT_TRUE(m.app.world().resource<sim_bridge::SimEntities>()->projectiles.empty());
  std::size_t live = 0;
  for (const auto& [id, t] : vfx().trails) live += t.alive;
  EXPECT_EQ(live, 0u);
  // Searches the world itself, since an entity could be left behind even though SimEntities has
  // forgotten it.
  QueryState<const Projectile&> q(m.app.world());
  EXPECT_EQ(q.query(m.app.world()).count(), 0u);
}

TEST_F(Projectiles, InFlightAShotFollowsItsSimulationProjectileAndKeepsStillWhilePaused) {
  // Ordered after the event system, so a shot launched in this frame has its view before it is
  // moved.
  m.app.add_systems(Update, system(projectiles::sync_projectiles, "sync_projectiles").after(projectiles::sync_projectile_events));
  tower(1, "catapult");
  SimProjectile& p = launch(1, 80);
  frame();
  // 4 of the 8 units to the target make the progress 0.5 that the expected height uses.
  p.position = {0.0f, 4.0f};  // half way
  frame();
  const Entity shot = view_of(80);
  const Projectile* pr = m.get<Projectile>(shot);
  EXPECT_NEAR(m.get<Transform>(shot)->translation.y, projectiles::flight_height(pr->start_height, 0.78f, 0.5f, 8.0f, true), 1e-5f);
  EXPECT_EQ(m.get<Transform>(shot)->translation.z, 4.0f);
  // A copy, because the paused frame could change the component behind a pointer.
  const Transform before = *m.get<Transform>(shot);
  m.app.world().resource_mut<VirtualTime>()->pause();
  frame();
  EXPECT_EQ(m.get<Transform>(shot)->translation, before.translation);
  EXPECT_EQ(m.get<Transform>(shot)->rotation, before.rotation);
}

}  // namespace
