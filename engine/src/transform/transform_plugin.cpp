#include "engine/transform/transform_plugin.hpp"

#include "engine/ecs/schedule.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/transform/transform.hpp"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace engine::transform {

using ecs::Entity;
using ecs::World;
using hierarchy::Children;
using hierarchy::Parent;

namespace {

// What the last pass of one propagation saw: the tick it ran at and how far it read each
// removal log. Kept in the world, one per propagated component.
template <class Own>
struct Propagation {
  bool ran = false;
  ecs::Tick seen = 0;
  std::size_t parent_removals = 0;
  std::size_t own_removals = 0;
  std::size_t out_removals = 0;
  std::vector<std::uint8_t> dirty;  // by entity index; all clear between passes
  std::vector<Entity> marked;
};

// Reads the log's unread entries; false when some were dropped unread.
template <class F>
bool read_removals(const ecs::Messages<Entity>& log, std::size_t& cursor, F&& f) {
  const bool complete = cursor >= log.oldest_id();
  for (Entity e : ecs::read_messages(log, cursor)) f(e);
  return complete;
}

// Resolves `Own` into `Out` down the hierarchy: an entity's value is `compute(own, above)`, where
// `above` is its parent's value, or `root` when the parent has no `Own`. A pass places anew, with
// their subtrees, only the entities that may be out of date: whose `Own` or Parent changed since
// the last pass, that lost their parent or their `Out`, or whose parent lost its `Own`. The
// first pass, and one after a removal log dropped entries unread, places everything.
template <class Own, class Out, class Value, class Compute>
void propagate(World& world, Value Out::*field, const Value& root, Compute compute) {
  auto& owns = world.storage<Own>();
  auto& outs = world.storage<Out>();
  auto& parents = world.storage<Parent>();
  auto& children = world.storage<Children>();
  const ecs::Tick tick = world.change_tick();
  auto& state = world.init_resource<Propagation<Own>>();

  auto write = [&](Entity e, const Value& value) {
    Out next{};
    next.*field = value;
    const std::uint32_t i = outs.index_of(e);
    if (i == ecs::SparseSet::npos) {
      outs.insert(e, std::move(next), tick);
    } else if (!(outs.value(i) == next)) {
      outs.value(i) = std::move(next);
      outs.set_changed(i, tick);
    }
  };
  thread_local std::vector<std::pair<Entity, Value>> stack;
  auto place_subtree = [&](Entity top, const Value& above_top) {
    stack.emplace_back(top, above_top);
    while (!stack.empty()) {
      auto [e, above] = stack.back();
      stack.pop_back();
      const Own* own = owns.get(e);
      if (!own) continue;
      const Value value = compute(*own, above);
      write(e, value);
      if (const Children* c = children.get(e))
        for (Entity child : *c) stack.emplace_back(child, value);
    }
  };
  // The parent an entity's value derives from, if it has one.
  auto own_parent = [&](Entity e) -> std::optional<Entity> {
    const Parent* p = parents.get(e);
    if (p && owns.contains(p->entity)) return p->entity;
    return std::nullopt;
  };

  auto& dirty = state.dirty;
  auto mark = [&](Entity e) {
    if (e.index >= dirty.size()) dirty.resize(std::size_t{e.index} + 1, 0);
    if (!dirty[e.index]) state.marked.push_back(e);
    dirty[e.index] = 1;
  };
  auto mark_if_own = [&](Entity e) {
    if (owns.contains(e)) mark(e);
  };
  const bool parents_read =
      read_removals(world.removals(ecs::type_id<Parent>()), state.parent_removals, mark_if_own);
  const bool owns_read =
      read_removals(world.removals(ecs::type_id<Own>()), state.own_removals, [&](Entity e) {
        if (const Children* c = children.get(e))
          for (Entity child : *c) mark(child);
      });
  const bool outs_read = read_removals(world.removals(ecs::type_id<Out>()), state.out_removals, mark_if_own);
  const bool everything = !state.ran || !parents_read || !owns_read || !outs_read;
  const ecs::Tick since = state.seen;
  state.ran = true;
  state.seen = tick;

  if (everything) {
    const auto all = owns.entities();
    for (std::size_t r = 0; r < all.size(); ++r)
      if (!own_parent(all[r])) place_subtree(all[r], root);
  } else {
    // Changed at or after the tick of the last pass (its own writes are to `Out` only).
    auto newer = [&](ecs::Tick t) { return ecs::is_newer(t, since - 1, tick); };
    const auto changed = owns.entities();
    for (std::uint32_t i = 0; i < changed.size(); ++i)
      if (newer(owns.changed_tick(i))) mark(changed[i]);
    const auto placed = parents.entities();
    for (std::uint32_t i = 0; i < placed.size(); ++i)
      if (newer(parents.changed_tick(i))) mark_if_own(placed[i]);
    // A marked entity below a marked ancestor is placed with that ancestor's subtree; the others
    // below their parent's value as it stands.
    for (std::size_t k = 0; k < state.marked.size(); ++k) {
      const Entity e = state.marked[k];
      if (!owns.contains(e)) continue;
      bool covered = false;
      for (auto up = own_parent(e); up && !covered; up = own_parent(*up))
        covered = up->index < dirty.size() && dirty[up->index];
      if (covered) continue;
      const std::optional<Entity> parent = own_parent(e);
      const Out* above = parent ? outs.get(*parent) : nullptr;
      place_subtree(e, above ? above->*field : root);
    }
  }
  for (Entity e : state.marked) dirty[e.index] = 0;
  state.marked.clear();
}

}  // namespace

void propagate_transforms(World& world) {
  propagate<Transform>(
      world, &GlobalTransform::matrix, glm::mat4(1.0f),
      [](const Transform& local, const glm::mat4& above) { return above * local.compute_matrix(); });
}

void propagate_visibility(World& world) {
  propagate<Visibility>(world, &InheritedVisibility::visible, true, [](Visibility own, bool above) {
    return own == Visibility::visible || (own == Visibility::inherited && above);
  });
}

void TransformPlugin::build(app::App& app) {
  app.add_systems(
      app::PostUpdate,
      ecs::system(&propagate_transforms, "propagate_transforms").in_set(TransformSystems::propagate));
  app.add_systems(
      app::PostUpdate,
      ecs::system(&propagate_visibility, "propagate_visibility").in_set(VisibilitySystems::propagate));
}

}  // namespace engine::transform
