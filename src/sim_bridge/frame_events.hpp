#pragma once
// What the bridge hands to the presentation each frame, and the map from simulation ids to views.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "kr_sim/sim/events.hpp"

namespace kestrune::sim_bridge {

// The events the simulation produced since the previous frame, in order.
struct FrameEvents {
  std::vector<kr_sim::sim::SimEvent> events;
};

// Simulation ids of towers, enemies and projectiles to their view entities. The view systems fill
// and prune it; a level start clears it.
struct SimEntities {
  std::unordered_map<std::uint32_t, engine::ecs::Entity> towers;
  std::unordered_map<std::uint32_t, engine::ecs::Entity> enemies;
  std::unordered_map<std::uint32_t, engine::ecs::Entity> projectiles;

  // The tower id whose view is `view`, when it is one.
  std::optional<std::uint32_t> tower_of(engine::ecs::Entity view) const {
    for (const auto& [id, entity] : towers)
      if (entity == view) return id;
    return std::nullopt;
  }

  void clear() {
    towers.clear();
    enemies.clear();
    projectiles.clear();
  }
};

// The presentation systems that consume FrameEvents; the bridge runs before them.
struct SimVisualsSet {};

// The groups inside SimVisualsSet, run in this order: views spawned and shots seen, then views
// moved and aimed, then the status markers.
enum class SimVisualsGroup { first, second, markers };

}  // namespace kestrune::sim_bridge
