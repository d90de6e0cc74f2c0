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

// Where each removal log was read up to, and the tick of the last pass: what changed since is
// found from the change ticks and those logs.
struct TransformPropagation {
  bool ran = false;
  ecs::Tick seen = 0;
  std::size_t parent_removals = 0;
  std::size_t transform_removals = 0;
  std::size_t global_removals = 0;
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

}  // namespace

void propagate_transforms(World& world) {
  auto& locals = world.storage<Transform>();
  auto& globals = world.storage<GlobalTransform>();
  auto& parents = world.storage<Parent>();
  auto& children = world.storage<Children>();
  const ecs::Tick tick = world.change_tick();
  auto& state = world.init_resource<TransformPropagation>();
  const auto& parent_log = world.removals(ecs::type_id<Parent>());
  const auto& transform_log = world.removals(ecs::type_id<Transform>());
  const auto& global_log = world.removals(ecs::type_id<GlobalTransform>());

  auto write = [&](Entity e, const glm::mat4& m) {
    const std::uint32_t i = globals.index_of(e);
    if (i == ecs::SparseSet::npos) {
      globals.insert(e, GlobalTransform{m}, tick);
    } else if (globals.value(i).matrix != m) {
      globals.value(i).matrix = m;
      globals.set_changed(i, tick);
    }
  };
  thread_local std::vector<std::pair<Entity, glm::mat4>> stack;
  auto place_subtree = [&](Entity top, const glm::mat4& parent_matrix) {
    stack.emplace_back(top, parent_matrix);
    while (!stack.empty()) {
      auto [e, above] = stack.back();
      stack.pop_back();
      const Transform* local = locals.get(e);
      if (!local) continue;
      const glm::mat4 m = above * local->compute_matrix();
      write(e, m);
      if (const Children* c = children.get(e))
        for (Entity child : *c) stack.emplace_back(child, m);
    }
  };
  // The parent whose placement an entity's is relative to, if it has one.
  auto transform_parent = [&](Entity e) -> std::optional<Entity> {
    const Parent* p = parents.get(e);
    if (p && locals.contains(p->entity)) return p->entity;
    return std::nullopt;
  };

  // What may be out of date: changed or new transforms, new or changed parents, entities that
  // lost their parent or their global transform, and the children of those that lost theirs.
  auto& dirty = state.dirty;
  auto mark = [&](Entity e) {
    if (e.index >= dirty.size()) dirty.resize(std::size_t{e.index} + 1, 0);
    if (!dirty[e.index]) state.marked.push_back(e);
    dirty[e.index] = 1;
  };
  const ecs::Tick since = state.seen;
  auto newer = [&](ecs::Tick t) { return ecs::is_newer(t, since - 1, tick); };
  // A log that dropped entries unread leaves nothing to go by but a pass over everything.
  const bool parents_read = read_removals(parent_log, state.parent_removals, [&](Entity e) {
    if (locals.contains(e)) mark(e);
  });
  const bool transforms_read = read_removals(transform_log, state.transform_removals, [&](Entity e) {
    if (const Children* c = children.get(e))
      for (Entity child : *c) mark(child);
  });
  const bool globals_read = read_removals(global_log, state.global_removals, [&](Entity e) {
    if (locals.contains(e)) mark(e);
  });
  const bool everything = !state.ran || !parents_read || !transforms_read || !globals_read;
  state.ran = true;
  state.seen = tick;

  if (everything) {
    const auto roots = locals.entities();
    for (std::size_t r = 0; r < roots.size(); ++r) {
      // A child whose parent has no transform is placed as a root.
      if (!transform_parent(roots[r])) place_subtree(roots[r], glm::mat4(1.0f));
    }
  } else {
    const auto moved = locals.entities();
    for (std::uint32_t i = 0; i < moved.size(); ++i)
      if (newer(locals.changed_tick(i))) mark(moved[i]);
    const auto placed = parents.entities();
    for (std::uint32_t i = 0; i < placed.size(); ++i)
      if (newer(parents.changed_tick(i)) && locals.contains(placed[i])) mark(placed[i]);
    // Each marked entity whose ancestors are all unmarked is placed with its subtree, below its
    // parent's placement as it stands.
    for (std::size_t k = 0; k < state.marked.size(); ++k) {
      const Entity e = state.marked[k];
      if (!locals.contains(e)) continue;
      bool covered = false;
      for (auto up = transform_parent(e); up && !covered; up = transform_parent(*up))
        covered = up->index < dirty.size() && dirty[up->index];
      if (covered) continue;
      const std::optional<Entity> parent = transform_parent(e);
      const GlobalTransform* above = parent ? globals.get(*parent) : nullptr;
      place_subtree(e, above ? above->matrix : glm::mat4(1.0f));
    }
  }
  for (Entity e : state.marked) dirty[e.index] = 0;
  state.marked.clear();
}

void propagate_visibility(World& world) {
  auto& visibility = world.storage<Visibility>();
  auto& inherited = world.storage<InheritedVisibility>();
  auto& parents = world.storage<Parent>();
  auto& children = world.storage<Children>();
  const ecs::Tick tick = world.change_tick();

  auto write = [&](Entity e, bool visible) {
    const std::uint32_t i = inherited.index_of(e);
    if (i == ecs::SparseSet::npos) {
      inherited.insert(e, InheritedVisibility{visible}, tick);
    } else if (inherited.value(i).visible != visible) {
      inherited.value(i).visible = visible;
      inherited.set_changed(i, tick);
    }
  };

  std::vector<std::pair<Entity, bool>> stack;
  // Snapshot: inserting InheritedVisibility does not touch Visibility's storage, but be safe.
  const std::vector<Entity> all(visibility.entities().begin(), visibility.entities().end());
  for (Entity root : all) {
    const Parent* p = parents.get(root);
    if (p && visibility.contains(p->entity)) continue;
    stack.emplace_back(root, true);
    while (!stack.empty()) {
      auto [e, parent_visible] = stack.back();
      stack.pop_back();
      const Visibility* v = visibility.get(e);
      if (!v) continue;
      const bool visible = *v == Visibility::visible || (*v == Visibility::inherited && parent_visible);
      write(e, visible);
      if (const Children* c = children.get(e))
        for (Entity child : *c) stack.emplace_back(child, visible);
    }
  }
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
