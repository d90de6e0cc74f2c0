/*
 * Builds whole towers in a running app and inspects the entities that result: weapon rigs,
 * muzzles, part counts, glass, crowns and pulsing pieces. The usual path is to create tower views
 * with view(), run app.update() to build their models, then walk the results with turrets() and
 * below(). Nothing can be inspected before that update. An upgrade that changes the look destroys
 * the old parts, so entities fetched earlier must be fetched again. The last test instead spawns a
 * single strut through a command queue.
 */
#include "tower_models_fixture.hpp"

#include "visuals/animate/spin_bob.hpp"
#include "visuals/particles/particle.hpp"
#include "visuals/tower_models/body_glass.hpp"
#include "visuals/tower_models/weapon_rig.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <set>

namespace {

using namespace tower_models_test;
using visuals::tower_models::Ammo;
using visuals::tower_models::Grow;
using visuals::tower_models::WeaponRig;

struct MuzzleCase {
  const char* kind;
  std::uint32_t level;
  // Empty means that no branch is chosen, which differs from branch 0.
  std::optional<std::size_t> branch;
  // Compared index by index with the rig, so the order matters as well as the positions.
  std::vector<glm::vec3> muzzles;
};

TEST(TowerModel, EveryKindLevelAndLookGetsItsRigAndMuzzles) {
  ModelApp m;
  // Some rows pin a fallback. The unconfigured kind arbalestx gets the muzzle of a level 1
  // skyhunter, and a level 3 skyhunter without a branch gets the same muzzle as branch 1 at level
  // 4.
  const std::vector<MuzzleCase> cases = {
      {"skyhunter", 1, std::nullopt, {{0, 0.538862f, 0.720637f}}},
      {"skyhunter", 2, 0, {{0, 0.538862f, 0.720637f}}},
      {"skyhunter", 3, 0, {{-0.22f, 0.538862f, 0.720637f}, {0.22f, 0.538862f, 0.720637f}}},
      {"skyhunter", 4, 1, {{0, 0.64652f, 0.936829f}}},
      {"skyhunter", 3, std::nullopt, {{0, 0.64652f, 0.936829f}}},
      {"", 1, std::nullopt, {{0, 0.538862f, 0.720637f}}},
      {"arbalestx", 1, std::nullopt, {{0, 0.538862f, 0.720637f}}},
      {"arbalest", 1, std::nullopt, {{0, 0.21f, 0.52f}}},
      {"arbalest", 2, std::nullopt, {{-0.16f, 0.21f, 0.52f}, {0.16f, 0.21f, 0.52f}}},
      {"arbalest", 3, 0, {{0, 0.252f, 0.884f}}},
      {"arbalest", 5, 1, {{-0.24f, 0.21f, 0.52f}, {0.24f, 0.21f, 0.52f}, {0, 0.21f, 0.52f}}},
      {"catapult", 1, std::nullopt, {{0, 1.1f, 0.25f}}},
      {"catapult", 5, 0, {{0, 1.1f, 0.25f}}},
      {"plague_mortar", 2, std::nullopt, {{0, 0.519507f, 0.304492f}}},
      {"plague_mortar", 4, 1, {{0, 0.519507f, 0.304492f}}},
      {"sun_lens", 3, 0, {{0, 0.42f, 0.17f}}},
      {"arcane_spire", 5, 1, {{0, 0, 0.2f}}},
      {"frost_obelisk", 1, std::nullopt, {{0, 0, 0.25f}}},
      {"warding_beacon", 4, 0, {{0, 0.32f, 0}}},
  };
  std::vector<Entity> views;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // View i belongs to case i. The towers stand 3 units apart along x, and a single update builds
    // them all.
    views.push_back(m.view(cases[i].kind, cases[i].level, cases[i].branch, {3.0f * static_cast<float>(i), 0.5f, 0.0f}));
  }
  m.app.update();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const MuzzleCase& c = cases[i];
    const std::string what = std::string(c.kind) + " level " + std::to_string(c.level);
    const auto tops = m.turrets(views[i]);
    // Stops the test here because the following lines index the first turret.
    ASSERT_EQ(tops.size(), 1u) << what;
    const WeaponRig* rig = m.get<WeaponRig>(tops[0]);
    ASSERT_NE(rig, nullptr) << what;
    ASSERT_EQ(rig->muzzles.size(), c.muzzles.size()) << what;
    for (std::size_t k = 0; k < c.muzzles.size(); ++k) {
      EXPECT_LT(glm::distance(rig->muzzles[k], c.muzzles[k]), 1e-5f) << what << " muzzle " << k;
    }
    // One timer per muzzle, each at the never-fired value. Comparing whole vectors checks the
    // length and the contents together.
    EXPECT_EQ(rig->since_fired, std::vector<float>(c.muzzles.size(), visuals::tower_models::never_fired)) << what;
    EXPECT_EQ(rig->next_muzzle, 0u);
    // Ammunition numbers its slots in the order of the muzzles.
    std::vector<std::size_t> slots;
    // Slots are gathered in the order below() returns entities, so ammunition must be spawned in
    // muzzle order. A rig without ammunition leaves the list empty and passes.
    for (Entity e : m.below(tops[0])) {
      if (const Ammo* a = m.get<Ammo>(e)) slots.push_back(a->muzzle);
    }
    for (std::size_t k = 0; k < slots.size(); ++k) EXPECT_EQ(slots[k], k) << what;
  }
}

TEST(TowerModel, EveryConfiguredKindBuildsAllLevelsAndBothBranches) {
  ModelApp m;
  int i = 0;
  std::vector<Entity> views;
  for (const auto& kind : game_config()->towers) {
    for (std::uint32_t level = 1; level <= 5; ++level) {
      // Both branches are also requested at levels 1 and 2, so the builder has to accept any
      // pairing of level and branch. That makes 15 models for each configured kind.
      for (std::optional<std::size_t> branch : {std::optional<std::size_t>(), std::optional<std::size_t>(0), std::optional<std::size_t>(1)}) {
        // i is not reset between kinds, so every view gets a place of its own.
        views.push_back(m.view(kind.id, level, branch, {3.0f * static_cast<float>(i++), 0.5f, 0.0f}));
      }
    }
  }
  m.app.update();
  for (Entity v : views) {
    EXPECT_EQ(m.turrets(v).size(), 1u);
    EXPECT_GE(m.below(v).size(), 2u) << "a plinth and a body at least";
  }
}

struct CountCase {
  const char* kind;
  std::uint32_t level;
  const char* part;
  std::size_t count;
};

TEST(TowerModel, BodiesAndBasesGrowWithTheLevel) {
  ModelApp m;
  // Rows with a count of 0 matter as much as the others: they fix the level at which a part first
  // appears, such as corner blocks at level 2. The zero icicles on a level 1 frost obelisk do not
  // mean bare ice, because the 36 in its merged glass mesh are not separate parts.
  const CountCase cases[] = {
      {"frost_obelisk", 1, "icicle", 0},       {"frost_obelisk", 1, "gem_cluster", 0},
      {"frost_obelisk", 5, "gem_cluster", 4},  {"frost_obelisk", 5, "icicle", 8},
      {"skyhunter", 1, "banner", 0},           {"skyhunter", 2, "banner", 1},
      {"skyhunter", 2, "banner_pole", 0},      {"skyhunter", 3, "banner", 3},
      {"skyhunter", 5, "banner", 5},           {"skyhunter", 5, "banner_pole", 4},
      {"arcane_spire", 1, "rune_band", 1},     {"arcane_spire", 2, "rune_band", 2},
      {"arbalest", 1, "corner_block", 0},      {"arbalest", 2, "corner_block", 4},
      {"arbalest", 1, "trim_ring", 0},         {"arbalest", 3, "trim_ring", 1},
      {"arbalest", 4, "trim_ring", 3},         {"catapult", 4, "gem_cluster", 4},
      {"catapult", 1, "plinth", 1},            {"catapult", 1, "stone_block", 1},
  };
  std::vector<Entity> views;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    views.push_back(m.view(cases[i].kind, cases[i].level, std::nullopt, {3.0f * static_cast<float>(i), 0.5f, 0.0f}));
  }
  m.app.update();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(m.count_parts(views[i], cases[i].part), cases[i].count)
        << cases[i].kind << " level " << cases[i].level << " " << cases[i].part;
  }
}

// The icicles and foot gems are one mesh per level, worn once by the body in the kind's glass.
TEST(TowerModel, TheFrostBodyWearsTheGlassOfItsLevelAsOnePiece) {
  ModelApp m;
  const std::uint32_t levels[] = {1, 2, 3, 4, 5};
  std::vector<Entity> views;
  for (std::uint32_t level : levels) views.push_back(m.view("frost_obelisk", level, std::nullopt, {3.0f * level, 0.5f, 0.0f}));
  m.app.update();
  const auto& p = m.parts();
  // The source meshes are fetched to learn their vertex counts, from which the size of the merged
  // mesh is worked out below.
  const auto icicle = m.app.world().resource<engine::assets::Assets<engine::render::Mesh>>()->get(part_mesh(p, "icicle"));
  const auto gem = m.app.world().resource<engine::assets::Assets<engine::render::Mesh>>()->get(part_mesh(p, "gem_cluster"));
  for (std::size_t i = 0; i < std::size(levels); ++i) {
    const std::uint32_t level = levels[i];
    std::size_t icicles = 0, gems = 0;
    for (const auto& piece : visuals::tower_models::frost_glass_pieces(level)) {
      // The comparison adds 1 or 0, which counts the pieces of each name.
      icicles += piece.part == "icicle";
      gems += piece.part == "gem_cluster";
    }
    EXPECT_EQ(icicles, 36u) << "level " << level;
    EXPECT_EQ(gems, level + 2) << "level " << level;
    // Levels start at 1 and the array at 0, hence level - 1.
    const auto* merged = m.app.world().resource<engine::assets::Assets<engine::render::Mesh>>()->get(p.frost_glass[level - 1]);
    ASSERT_NE(merged, nullptr);
    // Merging must keep every vertex of every copy. At level 1 that is 36 icicles and 3 gem
    // clusters.
    EXPECT_EQ(merged->vertex_count(), 36 * icicle->vertex_count() + (level + 2) * gem->vertex_count()) << "level " << level;
    std::vector<Entity> glass;
    for (Entity e : m.below(views[i])) {
      // Looks for the handle of this level's merged mesh, so a body wearing another level's glass
      // is not counted.
      if (const auto* mesh = m.get<engine::render::Mesh3d>(e); mesh && mesh->mesh == p.frost_glass[level - 1]) glass.push_back(e);
    }
    ASSERT_EQ(glass.size(), 1u) << "level " << level;
    EXPECT_EQ(m.get<engine::render::MeshMaterial3d>(glass[0])->material,
              engine::render::MaterialRef(visuals::tower_models::tower_accent(p, "frost_obelisk").glass_mat));
    // Only the presence of the marker component is tested; it carries the meaning by being there.
    EXPECT_NE(m.get<engine::render::NotShadowCaster>(glass[0]), nullptr);
  }
}

TEST(TowerModel, TheCrownSpinsAboveTheWeaponOnlyAtTheTopLevel) {
  ModelApp m;
  const Entity four = m.view("skyhunter", 4), five = m.view("skyhunter", 5, std::nullopt, {4, 0.5f, 0});
  m.app.update();
  auto crowns = [&](Entity v) {
    std::vector<glm::vec3> at;
    for (Entity e : m.below(v)) {
      // The crown is recognised by having both Spin and Bob, so a part with just one of them is
      // not mistaken for it.
      if (m.get<visuals::animate::Spin>(e) && m.get<visuals::animate::Bob>(e)) at.push_back(m.get<Transform>(e)->translation);
    }
    return at;
  };
  EXPECT_TRUE(crowns(four).empty());
  ASSERT_EQ(crowns(five).size(), 1u);
  // 1.22 + 0.7 = 1.92. A change to the keep's mount height moves the crown and needs the same
  // change here.
  EXPECT_NEAR(crowns(five)[0].y, 1.22f + 0.7f, 1e-5f) << "the keep's mount height plus 0.7";
}

std::size_t particles(ModelApp& m) {
  // Counts particles in the whole world, not those of one tower. A test that uses this must know
  // which towers could have emitted some.
  QueryState<const visuals::particles::Particle&> q(m.app.world());
  return q.query(m.app.world()).count();
}

TEST(TowerModel, AnUpgradeRebuildsOnlyWhenTheLookChanges) {
  ModelApp m;
  const Entity view = m.view("arbalest", 3, 0);
  const Entity other = m.view("arbalest", 1, std::nullopt, {5, 0.5f, 0});
  m.app.update();
  EXPECT_NE(m.get<Grow>(view), nullptr) << "a first build grows in";
  EXPECT_EQ(particles(m), 0u) << "no upgrade ring on a first build";
  // Entities are remembered before the upgrade so that their identity can be compared afterwards;
  // equal part counts alone would not reveal a needless rebuild.
  const Entity old_top = m.turrets(view).at(0), other_top = m.turrets(other).at(0);
  const auto old_parts = m.below(view);

  m.set_level(view, 4);
  m.app.update();
  // Only one of the two towers was upgraded, so 24 is the size of a single ring.
  EXPECT_EQ(particles(m), 24u);
  ASSERT_EQ(m.turrets(view).size(), 1u);
  EXPECT_NE(m.turrets(view)[0], old_top);
  // A new turret is not enough: the old one has to be gone from the world, or upgrades would pile
  // up models.
  EXPECT_FALSE(m.app.world().contains(old_top));
  EXPECT_TRUE(m.app.world().contains(other_top)) << "other towers keep their turrets";
  for (Entity e : old_parts) EXPECT_FALSE(m.app.world().contains(e));
  EXPECT_EQ(m.count_parts(view, "gem_cluster"), 4u);
  EXPECT_EQ(m.count_parts(view, "corner_cap"), 4u);
  // The rig is new, so its timers start again at the never-fired value and nothing carries over
  // from the old turret.
  EXPECT_EQ(m.get<WeaponRig>(m.turrets(view)[0])->since_fired[0], visuals::tower_models::never_fired);

  m.set_level(view, 5);
  m.app.update();
  const Entity top5 = m.turrets(view).at(0);
  const auto parts5 = m.below(view);
  m.set_level(view, 6);
  m.app.update();
  // The same entities must survive, not just equal ones, which shows that no rebuild took place.
  // The recorded level still moves on to 6, so the stored number can exceed the level of the model
  // shown.
  EXPECT_EQ(m.turrets(view).at(0), top5) << "levels above 5 keep the level-5 model";
  EXPECT_EQ(m.below(view), parts5);
  EXPECT_EQ(m.get<visuals::tower_models::TowerVisualLevel>(view)->level, 6u);
}

TEST(TowerModel, AViewOfAnUpgradedTowerBuildsItsTopModelAtOnce) {
  ModelApp m;
  const Entity view = m.view("catapult", 5, 1);
  m.app.update();
  // Level 5 on a first build is not an upgrade, so no ring appears. Both the view and the turret
  // grow in, the turret 0.3 later.
  EXPECT_EQ(particles(m), 0u);
  EXPECT_NE(m.get<Grow>(view), nullptr);
  const auto tops = m.turrets(view);
  ASSERT_EQ(tops.size(), 1u);
  const Grow* late = m.get<Grow>(tops[0]);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->delay, 0.3f);
  EXPECT_EQ(m.count_parts(view, "gem_cluster"), 4u);
  // Recoil returns to this rest position, so it has to equal the mounted height, 0.5 + 0.52 =
  // 1.02, or the turret would settle in the wrong place after a shot.
  EXPECT_EQ(m.get<towers::Recoil>(tops[0])->rest, glm::vec3(0.0f, 0.5f + 0.52f, 0.0f));
}

}  // namespace

namespace {

struct GlowCase {
  const char* kind;
  std::uint32_t level;
  std::optional<std::size_t> branch;
  const char* part;
  std::size_t count;
  float charge_size;  // base scale of the rig's pulsing piece
};

TEST(TowerModel, OrbsAndCrystalsGrowWithTheLevelAndBranch) {
  ModelApp m;
  // Charge sizes rise by a fixed step per level. For frost_obelisk on branch 0 the step is 0.15:
  // 1.25 at level 3 and 1.55 at level 5. Without a branch, level 3 already has 1.6, in line with
  // the 1.9 of branch 1 at level 5.
  const GlowCase cases[] = {
      {"frost_obelisk", 1, std::nullopt, "gem_shard", 2, 0.95f}, {"frost_obelisk", 2, std::nullopt, "gem_shard", 3, 1.1f},
      {"frost_obelisk", 3, 0, "gem_shard", 8, 1.25f},             {"frost_obelisk", 5, 0, "gem_shard", 10, 1.55f},
      {"frost_obelisk", 3, std::nullopt, "gem_shard", 4, 1.6f},   {"frost_obelisk", 5, 1, "gem_shard", 6, 1.9f},
      {"arcane_spire", 1, std::nullopt, "orb_ring", 1, 1.02f},     {"arcane_spire", 2, std::nullopt, "orb_ring", 2, 1.14f},
      {"arcane_spire", 4, 0, "orb_ring", 3, 1.38f},                {"arcane_spire", 5, 0, "orb_ring", 3, 1.5f},
      {"arcane_spire", 3, std::nullopt, "orb_ring", 1, 1.71f},     {"sun_lens", 1, std::nullopt, "mirror", 2, 1.3f},
      {"sun_lens", 4, 1, "prong", 8, 1.3f},                        {"warding_beacon", 1, std::nullopt, "runestone", 3, 0.75f},
      {"warding_beacon", 3, 0, "runestone", 6, 0.75f},             {"warding_beacon", 4, 1, "orb_shell", 1, 0.75f},
  };
  std::vector<Entity> views;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    views.push_back(m.view(cases[i].kind, cases[i].level, cases[i].branch, {3.0f * static_cast<float>(i), 0.5f, 0.0f}));
  }
  m.app.update();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const GlowCase& c = cases[i];
    const Entity top = m.turrets(views[i]).at(0);
    // Counted below the turret, not the view, so matching parts on the base do not add to the
    // number.
    EXPECT_EQ(m.count_parts(top, c.part), c.count) << c.kind << " level " << c.level;
    // Starts at 0 so that a rig without a Charge piece fails the comparison; every expected size
    // is above 0.
    float size = 0.0f;
    for (Entity e : m.below(top)) {
      if (const auto* charge = m.get<visuals::tower_models::Charge>(e)) size = charge->base_scale.x;
    }
    EXPECT_NEAR(size, c.charge_size, 1e-5f) << c.kind << " level " << c.level;
  }
}

TEST(TowerModel, TheMortarsVialAndPipesSitOnTheBarrel) {
  ModelApp m;
  const Entity view = m.view("plague_mortar", 2);
  m.app.update();
  const Entity top = m.turrets(view).at(0);
  std::vector<glm::vec3> pipes;
  // Pipes have no component of their own to look for here, so they are found by comparing mesh
  // handles.
  const auto pipe = visuals::tower_models::part_mesh(m.parts(), "pipe");
  for (Entity e : m.below(top)) {
    if (const Ammo* vial = m.get<Ammo>(e)) {
      EXPECT_LT(glm::distance(vial->rest, glm::vec3(0, 0.446338f, 0.236328f)), 1e-5f);
    }
    if (const auto* mesh = m.get<engine::render::Mesh3d>(e); mesh && mesh->mesh == pipe) pipes.push_back(m.get<Transform>(e)->translation);
  }
  ASSERT_EQ(pipes.size(), 2u) << "one pipe per vat from level 2";
  // From the vat top to the barrel's foot, 0.12 to the side.
  EXPECT_LT(glm::distance(pipes[0], (glm::vec3(-0.32f, 0.6f, -0.18f) + glm::vec3(-0.12f, 0.226831f, 0.031836f)) * 0.5f), 1e-5f);
}

TEST(TowerModel, APipeBetweenEqualPointsStandsUpWithNoLength) {
  ModelApp m;
  const Entity parent = m.app.world().spawn(Transform{});
  {
    CommandQueue queue;
    // Commands are only recorded until queue.apply runs them, so the strut does not exist before
    // that call.
    Commands commands(m.app.world(), queue);
    visuals::tower_models::spawn_pipe_strut({commands, parent}, m.parts(), m.parts().iron_mat, {1, 2, 3}, {1, 2, 3}, 1.6f);
    queue.apply(m.app.world());
  }
  const auto below = m.below(parent);
  ASSERT_EQ(below.size(), 1u);
  const Transform* t = m.get<Transform>(below[0]);
  EXPECT_EQ(t->translation, glm::vec3(1, 2, 3));
  // Equal ends give no direction to turn towards, and normalising a zero vector would give NaN.
  // The expected result is the identity rotation, written with w first, and a y scale equal to the
  // distance, 0, while x and z keep the thickness of 1.6.
  EXPECT_EQ(t->rotation, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(t->scale, glm::vec3(1.6f, 0.0f, 1.6f));
}

}  // namespace
