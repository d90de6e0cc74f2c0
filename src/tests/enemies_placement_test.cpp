// Views stand on their enemies, bars show the health share, the hit spring settles.
#include "enemies/placement.hpp"

#include "enemies_fixture.hpp"

namespace {

using namespace kestrune::enemies;
using engine::transform::Visibility;

TEST(EnemyPlacement, TheSquashSpringSwingsAndComesToRest) {
  struct Case {
    // Twice the kick gives less than twice the swing, 0.07 rather than 0.088, and takes six frames
    // longer to settle.
    float kick, peak;
    int rest_frame;
  } cases[] = {{2.4f, 0.044f, 28}, {4.8f, 0.07f, 34}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kick);
    float squash = 0.0f, velocity = c.kick, peak = 0.0f;
    int rest = -1;
    // Stops at the first frame of rest. If that doesn't come within a second, `rest` stays -1 and
    // the check fails.
    for (int frame = 1; frame <= 60 && rest < 0; ++frame) {
      step_squash(squash, velocity, 1.0f / 60.0f);
      peak = std::max(peak, std::abs(squash));
      // Exact zeros are meant: the spring has to snap to rest, not fade towards it without end.
      if (squash == 0.0f && velocity == 0.0f) rest = frame;
    }
    EXPECT_NEAR(peak, c.peak, 0.002f);
    EXPECT_EQ(rest, c.rest_frame);
  }
}

TEST(EnemyPlacement, APausedFrameMovesNothing) {
  float squash = 0.03f, velocity = 1.0f;
  // A step of zero must leave both values bit for bit, so a pause in mid-swing loses no motion.
  step_squash(squash, velocity, 0.0f);
  EXPECT_EQ(squash, 0.03f);
  EXPECT_EQ(velocity, 1.0f);
}

TEST(EnemyPlacement, BarsShowBelowFullHealthInTheShareColour) {
  // The bar counts as full somewhere between 99 and 99.95 percent. Above that point a tiny loss
  // stays hidden; the fill material then changes between the shares 0.99, 0.6 and 0.3.
  struct Case {
    float health;
    bool shown;
    std::size_t fill;
    float fill_scale;
  } cases[] = {{100.0f, false, 0, 1.0f}, {99.95f, false, 0, 0.9995f}, {99.0f, true, 0, 0.99f},
               {60.0f, true, 1, 0.6f},   {30.0f, true, 2, 0.3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.health);
    enemies_test::Fixture f;
    f.spawn(1, "raider");
    // With a maximum of 100, the health in each case reads as a percentage.
    f.enemy(1).max_health = 100.0f;
    f.enemy(1).health = c.health;
    f.frame();
    const auto view = *f.view(1);
    const auto bars = f.bars(view);
    ASSERT_EQ(bars.size(), 2u);
    for (auto bar : bars) EXPECT_EQ(f.visibility(bar), c.shown ? Visibility::inherited : Visibility::hidden);
    // A hidden bar is not placed; where it goes once shown is tested below.
    if (!c.shown) continue;
    const auto& assets = *f.world().resource<VisualAssets>();
    const auto* material = f.world().get<engine::render::MeshMaterial3d>(bars[1]);
    // `bars[1]` is the fill; `bars` lists it after the bar itself.
    EXPECT_EQ(*material, engine::render::MeshMaterial3d{assets.fill_materials[c.fill]});
    const float width = f.world().get<Enemy>(view)->bar_width;
    EXPECT_NEAR(f.transform(bars[1]).scale.x, c.fill_scale * width, 1e-5f);
    // The fill keeps to the bar's left end.
    const float left_of_fill = f.transform(bars[1]).translation.x - 0.51f * c.fill_scale * width;
    // The quads reach 0.51 of their scale to either side of their centre. At a share of 0.6 and
    // width 1 the fill's centre must lie 0.51 - 0.306 = 0.204 left of the bar's centre for the two
    // left ends to meet.
    EXPECT_NEAR(left_of_fill, f.transform(bars[0]).translation.x - 0.51f * width, 1e-4f);
  }
}

// A bar hidden while its enemy is unhurt or burrowed is left unmarked, and in the frame it shows
// it stands exactly where a bar shown all along stands.
TEST(EnemyPlacement, AHiddenBarIsLeftAloneAndPlacedInTheFrameItShows) {
  using engine::ecs::Changed;
  using engine::ecs::Entity;
  using engine::ecs::Query;
  using engine::ecs::With;
  using engine::transform::Transform;
  // Either cause is enough to hide the bar: full health, or being burrowed while hurt.
  struct Case {
    const char* name;
    float health;  // share while hidden
    bool burrowed;
  } cases[] = {{"unhurt", 1.0f, false}, {"burrowed", 0.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // `shown` is hurt from the start; `hidden` is hidden for a while, then hurt as `shown` is.
    enemies_test::Fixture shown, hidden;
    std::vector<Entity> changed;
    // Runs in the last schedule, after the frame's placement, and starts afresh each time, so
    // `changed` holds the marks of the latest frame only.
    hidden.app.add_systems(engine::app::Last, [&](Query<Entity, Changed<Transform>, With<FloatingHealthBar>> bars,
                                                  Query<Entity, Changed<Transform>, With<FloatingHealthBarFill>> fills) {
      changed.clear();
      for (Entity e : bars) changed.push_back(e);
      for (Entity e : fills) changed.push_back(e);
    });
    for (auto* f : {&shown, &hidden}) f->spawn(1, "raider", 1.0f, -3.0f);
    shown.enemy(1).health = 0.5f * shown.enemy(1).max_health;
    hidden.enemy(1).health = c.health * hidden.enemy(1).max_health;
    hidden.enemy(1).is_burrowed = c.burrowed;
    // Moves and turns both enemies alike before each frame, so a hidden bar would have a reason to
    // be placed and the two worlds stay comparable.
    const auto step = [&](int frames) {
      for (int i = 0; i < frames; ++i) {
        for (auto* f : {&shown, &hidden}) {
          f->enemy(1).position.z += 0.05f;
          f->enemy(1).direction = {0.3f, 0.9f};
          f->frame();
        }
      }
    };
    // Two frames pass unchecked, so that marks from spawning and from the first hiding don't
    // count.
    step(2);
    for (int i = 0; i < 20; ++i) {
      step(1);
      EXPECT_TRUE(changed.empty()) << "frame " << i << ": a hidden bar was marked";
    }
    hidden.enemy(1).health = 0.5f * hidden.enemy(1).max_health;
    hidden.enemy(1).is_burrowed = false;
    step(1);
    const auto ours = hidden.bars(*hidden.view(1));
    const auto theirs = shown.bars(*shown.view(1));
    ASSERT_EQ(ours.size(), 2u);
    ASSERT_EQ(theirs.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(hidden.visibility(ours[k]), Visibility::inherited);
      const Transform& a = hidden.transform(ours[k]);
      const Transform& b = shown.transform(theirs[k]);
      // Exact equality: the bar may not ease in from an old place, nor carry over anything from
      // the time it was hidden.
      EXPECT_EQ(a.translation, b.translation);
      EXPECT_EQ(a.rotation, b.rotation);
      EXPECT_EQ(a.scale, b.scale);
    }
    // The two are the bar and its fill.
    EXPECT_EQ(changed.size(), 2u) << "both quads are placed the frame they show";
  }
}

TEST(EnemyPlacement, ABurrowedEnemyHidesItsViewAndBarsUntilItSurfaces) {
  enemies_test::Fixture f;
  f.spawn(1, "raider");
  // At half health the bars would show, so only the burrowing can be hiding them.
  f.enemy(1).health = f.enemy(1).max_health * 0.5f;
  f.enemy(1).is_burrowed = true;
  f.frame();
  const auto view = *f.view(1);
  EXPECT_EQ(f.visibility(view), Visibility::hidden);
  for (auto bar : f.bars(view)) EXPECT_EQ(f.visibility(bar), Visibility::hidden);
  f.enemy(1).is_burrowed = false;
  f.frame();
  EXPECT_EQ(f.visibility(view), Visibility::inherited);
  for (auto bar : f.bars(view)) EXPECT_EQ(f.visibility(bar), Visibility::inherited);
}

TEST(EnemyPlacement, BarRecordsAnswerOnlyForTheViewThatWroteThem) {
  using engine::ecs::Entity;
  BarRecords table;
  // An entity here is an index with a generation. The table is filled out of sequence and with a
  // gap, so it has to cope with unused indices between 3 and 40.
  table.insert(Entity{3, 1}, {glm::vec3(1.0f), 0.5f, 1.0f, false});
  table.insert(Entity{40, 2}, {glm::vec3(2.0f), 0.25f, 1.0f, false});
  struct Case {
    Entity asked;
    // Zero can stand for a missing record because the stored anchors are 1 and 2. The misses cover
    // a wrong generation on a used index, an unused index inside the range, and one beyond the
    // largest stored.
    float anchor;  // 0: no record
  } cases[] = {{Entity{3, 1}, 1.0f}, {Entity{40, 2}, 2.0f}, {Entity{3, 2}, 0.0f},
               {Entity{40, 1}, 0.0f}, {Entity{7, 1}, 0.0f}, {Entity{900, 1}, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked.index);
    const auto* found = table.find(c.asked);
    if (c.anchor == 0.0f) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->anchor.x, c.anchor);
    }
  }
  // A new frame: last frame's slots answer for nobody, and a reused index for its new entity only.
  table.clear();
  table.insert(Entity{40, 3}, {glm::vec3(5.0f), 1.0f, 1.0f, false});
  EXPECT_EQ(table.find(Entity{3, 1}), nullptr);
  EXPECT_EQ(table.find(Entity{40, 2}), nullptr);
  ASSERT_NE(table.find(Entity{40, 3}), nullptr);
  EXPECT_EQ(table.find(Entity{40, 3})->anchor.x, 5.0f);
}

TEST(EnemyPlacement, BarsFollowTheirOwnViewThroughKillsAndNewSpawns) {
  enemies_test::Fixture f;
  // Simulation ids keep counting up, while the entities behind them may reuse indices; mixing the
  // two up is what this test would show.
  std::uint32_t next = 1;
  std::vector<std::uint32_t> alive;
  for (; next <= 6; ++next) {
    f.spawn(next, next % 2 ? "raider" : "bog_bat", static_cast<float>(next), 0.5f * static_cast<float>(next));
    alive.push_back(next);
  }
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    // Kill the oldest, spawn a new one (its entities may take freed indices), hurt and move all.
    const std::uint32_t gone = alive.front();
    alive.erase(alive.begin());
    f.remove_enemy(gone);
    f.frame({kr_sim::sim::event::EnemyKilled{.enemy = gone}});
    f.spawn(next, round % 2 ? "raider" : "bog_bat", -static_cast<float>(round), 2.0f);
    alive.push_back(next++);
    // Six enemies are alive here, with shares from 0.2 for the oldest to 0.7 for the newest. All
    // are below full, so the bars show, and the shares differ, so a bar taking another view's
    // record is noticed.
    for (std::size_t i = 0; i < alive.size(); ++i) {
      auto& e = f.enemy(alive[i]);
      e.health = e.max_health * (0.2f + 0.1f * static_cast<float>(i));
      e.position.x += 0.25f * static_cast<float>(i);
    }
    f.frames(3);
    for (std::uint32_t id : alive) {
      SCOPED_TRACE(id);
      const auto view = *f.view(id);
      const auto bars = f.bars(view);
      ASSERT_EQ(bars.size(), 2u);
      const Enemy& enemy = *f.world().get<Enemy>(view);
      // The expected place comes from the view itself, so the bars must use this frame's position
      // and not the last one's.
      const glm::vec3 anchor = f.transform(view).translation + glm::vec3(0.0f, enemy.bar_height, 0.0f);
      EXPECT_EQ(f.transform(bars[0]).translation, anchor);
      const float share = health_share(f.enemy(id).health, f.enemy(id).max_health);
      EXPECT_EQ(f.transform(bars[1]).scale.x, share * enemy.bar_width);
    }
  }
}

TEST(EnemyPlacement, ViewsSlideIntoTheirLaneAndFaceTheirWay) {
  enemies_test::Fixture f;
  f.spawn(1, "raider", 4.0f, 1.0f);  // lane 0.1538
  auto& e = f.enemy(1);
  // Heading along +X puts the lane to the side, on z: 1 + 0.1538 * 0.38 is about 1.058, while x
  // stays on the enemy.
  e.direction = {1.0f, 0.0f};
  // Ten seconds, long enough for the slide to come within the tolerance of 0.001.
  f.frames(600);
  const auto& t = f.transform(*f.view(1));
  EXPECT_NEAR(t.translation.x, 4.0f, 1e-4f);
  EXPECT_NEAR(t.translation.z, 1.0f + 0.1538f * 0.38f, 1e-3f);
  // Models look along +Z at rest, so turning that axis gives the direction faced.
  const glm::vec3 facing = t.rotation * glm::vec3(0, 0, 1);
  EXPECT_NEAR(facing.x, 1.0f, 1e-5f);
}

}  // namespace
