#include "engine/transform/transform_plugin.hpp"

#include "engine/ecs/schedule.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/transform/transform.hpp"

#include <utility>
#include <vector>

namespace engine::transform {

using ecs::Entity;
using ecs::World;
using hierarchy::Children;
using hierarchy::Parent;

void propagate_transforms(World& world) {
  auto& locals = world.storage<Transform>();
  auto& globals = world.storage<GlobalTransform>();
  auto& parents = world.storage<Parent>();
  auto& children = world.storage<Children>();
  const ecs::Tick tick = world.change_tick();

  auto write = [&](Entity e, const glm::mat4& m) {
    const std::uint32_t i = globals.index_of(e);
    if (i == ecs::SparseSet::npos) {
      globals.insert(e, GlobalTransform{m}, tick);
    } else if (globals.value(i).matrix != m) {
      globals.value(i).matrix = m;
      globals.set_changed(i, tick);
    }
  };

  std::vector<std::pair<Entity, glm::mat4>> stack;
  const auto roots = locals.entities();
  for (std::size_t r = 0; r < roots.size(); ++r) {
    const Entity root = roots[r];
    // A child whose parent has no transform is placed as a root.
    const Parent* p = parents.get(root);
    if (p && locals.contains(p->entity)) continue;
    stack.emplace_back(root, glm::mat4(1.0f));
    while (!stack.empty()) {
      auto [e, parent_matrix] = stack.back();
      stack.pop_back();
      const Transform* local = locals.get(e);
      if (!local) continue;
      const glm::mat4 m = parent_matrix * local->compute_matrix();
      write(e, m);
      if (const Children* c = children.get(e))
        for (Entity child : *c) stack.emplace_back(child, m);
    }
  }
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
