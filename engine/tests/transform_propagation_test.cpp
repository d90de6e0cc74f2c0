#include "engine/app/app.hpp"
#include "engine/app/headless.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/transform_plugin.hpp"

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

using namespace engine::ecs;
using namespace engine::transform;
using engine::hierarchy::set_parent;

namespace {
void expect_near(glm::vec3 a, glm::vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}
// Two roots, a and b, a child below a and a grandchild below the child.
struct Tree {
  Entity a, b, child, grandchild;
};
using Change = std::function<void(World&, const Tree&)>;

// Spawns the tree with one component each (a, b, child, grandchild), runs two frames, applies
// the change and runs one more: what propagation then left is what a change since its last pass
// gives.
template <class C>
Tree frame_after(engine::app::App& app, const std::array<C, 4>& components, const Change& change) {
  app.add_plugins(engine::app::HeadlessPlugins{});
  World& w = app.world();
  const Tree t{w.spawn(components[0]), w.spawn(components[1]), w.spawn(components[2]),
               w.spawn(components[3])};
  set_parent(w, t.child, t.a);
  set_parent(w, t.grandchild, t.child);
  app.update();
  app.update();
  change(w, t);
  app.update();
  return t;
}
}  // namespace

TEST(TransformPropagation, ChildrenComposeTranslationRotationAndScale) {
  World w;
  const Entity root = w.spawn(Transform::from_xyz(10, 0, 0)
                                  .with_rotation(glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 1, 0)))
                                  .with_scale(glm::vec3(2)));
  const Entity child = w.spawn(Transform::from_xyz(1, 0, 0));
  const Entity grandchild = w.spawn(Transform::from_xyz(0, 1, 0));
  set_parent(w, child, root);
  set_parent(w, grandchild, child);
  EXPECT_TRUE(w.has<GlobalTransform>(child));  // required by Transform
  propagate_transforms(w);
  expect_near(w.get<GlobalTransform>(root)->translation(), {10, 0, 0});
  // +X turned a quarter about Y is -Z, scaled by 2.
  expect_near(w.get<GlobalTransform>(child)->translation(), {10, 0, -2});
  expect_near(w.get<GlobalTransform>(grandchild)->translation(), {10, 2, -2});
}

TEST(TransformPropagation, OnlyMovedEntitiesAreMarkedChanged) {
  engine::app::App app;
  app.add_plugins(engine::app::HeadlessPlugins{});
  World& w = app.world();
  const Entity still = w.spawn(Transform::from_xyz(1, 0, 0));
  const Entity moving = w.spawn(Transform::from_xyz(0, 0, 0));
  const Entity child = w.spawn(Transform::from_xyz(0, 1, 0));
  set_parent(w, child, moving);
  std::vector<Entity> changed;
  app.add_systems(engine::app::Last, [&](Query<Entity, Changed<GlobalTransform>> q) {
    changed.clear();
    for (Entity e : q) changed.push_back(e);
  });
  app.update();
  EXPECT_EQ(changed.size(), 3u);
  w.get_mut<Transform>(moving)->translation.x = 5;
  app.update();
  EXPECT_EQ(changed, (std::vector<Entity>{moving, child}));
  app.update();
  EXPECT_TRUE(changed.empty());
  expect_near(w.get<GlobalTransform>(child)->translation(), {5, 1, 0});
  (void)still;
}

// Propagation places only what changed since its last pass; each row changes the hierarchy
// in one way after a first frame, and the probe must end where a pass from scratch puts it.
TEST(TransformPropagation, WhatChangedSinceTheLastFrameIsPlacedAnew) {
  struct Row {
    const char* change;
    Change apply;
    glm::vec3 grandchild_at;
  };
  // a at (10, 0, 0) and b at (0, 0, 20) are roots; child (0, 1, 0) under a; grandchild (0, 0, 1)
  // under child.
  const std::vector<Row> rows = {
      {"nothing", [](World&, const Tree&) {}, {10, 1, 1}},
      {"the root moves",
       [](World& w, const Tree& s) { w.get_mut<Transform>(s.a)->translation.x = 30; },
       {30, 1, 1}},
      {"the child moves",
       [](World& w, const Tree& s) { w.get_mut<Transform>(s.child)->translation.y = 5; },
       {10, 5, 1}},
      {"the child is moved to b", [](World& w, const Tree& s) { set_parent(w, s.child, s.b); }, {0, 1, 21}},
      {"the child leaves its parent",
       [](World& w, const Tree& s) { engine::hierarchy::remove_parent(w, s.child); },
       {0, 1, 1}},
      {"the parent is despawned alone", [](World& w, const Tree& s) { w.despawn(s.a); }, {0, 1, 1}},
      {"the parent loses its transform",
       [](World& w, const Tree& s) { w.remove<Transform>(s.a); },
       {0, 1, 1}},
      {"the child loses its transform",
       [](World& w, const Tree& s) { w.remove<Transform>(s.child); },
       {0, 0, 1}},
      {"the grandchild's world transform is removed",
       [](World& w, const Tree& s) { w.remove<GlobalTransform>(s.grandchild); },
       {10, 1, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    engine::app::App app;
    const Tree s = frame_after<Transform>(app,
                                          {Transform::from_xyz(10, 0, 0), Transform::from_xyz(0, 0, 20),
                                           Transform::from_xyz(0, 1, 0), Transform::from_xyz(0, 0, 1)},
                                          row.apply);
    const World& w = app.world();
    ASSERT_TRUE(w.has<GlobalTransform>(s.grandchild));
    expect_near(w.get<GlobalTransform>(s.grandchild)->translation(), row.grandchild_at);
  }
}

TEST(TransformPropagation, LookingAtPointsForwardAtTheTarget) {
  const Transform t = Transform::from_xyz(0, 5, 0).looking_at({0, 0, -5});
  expect_near(t.forward(), glm::normalize(glm::vec3(0, -5, -5)));
  const Transform down = Transform::from_xyz(0, 5, 0).looking_at({0, 0, 0});  // along -up
  expect_near(down.forward(), {0, -1, 0});
}

TEST(VisibilityPropagation, InheritedHiddenAndVisible) {
  struct Row {
    Visibility parent, child;
    bool parent_visible, child_visible;
  };
  const std::vector<Row> rows = {
      {Visibility::inherited, Visibility::inherited, true, true},
      {Visibility::hidden, Visibility::inherited, false, false},
      {Visibility::hidden, Visibility::visible, false, true},
      {Visibility::visible, Visibility::hidden, true, false},
      {Visibility::inherited, Visibility::hidden, true, false},
  };
  for (const Row& row : rows) {
    World w;
    const Entity p = w.spawn(row.parent);
    const Entity c = w.spawn(row.child);
    const Entity g = w.spawn(Visibility::inherited);
    set_parent(w, c, p);
    set_parent(w, g, c);
    propagate_visibility(w);
    EXPECT_EQ(w.get<InheritedVisibility>(p)->get(), row.parent_visible);
    EXPECT_EQ(w.get<InheritedVisibility>(c)->get(), row.child_visible);
    EXPECT_EQ(w.get<InheritedVisibility>(g)->get(), row.child_visible);
  }
}

// Each row changes the hierarchy or a visibility after a first frame; the probe must end as a
// pass from scratch would leave it.
TEST(VisibilityPropagation, WhatChangedSinceTheLastFrameIsResolvedAnew) {
  struct Row {
    const char* change;
    Change apply;
    bool grandchild_visible;
  };
  // a (hidden) and b (inherited) are roots; child and grandchild inherit, the child below a.
  const std::vector<Row> rows = {
      {"nothing", [](World&, const Tree&) {}, false},
      {"the root is shown again",
       [](World& w, const Tree& s) { *w.get_mut<Visibility>(s.a) = Visibility::visible; }, true},
      {"the child overrides its parent",
       [](World& w, const Tree& s) { *w.get_mut<Visibility>(s.child) = Visibility::visible; }, true},
      {"the child is moved to b", [](World& w, const Tree& s) { set_parent(w, s.child, s.b); }, true},
      {"the child leaves its parent",
       [](World& w, const Tree& s) { engine::hierarchy::remove_parent(w, s.child); }, true},
      {"the parent is despawned alone", [](World& w, const Tree& s) { w.despawn(s.a); }, true},
      {"the parent loses its visibility", [](World& w, const Tree& s) { w.remove<Visibility>(s.a); }, true},
      {"the grandchild's resolved visibility is removed",
       [](World& w, const Tree& s) { w.remove<InheritedVisibility>(s.grandchild); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    engine::app::App app;
    const Tree s = frame_after<Visibility>(
        app, {Visibility::hidden, Visibility::inherited, Visibility::inherited, Visibility::inherited},
        row.apply);
    const World& w = app.world();
    ASSERT_TRUE(w.has<InheritedVisibility>(s.grandchild));
    EXPECT_EQ(w.get<InheritedVisibility>(s.grandchild)->get(), row.grandchild_visible);
  }
}

namespace {

// What a pass from scratch gives: the parent chain walked up for each entity on its own.
glm::mat4 fresh_matrix(const World& w, Entity e) {
  const glm::mat4 local = w.get<Transform>(e)->compute_matrix();
  const auto* p = w.get<engine::hierarchy::Parent>(e);
  return p && w.has<Transform>(p->entity) ? fresh_matrix(w, p->entity) * local : local;
}
bool fresh_visible(const World& w, Entity e) {
  const Visibility own = *w.get<Visibility>(e);
  if (own != Visibility::inherited) return own == Visibility::visible;
  const auto* p = w.get<engine::hierarchy::Parent>(e);
  return p && w.has<Visibility>(p->entity) ? fresh_visible(w, p->entity) : true;
}

struct Bare {};

// Small deterministic generator, so a failing history can be replayed.
struct Steps {
  std::uint32_t state;
  std::uint32_t next(std::uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  }
};

}  // namespace

// Long histories of the changes a game makes between frames, several at once: after every frame
// each world transform and each resolved visibility must be what a pass from scratch gives.
TEST(TransformPropagation, EveryFrameOfAChangingHierarchyMatchesAPassFromScratch) {
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    engine::app::App app;
    app.add_plugins(engine::app::HeadlessPlugins{});
    World& w = app.world();
    w.set_error_handler([](const ErrorReport&) {});  // refused cycles are part of the history
    Steps rng{seed};
    std::vector<Entity> pool;
    auto pick = [&] { return pool[rng.next(static_cast<std::uint32_t>(pool.size()))]; };
    auto some_transform = [&] {
      return Transform::from_xyz(static_cast<float>(rng.next(7)), 1, 0)
          .with_rotation(glm::angleAxis(0.3f * static_cast<float>(rng.next(9)), glm::vec3(0, 1, 0)))
          .with_scale(glm::vec3(1.0f + 0.5f * static_cast<float>(rng.next(3))));
    };
    auto some_visibility = [&] { return static_cast<Visibility>(rng.next(3)); };
    for (int i = 0; i < 30; ++i) pool.push_back(w.spawn(some_transform(), some_visibility()));
    for (int frame = 0; frame < 120; ++frame) {
      SCOPED_TRACE(testing::Message() << "frame " << frame);
      const std::uint32_t changes = 1 + rng.next(6);
      for (std::uint32_t c = 0; c < changes; ++c) {
        std::erase_if(pool, [&](Entity e) { return !w.contains(e); });
        if (pool.size() < 4) pool.push_back(w.spawn(some_transform(), some_visibility()));
        const Entity e = pick();
        // Most frames only move, add and drop whole branches, as a battle does; the rest change
        // the hierarchy under placed entities.
        constexpr std::uint32_t common[] = {0, 1, 5, 6, 7};
        const std::uint32_t roll = rng.next(32);
        switch (roll < 12 ? roll : common[roll % 5]) {
          case 0: pool.push_back(w.spawn(some_transform(), some_visibility())); break;
          case 1: {  // a new child under a placed entity
            const Entity child = w.spawn(some_transform(), some_visibility());
            set_parent(w, child, e);
            pool.push_back(child);
            break;
          }
          case 2: set_parent(w, e, pick()); break;  // re-parented, or refused as a cycle
          case 3: engine::hierarchy::remove_parent(w, e); break;
          case 4: w.despawn(e); break;  // a middle node leaves its children behind
          case 5: engine::hierarchy::despawn_recursive(w, e); break;
          case 6:
            if (auto t = w.get_mut<Transform>(e)) *t = some_transform();
            break;
          case 7:
            if (auto v = w.get_mut<Visibility>(e)) *v = some_visibility();
            break;
          case 8:  // a node loses its own placement for a while
            if (rng.next(2))
              w.remove<Transform>(e);
            else
              w.remove<Visibility>(e);
            break;
          case 9:  // and gets it back, with whatever hangs below it
            if (!w.has<Transform>(e)) w.insert(e, some_transform());
            if (!w.has<Visibility>(e)) w.insert(e, some_visibility());
            break;
          case 10: w.remove<GlobalTransform>(e); break;
          case 11: {  // a parent that joins the hierarchy after its children
            const Entity bare = w.spawn(Bare{});
            set_parent(w, e, bare);
            w.insert(bare, some_transform());
            w.insert(bare, some_visibility());
            pool.push_back(bare);
            break;
          }
        }
      }
      app.update();
      for (Entity e : pool) {
        if (!w.contains(e)) continue;
        if (w.has<Transform>(e)) {
          ASSERT_TRUE(w.has<GlobalTransform>(e));
          ASSERT_EQ(w.get<GlobalTransform>(e)->matrix, fresh_matrix(w, e));
        }
        if (w.has<Visibility>(e)) {
          ASSERT_TRUE(w.has<InheritedVisibility>(e));
          ASSERT_EQ(w.get<InheritedVisibility>(e)->get(), fresh_visible(w, e));
        }
      }
    }
  }
}

// Many entities placed before a branch leave at once; the branch still follows its root after.
TEST(TransformPropagation, ABranchFollowsItsRootAfterManyEntitiesBeforeItLeave) {
  engine::app::App app;
  app.add_plugins(engine::app::HeadlessPlugins{});
  World& w = app.world();
  std::vector<Entity> early;
  for (int i = 0; i < 40; ++i) early.push_back(w.spawn(Transform::from_xyz(static_cast<float>(i), 0, 0)));
  const Entity root = w.spawn(Transform::from_xyz(0, 0, 5));
  const Entity child = w.spawn(Transform::from_xyz(0, 1, 0));
  const Entity grandchild = w.spawn(Transform::from_xyz(1, 0, 0));
  set_parent(w, child, root);
  set_parent(w, grandchild, child);
  app.update();
  for (Entity e : early) w.despawn(e);
  app.update();
  for (float x : {3.0f, 7.0f}) {
    w.get_mut<Transform>(root)->translation.x = x;
    app.update();
    expect_near(w.get<GlobalTransform>(grandchild)->translation(), {x + 1, 1, 5});
  }
}

// A pass marks what it saw with the world's tick at its end, which is the tick the next system
// writes with, and the tick of any change made before the world's tick moves on. Such a change
// came after the pass and must be placed by the next one, for positions and for visibility.
TEST(TransformPropagation, AChangeAtTheTickOfTheLastPassIsPlacedByTheNext) {
  struct Row {
    const char* name;
    bool by_a_system;  // else made on the world between two plain calls of the passes
  };
  for (const Row row : {Row{"by the system right after the passes", true},
                        Row{"between two passes at one tick", false}}) {
    SCOPED_TRACE(row.name);
    engine::app::App app;
    World& w = app.world();
    const Entity root = w.spawn(Transform::from_xyz(0, 0, 0), Visibility::visible);
    const Entity child = w.spawn(Transform::from_xyz(0, 1, 0), Visibility::inherited);
    set_parent(w, child, root);
    if (row.by_a_system) {
      app.add_plugins(engine::app::HeadlessPlugins{});
      // Each change right after its own pass, in the second frame.
      int frame = 0;
      app.add_systems(engine::app::PostUpdate,
                      system(
                          [&](Query<Transform&> transforms) {
                            if (frame == 1) transforms.get(root)->translation.x = 5;
                          },
                          "move_after_the_pass")
                          .after(TransformSystems::propagate)
                          .before(VisibilitySystems::propagate));
      app.add_systems(engine::app::PostUpdate,
                      system(
                          [&](Query<Visibility&> visibilities) {
                            if (frame == 1) *visibilities.get(root) = Visibility::hidden;
                          },
                          "hide_after_the_pass")
                          .after(VisibilitySystems::propagate));
      for (; frame < 3; ++frame) app.update();
    } else {
      propagate_transforms(w);
      propagate_visibility(w);
      w.get_mut<Transform>(root)->translation.x = 5;
      *w.get_mut<Visibility>(root) = Visibility::hidden;
      propagate_transforms(w);
      propagate_visibility(w);
    }
    expect_near(w.get<GlobalTransform>(child)->translation(), {5, 1, 0});
    EXPECT_FALSE(w.get<InheritedVisibility>(child)->visible);
  }
}

// The tick counter wraps after 2^32 ticks: a move after a long session must still be placed,
// however the gap since the last pass falls against a wrap.
TEST(TransformPropagation, AMoveAfterALongSessionIsPlaced) {
  constexpr std::uint64_t wrap = std::uint64_t{1} << 32;
  for (const std::uint64_t gap : {wrap / 2, wrap - 2, wrap + 7, wrap * 3 - 1}) {
    SCOPED_TRACE(gap);
    World w;
    const Entity root = w.spawn(Transform::from_xyz(0, 0, 0));
    const Entity child = w.spawn(Transform::from_xyz(0, 1, 0));
    set_parent(w, child, root);
    propagate_transforms(w);
    constexpr Tick hop = check_tick_interval / 2;
    std::uint64_t left = gap;
    for (; left > hop; left -= hop) {
      w.skip_change_ticks(hop);
      w.clear_trackers();
    }
    w.skip_change_ticks(static_cast<Tick>(left));
    w.clear_trackers();
    w.get_mut<Transform>(root)->translation.x = 5;
    for (int i = 0; i < 5; ++i) w.increment_change_tick();
    propagate_transforms(w);
    expect_near(w.get<GlobalTransform>(child)->translation(), {5, 1, 0});
  }
}

// A root written where it already was keeps its world value, and what hangs below it and did not
// change is left alone; each row changes something below it in the same frame, which must still
// be placed or resolved as a pass from scratch would.
TEST(TransformPropagation, ChangesBelowARootWrittenInPlaceArePlaced) {
  struct Row {
    const char* change;
    Change apply;
  };
  const std::vector<Row> rows = {
      {"nothing more", [](World&, const Tree&) {}},
      {"the child moves", [](World& w, const Tree& s) { w.get_mut<Transform>(s.child)->translation.y = 5; }},
      {"the grandchild turns",
       [](World& w, const Tree& s) {
         w.get_mut<Transform>(s.grandchild)->rotation = glm::angleAxis(0.7f, glm::vec3(0, 0, 1));
       }},
      {"the child is written in place too",
       [](World& w, const Tree& s) { *w.get_mut<Transform>(s.child) = *w.get<Transform>(s.child); }},
      {"the grandchild's world transform is removed",
       [](World& w, const Tree& s) { w.remove<GlobalTransform>(s.grandchild); }},
      {"a new entity joins below the grandchild",
       [](World& w, const Tree& s) { set_parent(w, w.spawn(Transform::from_xyz(2, 0, 0)), s.grandchild); }},
      {"the child is moved to b", [](World& w, const Tree& s) { set_parent(w, s.child, s.b); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    engine::app::App app;
    frame_after<Transform>(
        app,
        {Transform::from_xyz(10, 0, 0).with_scale(glm::vec3(3)), Transform::from_xyz(0, 0, 20),
         Transform::from_xyz(0, 1, 0).with_rotation(glm::angleAxis(0.4f, glm::vec3(0, 1, 0))),
         Transform::from_xyz(0, 0, 1)},
        [&](World& w, const Tree& t) {
          *w.get_mut<Transform>(t.a) = *w.get<Transform>(t.a);
          row.apply(w, t);
        });
    World& w = app.world();
    for (Entity e : w.storage<Transform>().entities()) {
      ASSERT_TRUE(w.has<GlobalTransform>(e));
      EXPECT_EQ(w.get<GlobalTransform>(e)->matrix, fresh_matrix(w, e));
    }
  }
}

TEST(VisibilityPropagation, ChangesBelowARootWrittenInPlaceAreResolved) {
  struct Row {
    const char* change;
    Change apply;
  };
  const std::vector<Row> rows = {
      {"nothing more", [](World&, const Tree&) {}},
      {"the child overrides its parent",
       [](World& w, const Tree& s) { *w.get_mut<Visibility>(s.child) = Visibility::visible; }},
      {"the child is shown as it already was",
       [](World& w, const Tree& s) { *w.get_mut<Visibility>(s.child) = Visibility::inherited; }},
      {"the grandchild's resolved visibility is removed",
       [](World& w, const Tree& s) { w.remove<InheritedVisibility>(s.grandchild); }},
      {"a new entity joins below the grandchild",
       [](World& w, const Tree& s) { set_parent(w, w.spawn(Visibility::inherited), s.grandchild); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    engine::app::App app;
    frame_after<Visibility>(
        app, {Visibility::hidden, Visibility::inherited, Visibility::inherited, Visibility::inherited},
        [&](World& w, const Tree& t) {
          *w.get_mut<Visibility>(t.a) = Visibility::hidden;
          row.apply(w, t);
        });
    World& w = app.world();
    for (Entity e : w.storage<Visibility>().entities()) {
      ASSERT_TRUE(w.has<InheritedVisibility>(e));
      EXPECT_EQ(w.get<InheritedVisibility>(e)->get(), fresh_visible(w, e));
    }
  }
}
