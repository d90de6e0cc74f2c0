// A killed enemy's body falls, lies while its clip plays, then shrinks away.
#include "enemies/dying.hpp"

#include "enemies_fixture.hpp"

#include <cstring>

namespace {

using namespace kestrune::enemies;
using engine::ecs::Changed;
using engine::ecs::Entity;
using engine::ecs::Query;
using engine::ecs::With;
using engine::transform::Transform;

bool same_bits(const Transform& a, const Transform& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Each phase marks the body's transform only when it moves it: a body lying still while its clip
// plays is not placed again, with all its joints, every frame.
TEST(EnemyDying, OnlyFallingAndShrinkingMarkTheBody) {
  struct Case {
    const char* type;
    bool falls;
  } cases[] = {{"raider", false}, {"bog_bat", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    enemies_test::Fixture f;
    std::vector<Entity> changed;
    f.app.add_systems(engine::app::Last, [&](Query<Entity, Changed<Transform>, With<DyingEnemy>> q) {
      changed.clear();
      for (Entity e : q) changed.push_back(e);
    });
    f.spawn(1, c.type, 2.0f, 1.0f);
    f.frames(3);
    const Entity body = *f.view(1);
    f.remove_enemy(1);
    f.frame({kr_sim::sim::event::EnemyKilled{.enemy = 1}});
    int fell = 0, lay = 0, shrank = 0;
    Transform last = f.transform(body);
    for (int frame = 0; frame < 900 && f.world().contains(body); ++frame) {
      f.frame();
      if (!f.world().contains(body)) break;
      const DyingEnemy& d = *f.world().get<DyingEnemy>(body);
      const Transform& now = f.transform(body);
      const bool marked = changed == std::vector<Entity>{body};
      EXPECT_TRUE(marked || changed.empty());
      if (d.phase == 1) {
        ++fell;
        EXPECT_TRUE(marked) << "a falling body moves every frame";
      } else if (d.phase == 2 && d.timer > 0.0f) {
        ++lay;
        EXPECT_FALSE(marked) << "frame " << frame << ": a lying body was marked";
        EXPECT_TRUE(same_bits(now, last));
      } else if (d.phase == 3 && d.timer > 0.0f) {
        ++shrank;
        EXPECT_TRUE(marked) << "a shrinking body is scaled every frame";
        EXPECT_LT(now.scale.y, last.scale.y);
      }
      last = now;
    }
    EXPECT_FALSE(f.world().contains(body)) << "the body is gone once it has shrunk";
    EXPECT_EQ(fell > 0, c.falls);
    EXPECT_GT(lay, 20);
    EXPECT_GT(shrank, 20);
  }
}

}  // namespace
