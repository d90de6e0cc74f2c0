#pragma once
// The looks of enemy types: tinted, glowing, ghostly or stone copies of a model's materials,
// shared by every view of a type, and the see-through copy swapped in while an enemy is ethereal.
#include "enemies/components.hpp"
#include "kr_sim/config/enemy.hpp"
#include "kr_sim/sim/sim.hpp"
#include "state/resources.hpp"

#include "engine/assets/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/render/components.hpp"
#include "engine/render/material.hpp"

#include <cstddef>
#include <map>
#include <tuple>

namespace kestrune::enemies {

// On a view whose look is applied (or needs none).
struct VariantApplied {};

struct VariantKey {
  engine::assets::AssetId source;
  std::size_t enemy_type = 0;
  bool phased = false;
  auto operator<=>(const VariantKey&) const = default;
};

// Derived materials by (source material, enemy type, phased); never cleared.
struct VariantMaterials {
  std::map<VariantKey, engine::render::Handle<engine::render::StandardMaterial>> materials;
};

// On a mesh part of an enemy that turns ethereal: the materials it shows solid and ethereal.
struct PhaseMaterials {
  engine::render::Handle<engine::render::StandardMaterial> solid;
  engine::render::Handle<engine::render::StandardMaterial> phased;
  engine::ecs::Entity owner;
};

// A type's look asks for derived materials when it tints, glows, is stone or a ghost.
bool needs_look(const kr_sim::config::EnemyConfig& type);

// The derived copy of `source` for a type, phased or solid (pure).
engine::render::StandardMaterial derive_enemy_material(const engine::render::StandardMaterial& source,
                                                       const kr_sim::config::EnemyConfig& type, bool phased);

// The cached derived material for (source, type index, phased), made on first use.
engine::render::Handle<engine::render::StandardMaterial> enemy_material(
    VariantMaterials& cache, const engine::render::Handle<engine::render::StandardMaterial>& source_handle,
    const engine::render::StandardMaterial& source, std::size_t enemy_type, const kr_sim::config::EnemyConfig& type,
    engine::assets::Assets<engine::render::StandardMaterial>& store, bool phased);

void apply_enemy_variants(
    engine::ecs::Commands commands,
    engine::ecs::Query<engine::ecs::Entity, const EnemyLook&, engine::ecs::Without<VariantApplied>> views,
    engine::ecs::Query<const engine::hierarchy::Children&> children,
    engine::ecs::Query<const engine::render::MeshMaterial3d&> parts, engine::ecs::Res<state::LoadedConfig> config,
    engine::ecs::ResMut<VariantMaterials> cache,
    engine::ecs::ResMut<engine::assets::Assets<engine::render::StandardMaterial>> store);

void swap_phase_materials(
    engine::ecs::Res<kr_sim::sim::Sim> sim, engine::ecs::Query<const Enemy&> owners,
    engine::ecs::Query<const PhaseMaterials&, engine::render::MeshMaterial3d&> parts);

}  // namespace kestrune::enemies
