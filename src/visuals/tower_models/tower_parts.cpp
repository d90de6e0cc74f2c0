/*
 * Looks up the shared meshes, accents and projectile styles, and fills the mesh and style tables.
 * A missing mesh name is an error, whereas an unknown accent or style falls back to a default.
 */
#include "visuals/tower_models/tower_parts.hpp"

#include "visuals/meshgen/expect.hpp"

#include "engine/mesh/tangents.hpp"

#include <fmt/format.h>

namespace kestrune::visuals::tower_models {

MeshHandle part_mesh(const TowerParts& parts, std::string_view name) {
  const auto found = parts.meshes.find(name);
  // The message is formatted only on a miss, so a successful lookup does not pay for it.
  if (found == parts.meshes.end()) expect(false, fmt::format("tower mesh '{}' not registered", name).c_str());
  return found->second;
}

const TowerAccent& tower_accent(const TowerParts& parts, std::string_view id) {
  expect(!parts.accents.empty(), "no tower accents registered");
  if (const auto found = parts.accents.find(std::string(id)); found != parts.accents.end()) return found->second;
  // The fallback accent comes second and the container's first entry last; the check above
  // guarantees that there is one.
  if (const auto first = parts.accents.find(parts.fallback_accent); first != parts.accents.end()) {
    return first->second;
  }
  return parts.accents.begin()->second;
}

const ProjectileStyle& projectile_style(const TowerParts& parts, std::uint8_t variant) {
  if (const auto found = parts.projectile_styles.find(variant); found != parts.projectile_styles.end()) {
    return found->second;
  }
  // Variant 0 stands in for unregistered variants, so it must be registered.
  const auto base = parts.projectile_styles.find(0);
  expect(base != parts.projectile_styles.end(), "projectile styles registered");
  return base->second;
}

void register_projectile_styles(ProjectileStyles& styles, const PartMeshes& meshes,
                                std::span<const std::uint8_t> variants, std::string_view mesh_name,
                                const MaterialHandle& material, float scale, bool lit) {
  for (std::uint8_t variant : variants) {
    const auto mesh = meshes.find(mesh_name);
    expect(mesh != meshes.end(), "no entry found for key");
    // Registering a variant again replaces its style. The last field is true only for these two
    // mesh names.
    styles.insert_or_assign(variant, ProjectileStyle{mesh->second, material, glm::vec3(scale), lit,
                                                     mesh_name == "proj_vial" || mesh_name == "proj_stone"});
  }
}

PartMeshes collect_part_meshes(std::vector<std::pair<std::string_view, engine::render::Mesh>> parts,
                               engine::assets::Assets<engine::render::Mesh>& meshes) {
  PartMeshes out;
  out.reserve(parts.size());
  for (auto& [name, mesh] : parts) {
    // Tangents a mesh already has are kept. This must precede the add, which moves the mesh into
    // the store.
    if (mesh.tangents.empty()) (void)engine::mesh::generate_tangents(mesh);
    out.insert_or_assign(name, meshes.add(std::move(mesh)));
  }
  return out;
}

}  // namespace kestrune::visuals::tower_models
