/*
 * Keeps the two sides of a family link, Parent on the child and Children on the parent, in step
 * through component hooks. Inserting a Parent lists the child with its parent, removing it takes
 * the child off, and removing Children orphans those listed. set_parent tests for missing parents
 * and cycles before it inserts, and the insert hook tests again for direct inserts. The despawn
 * helpers collect the whole subtree first and then work from the leaves up.
 */
#include "engine/hierarchy/hierarchy.hpp"

#include <fmt/format.h>

namespace engine::hierarchy {
namespace {

bool is_ancestor(const World& world, Entity maybe_ancestor, Entity of) {
  // Bounded walk: a corrupt chain cannot hang us.
  Entity at = of;
  for (std::size_t steps = 0; steps <= world.entity_count(); ++steps) {
    const Parent* p = world.get<Parent>(at);
    if (!p) return false;
    if (p->entity == maybe_ancestor) return true;
    at = p->entity;
  }
  // More steps than there are entities means the chain loops; answering true makes refuse turn the
  // link down.
  return true;
}

bool refuse(World& world, Entity child, Entity parent) {
  if (world.contains(parent) && parent != child && !is_ancestor(world, child, parent)) return false;
  world.report_error(
      {"hierarchy", fmt::format("entity {} cannot have parent {}: {}", child, parent,
                                world.contains(parent) ? "that would make a cycle" : "it does not exist")});
  return true;
}

}  // namespace

void Parent::on_insert(World& world, Entity child) {
  const Entity parent = world.get<Parent>(child)->entity;
  // A direct insert of a bad Parent is dropped (set_parent refuses before touching anything).
  if (refuse(world, child, parent)) {
    // Erasing straight from the storage skips on_remove, since the child was not added to this
    // parent's list, so the removal is logged by hand.
    world.storage<Parent>().erase(child);
    world.removals(ecs::type_id<Parent>()).write(child);
    return;
  }
  if (auto children = world.get_mut<Children>(parent)) {
    if (!children.get().contains(child)) children->entities.push_back(child);
  } else {
    world.insert(parent, Children{{child}});
  }
}

void Parent::on_remove(World& world, Entity child) {
  const Entity parent = world.get<Parent>(child)->entity;
  auto children = world.get_mut<Children>(parent);
  if (!children) return;
  auto& list = children->entities;
  list.erase(std::remove(list.begin(), list.end(), child), list.end());
  // Runs Children::on_remove, which finds an empty list and so touches no child.
  if (list.empty()) world.remove<Children>(parent);
}

void Children::on_remove(World& world, Entity parent) {
  // Orphan the children without their own hook: this list is being taken apart.
  const std::vector<Entity> list = world.get<Children>(parent)->entities;
  auto& parents = world.storage<Parent>();
  // Logged as removals all the same: propagation places the orphans as roots.
  auto& removed = world.removals(ecs::type_id<Parent>());
  for (Entity c : list) {
    const Parent* p = parents.get(c);
    // A child that has since moved to another parent keeps its Parent.
    if (p && p->entity == parent && parents.erase(c)) removed.write(c);
  }
}

bool set_parent(World& world, Entity child, Entity parent) {
  if (!world.contains(child)) {
    world.report_error({"hierarchy", fmt::format("cannot set the parent of {}: it does not exist", child)});
    return false;
  }
  // Nothing to change, so this succeeds without running the hooks.
  if (const Parent* old = world.get<Parent>(child); old && old->entity == parent) return true;
  if (refuse(world, child, parent)) return false;
  return world.insert(child, Parent{parent});
}

void remove_parent(World& world, Entity child) { world.remove<Parent>(child); }

// Walks depth first, parents before their children. Pushing in reverse makes the stack pop in list
// order: a root with [a, b], where a has [c], gives a, c, b.
std::vector<Entity> descendants(const World& world, Entity root) {
  std::vector<Entity> out;
  std::vector<Entity> stack;
  if (const Children* c = world.get<Children>(root))
    for (auto it = c->entities.rbegin(); it != c->entities.rend(); ++it) stack.push_back(*it);
  while (!stack.empty()) {
    const Entity e = stack.back();
    stack.pop_back();
    out.push_back(e);
    if (const Children* c = world.get<Children>(e))
      for (auto it = c->entities.rbegin(); it != c->entities.rend(); ++it) stack.push_back(*it);
  }
  return out;
}

void despawn_descendants(World& world, Entity root) {
  const auto all = descendants(world, root);
  // In reverse, children go before their parents: a, c, b is despawned as b, c, a.
  for (auto it = all.rbegin(); it != all.rend(); ++it) world.despawn(*it);
}

void despawn_recursive(World& world, Entity root) {
  if (!world.contains(root)) {
    world.report_error({"hierarchy", fmt::format("cannot despawn {}: it does not exist", root)});
    return;
  }
  despawn_descendants(world, root);
  world.despawn(root);
}

}  // namespace engine::hierarchy
