// Enemy views follow the simulation's events: spawn heights, kills, leaks, misses.
#include "enemies/sync.hpp"

#include "enemies/placement.hpp"

#include "enemies_fixture.hpp"
#include "visuals/environment/camera_shake.hpp"
#include "visuals/feedback/damage_numbers.hpp"
#include "visuals/particles/particle.hpp"

namespace {

using namespace kestrune::enemies;
using namespace kr_sim::sim::event;
using kestrune::visuals::feedback::DamageNumber;

// Builds a damage event with the given values and leaves its other fields at their defaults.
EnemyDamaged damaged(std::uint32_t id, float amount, bool area = false) {
  EnemyDamaged e;
  e.enemy = id;
  e.amount = amount;
  e.area = area;
  return e;
}

// Counts the damage numbers whose text equals the given one exactly; each comparison adds 0 or 1.
// Other texts on screen are left out, because an entity must carry DamageNumber as well.
std::size_t count_texts(engine::ecs::World& world, const std::string& text) {
  engine::ecs::QueryState<const DamageNumber&, const engine::ui::Text&> q(world);
  std::size_t n = 0;
  for (auto [number, t] : q.query(world)) n += t.value == text;
  return n;
}

TEST(EnemySync, ViewsAndBarsSpawnAtTheirHeights) {
  // The gap between view and bars belongs to the type: 3.28 - 2.38 = 0.9 for bog_bat, 1.28 - 0.18
  // = 1.1 for raider and 2.58 - 0.18 = 2.4 for warlord. The two that share a view height therefore
  // still tell a wrong bar height apart.
  struct Case {
    const char* type;
    float view_y, bar_y;
  } cases[] = {{"bog_bat", 2.38f, 3.28f}, {"raider", 0.18f, 1.28f}, {"warlord", 0.18f, 2.58f}};
  enemies_test::Fixture f;
  std::uint32_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    f.spawn(id, c.type, 3.0f, -2.0f);
    const auto view = f.view(id);
    ASSERT_TRUE(view);
    EXPECT_NEAR(f.transform(*view).translation.y, c.view_y, 1e-5f);
    EXPECT_NEAR(f.transform(*view).translation.x, 3.0f, 0.05f);  // already sliding into its lane
    EXPECT_EQ(f.transform(*view).scale, glm::vec3(f.config->enemies[f.type_index(c.type)].model_scale));
    const auto bars = f.bars(*view);
    ASSERT_EQ(bars.size(), 2u);
    for (auto bar : bars) {
      EXPECT_NEAR(f.transform(bar).translation.y, c.bar_y, 1e-5f);
      // Bars start hidden; nothing has damaged these enemies yet.
      EXPECT_EQ(f.visibility(bar), engine::transform::Visibility::hidden);
    }
    ++id;
  }
}

// After a kill the same entity lives on as a corpse: Enemy gives way to DyingEnemy while the scene
// components stay. That is why f.view(1) finds nothing although the entity is still in the world.
TEST(EnemySync, AKillKeepsTheSceneAndDropsTheEnemyAndItsBars) {
  enemies_test::Fixture f;
  f.spawn(1, "raider");
  // The scene needs a few frames to be instanced; without them there would be no model for the
  // kill to keep.
  f.frames(3);
  const auto view = *f.view(1);
  EXPECT_TRUE(f.world().has<engine::scene::SceneInstance>(view));
  f.remove_enemy(1);
  f.frame({EnemyKilled{.enemy = 1}});
  EXPECT_FALSE(f.view(1));
  ASSERT_TRUE(f.world().contains(view));
  EXPECT_FALSE(f.world().has<Enemy>(view));
  EXPECT_TRUE(f.world().has<DyingEnemy>(view));
  EXPECT_TRUE(f.world().has<EnemyVisual>(view));
  EXPECT_TRUE(f.world().has<engine::scene::SceneRoot>(view));
  EXPECT_TRUE(f.bars(view).empty());
}

TEST(EnemySync, ASpawnWhoseEnemyDiedInTheSameBatchMakesNoView) {
  enemies_test::Fixture f;
  // Enemy 7 is never put into the simulation, so when the batch is handled its spawn event names
  // an enemy that is already gone.
  f.frame({EnemySpawned{.enemy = 7, .enemy_type = 0}, EnemyKilled{.enemy = 7}});
  EXPECT_FALSE(f.view(7));
  // Counting every EnemyVisual also catches a view left behind as a dying one, which a lookup by
  // enemy id would not find.
  engine::ecs::QueryState<const EnemyVisual&> views(f.world());
  EXPECT_EQ(views.query(f.world()).count(), 0u);
}

TEST(EnemySync, ALeakShakesTheCameraAndRemovesTheView) {
  enemies_test::Fixture f;
  f.spawn(1, "raider");
  const auto view = *f.view(1);
  f.remove_enemy(1);
  f.frame({EnemyLeaked{.enemy = 1, .damage = 3}});
  EXPECT_FALSE(f.world().contains(view));
  EXPECT_TRUE(f.bars(view).empty());
  // The effect tick has not yet decayed it: only the camera control does.
  EXPECT_NEAR(f.world().resource<kestrune::visuals::environment::CameraShake>()->trauma, 0.66f, 1e-5f);
  engine::ecs::QueryState<const kestrune::visuals::particles::Particle&> sparks(f.world());
  EXPECT_EQ(sparks.query(f.world()).count(), 20u);
}

// A view names its two quads and they go with it; a view that names none (made by other code)
// has its quads found by a search. Either way its neighbours keep theirs.
TEST(EnemySync, AKillOrLeakTakesExactlyTheViewsOwnBars) {
  struct Case {
    const char* name;
    bool named;
    bool leak;
  } cases[] = {{"named kill", true, false}, {"named leak", true, true},
               {"searched kill", false, false}, {"searched leak", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enemies_test::Fixture f;
    // The three stand one unit apart and the middle one goes, so a search that took the wrong
    // quads would show up on a neighbour.
    for (std::uint32_t id = 1; id <= 3; ++id) f.spawn(id, "raider", static_cast<float>(id), 0.0f);
    const auto view = *f.view(2);
    if (!c.named) {
      auto enemy = f.world().get_mut<Enemy>(view);
      // The placeholder stands for no entity. Both fields are cleared so that the removal has to
      // search for the quads.
      enemy->bar = enemy->fill = engine::ecs::Entity::placeholder();
    } else {
      const Enemy& enemy = *f.world().get<Enemy>(view);
      std::vector<engine::ecs::Entity> named{enemy.bar, enemy.fill};
      // Vector equality checks the order as well: the back quad first, then the fill.
      EXPECT_EQ(f.bars(view), named);
    }
    f.remove_enemy(2);
    if (c.leak)
      f.frame({EnemyLeaked{.enemy = 2, .damage = 1}});
    else
      f.frame({EnemyKilled{.enemy = 2}});
    EXPECT_TRUE(f.bars(view).empty());
    for (std::uint32_t id : {1u, 3u}) EXPECT_EQ(f.bars(*f.view(id)).size(), 2u) << id;
  }
}

TEST(EnemySync, MissShowsOncePerSecondPerEnemy) {
  struct Case {
    // Seconds of simulation time between two evaded attacks. The limit itself counts as long
    // enough: a gap of 0.5 shows one text, a gap of exactly 1.0 already shows two.
    float gap;
    std::size_t shown;
  } cases[] = {{0.5f, 1}, {1.0f, 2}, {1.5f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    enemies_test::Fixture f;
    f.spawn(1, "raider");
    f.sim().elapsed = 10.0f;
    f.frame({AttackEvaded{.enemy = 1}});
    // The clock is set by hand rather than run forward, so the first text is still there to be
    // counted with the second.
    f.sim().elapsed = 10.0f + c.gap;
    f.frame({AttackEvaded{.enemy = 1}});
    EXPECT_EQ(count_texts(f.world(), "Miss"), c.shown);
  }
}

TEST(EnemySync, HitsKickTheSquashUpToItsCap) {
  enemies_test::Fixture f;
  f.spawn(1, "raider");
  const auto view = *f.view(1);
  // Three hits arrive in one frame, so their kicks add up before the spring is stepped and the cap
  // has to hold for the sum.
  f.frame({damaged(1, 5.0f), damaged(1, 5.0f), damaged(1, 12.5f, true)});
  // Placement has already stepped the spring for the frame; the kick itself is capped at 4.8.
  const Enemy& e = *f.world().get<Enemy>(view);
  // The expected value starts at rest with the capped velocity and goes through the same
  // step_squash once, for one frame of 1/60 s.
  float squash = 0.0f, velocity = 4.8f;
  step_squash(squash, velocity, 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(e.squash_velocity, velocity);
  // Two hits of 5 stay two numbers and are not summed into a 10.
  EXPECT_EQ(count_texts(f.world(), "5"), 2u);
  // 12.5 is shown as 13: the half goes up, where cutting it off or rounding to the even number
  // would give 12.
  EXPECT_EQ(count_texts(f.world(), "13"), 1u);
}

}  // namespace
