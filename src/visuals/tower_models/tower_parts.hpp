#pragma once
// The tower part library: every mesh and material the tower models, weapon rigs and projectiles
// are assembled from, built once at start-up and shared by every instance.
#include "engine/assets/assets.hpp"
#include "engine/render/handle.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kestrune::visuals::tower_models {

using MaterialHandle = engine::render::Handle<engine::render::StandardMaterial>;
using MeshHandle = engine::render::Handle<engine::render::Mesh>;

// The materials of one tower kind, made from its colour.
struct TowerAccent {
  MaterialHandle glass_mat;
  MaterialHandle charge_glow_mat;
  MaterialHandle swirl_glass_mat;
  MaterialHandle emblem_mat;
  MaterialHandle banner_mat;
  MaterialHandle rune_stone_mat;
};

// How a projectile of one model variant looks.
struct ProjectileStyle {
  MeshHandle mesh;
  MaterialHandle material;
  glm::vec3 scale{1.0f};
  // Carries a point light (unless the player turned projectile lights off).
  bool lit = false;
  // Lobbed on an arc and tumbling: the flask and the boulder.
  bool tumbles = false;
};

// Part names are the literals of the part list, so the keys need no storage of their own.
using PartMeshes = std::unordered_map<std::string_view, MeshHandle>;
using ProjectileStyles = std::unordered_map<std::uint8_t, ProjectileStyle>;

// Created once at start-up and never changed.
struct TowerParts {
  MaterialHandle castle_stone_mat;
  MaterialHandle planks_mat;
  MaterialHandle marble_mat;
  MaterialHandle stone_mat;
  MaterialHandle dark_stone_mat;
  MaterialHandle wood_mat;
  MaterialHandle iron_mat;
  MaterialHandle gold_mat;
  MaterialHandle bronze_mat;
  MaterialHandle acid_mat;
  MaterialHandle cord_mat;
  // The glow map of the acid and of accent glows.
  engine::render::Handle<engine::render::Image> vein_mask;
  // White and slightly metallic: the vertex colours give the look.
  MaterialHandle plain_mat;
  MaterialHandle ember_mat;
  PartMeshes meshes;
  // The frost body's icicles and gem clusters as one mesh per model level (1 to 5).
  std::array<MeshHandle, 5> frost_glass;
  // By tower id.
  std::unordered_map<std::string, TowerAccent> accents;
  // The accent of an id without one: the first configured tower's, the same on every run.
  std::string fallback_accent;
  // By tower model variant.
  ProjectileStyles projectile_styles;
};

// The mesh registered under `name`; an unknown name stops the program.
MeshHandle part_mesh(const TowerParts& parts, std::string_view name);

// The accent of tower `id`, or the fallback one; an empty table stops the program.
const TowerAccent& tower_accent(const TowerParts& parts, std::string_view id);

// The style of `variant`, or variant 0's; an empty table stops the program.
const ProjectileStyle& projectile_style(const TowerParts& parts, std::uint8_t variant);

// One style per listed variant, replacing an earlier one; an unregistered mesh name stops the
// program.
void register_projectile_styles(ProjectileStyles& styles, const PartMeshes& meshes,
                                std::span<const std::uint8_t> variants, std::string_view mesh_name,
                                const MaterialHandle& material, float scale, bool lit);

// Adds each mesh to the store in list order, giving tangents to those without (a failure leaves
// the mesh as it is), and maps each name to its handle.
PartMeshes collect_part_meshes(std::vector<std::pair<std::string_view, engine::render::Mesh>> parts,
                               engine::assets::Assets<engine::render::Mesh>& meshes);

}  // namespace kestrune::visuals::tower_models
