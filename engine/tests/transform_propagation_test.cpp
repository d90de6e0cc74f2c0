#include "engine/app/app.hpp"
#include "engine/app/headless.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/transform_plugin.hpp"

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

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
