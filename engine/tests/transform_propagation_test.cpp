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
