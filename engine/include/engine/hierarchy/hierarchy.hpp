#pragma once
// Parent and child links, kept consistent by component hooks: inserting Parent adds the entity
// to the parent's Children; removing it (or despawning either side) takes it out again.
#include "engine/ecs/entity.hpp"
#include "engine/ecs/world.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine::hierarchy {

using ecs::Entity;
using ecs::World;

struct Parent {
  Entity entity;
  Entity get() const { return entity; }
  bool operator==(const Parent&) const = default;

  static void on_insert(World& world, Entity child);
  static void on_remove(World& world, Entity child);
};

// In the order the children were added. Change it through the hierarchy operations only.
struct Children {
  std::vector<Entity> entities;

  auto begin() const { return entities.begin(); }
  auto end() const { return entities.end(); }
  std::size_t size() const { return entities.size(); }
  bool empty() const { return entities.empty(); }
  Entity operator[](std::size_t i) const { return entities[i]; }
  bool contains(Entity e) const { return std::find(entities.begin(), entities.end(), e) != entities.end(); }

  static void on_remove(World& world, Entity parent);
};

// False (and a report) when either entity is missing or the link would make a cycle.
bool set_parent(World& world, Entity child, Entity parent);
void remove_parent(World& world, Entity child);
// The entity and every descendant.
void despawn_recursive(World& world, Entity root);
// Every descendant; the entity stays.
void despawn_descendants(World& world, Entity root);
// Descendants depth first, parents before their children.
std::vector<Entity> descendants(const World& world, Entity root);

}  // namespace engine::hierarchy
