/*
 * Checks that the Parent and Children components keep agreeing while entities are linked, moved,
 * unlinked and despawned. Most tests start from the five-entity Tree, change it through the
 * hierarchy functions or the World, then read the links back from both ends. The last test builds
 * its tree through Commands inside a system, so its results are read only after app.update() has
 * returned.
 */
#include "engine/app/app.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/hierarchy/hierarchy.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine::ecs;
using namespace engine::hierarchy;

namespace {
struct Part {
  int id = 0;
};
using Es = std::vector<Entity>;

// An entity without a Children component reads as an empty list. The list is returned as a copy,
// so later changes to the world do not alter it.
Es children_of(const World& w, Entity e) {
  const Children* c = w.get<Children>(e);
  return c ? c->entities : Es{};
}

// root -> {a -> {a1, a2}, b}
struct Tree {
  World w;
  Entity root, a, a1, a2, b;
  // Part ids follow the spawn order, and DespawnVariants names the survivors by them. The order of
  // the set_parent calls fixes the order of the child lists that the tests compare.
  Tree() {
    root = w.spawn(Part{0});
    a = w.spawn(Part{1});
    a1 = w.spawn(Part{2});
    a2 = w.spawn(Part{3});
    b = w.spawn(Part{4});
    set_parent(w, a, root);
    set_parent(w, b, root);
    set_parent(w, a1, a);
    set_parent(w, a2, a);
  }
};
}  // namespace

TEST(Hierarchy, ParentAndChildrenStayConsistent) {
  Tree t;
  EXPECT_EQ(children_of(t.w, t.root), (Es{t.a, t.b}));
  EXPECT_EQ(t.w.get<Parent>(t.a1)->get(), t.a);
  // Reparenting moves the child from one list to the other.
  set_parent(t.w, t.a1, t.b);
  EXPECT_EQ(children_of(t.w, t.a), (Es{t.a2}));
  EXPECT_EQ(children_of(t.w, t.b), (Es{t.a1}));
  remove_parent(t.w, t.a2);
  // With a1 moved and a2 detached, a has no children left, and the component itself must be gone
  // rather than stay behind empty.
  EXPECT_FALSE(t.w.has<Children>(t.a));
  EXPECT_FALSE(t.w.has<Parent>(t.a2));
  // Inserting Parent directly goes through the same hooks.
  t.w.insert(t.a2, Parent{t.root});
  EXPECT_EQ(children_of(t.w, t.root), (Es{t.a, t.b, t.a2}));
}

TEST(Hierarchy, CyclesAndMissingParentsAreRefused) {
  Tree t;
  std::vector<std::string> errors;
  t.w.set_error_handler([&](const ErrorReport& r) { errors.emplace_back(r.message); });
  // a1 sits below root through a, so this link would close the loop root, a, a1, root.
  EXPECT_FALSE(set_parent(t.w, t.root, t.a1));
  EXPECT_FALSE(set_parent(t.w, t.a, t.a));
  // Spawning and despawning at once yields a handle to an entity that no longer exists.
  const Entity gone = t.w.spawn();
  t.w.despawn(gone);
  EXPECT_FALSE(set_parent(t.w, t.b, gone));
  // One report for each refused call; the handler has to be installed before them to count all
  // three.
  EXPECT_EQ(errors.size(), 3u);
  EXPECT_FALSE(t.w.has<Parent>(t.root));
  // Refused requests leave the old links as they were.
  EXPECT_EQ(children_of(t.w, t.root), (Es{t.a, t.b}));
  EXPECT_EQ(children_of(t.w, t.a), (Es{t.a1, t.a2}));
}

TEST(Hierarchy, DespawnVariants) {
  struct Row {
    const char* name;
    void (*act)(Tree&);
    // Listed in the order root, a, a1, a2, b, because the vectors are compared element by element.
    std::vector<int> alive;  // Part ids left
  };
  const std::vector<Row> rows = {
      {"despawn one: children become roots", [](Tree& t) { t.w.despawn(t.a); }, {0, 2, 3, 4}},
      {"recursive", [](Tree& t) { despawn_recursive(t.w, t.a); }, {0, 4}},
      {"recursive from the root", [](Tree& t) { despawn_recursive(t.w, t.root); }, {}},
      {"descendants only", [](Tree& t) { despawn_descendants(t.w, t.a); }, {0, 1, 4}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Tree t;
    row.act(t);
    std::vector<int> alive;
    for (Entity e : std::vector<Entity>{t.root, t.a, t.a1, t.a2, t.b}) {
      if (t.w.contains(e)) alive.push_back(t.w.get<Part>(e)->id);
    }
    EXPECT_EQ(alive, row.alive);
    // No dangling links remain either way.
    for (Entity e : std::vector<Entity>{t.root, t.a, t.a1, t.a2, t.b}) {
      if (!t.w.contains(e)) continue;
      if (const Parent* p = t.w.get<Parent>(e)) {
        EXPECT_TRUE(t.w.contains(p->get()));
      }
      for (Entity c : children_of(t.w, e)) EXPECT_TRUE(t.w.contains(c));
    }
  }
}

TEST(Hierarchy, CommandsBuildAndTearDownTrees) {
  engine::app::App app;
  Entity root;
  app.add_systems(engine::app::Update, [&](Commands cmds, Local<int> frame) {
    // The counter starts at 0 and keeps its value between runs, so the first update builds the
    // tree and the second removes it. root is captured by reference to carry the id across.
    if (*frame == 0) {
      root = cmds.spawn(Part{0})
                 .with_children([](ChildBuilder& c) {
                   c.spawn(Part{1}).with_children([](ChildBuilder& g) { g.spawn(Part{2}); });
                   c.spawn(Part{3});
                 })
                 .id();
    } else if (*frame == 1) {
      cmds.entity(root).despawn_descendants();
    }
    ++*frame;
  });
  app.update();
  World& w = app.world();
  EXPECT_EQ(descendants(w, root).size(), 3u);
  // The order is 1, 2, 3 by Part id; a breadth-first walk would put 3 at index 1.
  EXPECT_EQ(w.get<Part>(descendants(w, root)[1])->id, 2);  // depth first
  app.update();
  EXPECT_TRUE(w.contains(root));
  // A count of one shows that the descendants were despawned and not merely unlinked.
  EXPECT_EQ(w.entity_count(), 1u);
  EXPECT_FALSE(w.has<Children>(root));
}
