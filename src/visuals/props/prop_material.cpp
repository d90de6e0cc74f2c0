/*
 * Builds two shared materials from photo texture arrays at start-up and hands them to props as
 * they appear. Loading stacks the same three image sets into a colour and a normal array, and the
 * finished pair of materials is published as a resource. The swap system takes that resource as
 * optional, so when loading fails it does nothing and props stay as they were spawned.
 */
#include "visuals/props/prop_material.hpp"

#include <cstring>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "visuals/environment/world_build.hpp"
#include "visuals/textures/photo.hpp"

namespace kestrune::visuals::props {

using namespace engine::prelude;

namespace {

// Both arrays are built from this one list, so a colour layer and its normal layer share an index.
// Reordering it changes which photo a layer number means.
constexpr const char* prop_sets[] = {"terrain/rock_face_03", "props/bark_brown_02",
                                     "terrain/forest_leaves_02"};

std::optional<engine::render::Image> prop_array(const std::filesystem::path& root, const char* map,
                                                bool srgb) {
  std::vector<std::string> paths;
  // The first colour path becomes "terrain/rock_face_03_diff.jpg".
  for (const char* set : prop_sets) paths.push_back(std::string(set) + "_" + map + ".jpg");
  return textures::collect_terrain_layers(root, paths, srgb);
}

}  // namespace

std::vector<std::uint8_t> prop_ext_bytes(const PropExt& ext) {
  std::vector<std::uint8_t> bytes(sizeof(glm::vec4));
  std::memcpy(bytes.data(), &ext.params, sizeof(glm::vec4));
  return bytes;
}

PropExt read_prop_ext(const engine::render::ExtensionMaterial& material) {
  PropExt ext{glm::vec4(0.0f)};
  // Only a block of exactly 16 bytes is copied. Any other size leaves all four numbers zero, which
  // also reads as the photo switch being off, unlike a default PropExt, whose w is 1.
  if (material.uniforms.size() == sizeof(glm::vec4))
    std::memcpy(&ext.params, material.uniforms.data(), sizeof(glm::vec4));
  return ext;
}

std::optional<PropTextures> load_prop_texture_arrays(const std::filesystem::path& asset_root) {
  auto color = prop_array(asset_root, "diff", true);
  // Normals are loaded as linear data, since sRGB decoding would bend the stored directions.
  auto normal = prop_array(asset_root, "nor", false);
  if (!color || !normal) return std::nullopt;
  return PropTextures{std::move(*color), std::move(*normal)};
}

PropMaterials make_prop_materials(PropTextures textures,
                                  engine::assets::Assets<engine::render::Image>& images,
                                  engine::assets::Assets<engine::render::ExtensionMaterial>& materials,
                                  const engine::render::Handle<engine::render::Shader>& shader) {
  auto color = images.add(std::move(textures.color));
  auto normal = images.add(std::move(textures.normal));
  engine::render::ExtensionMaterial m;
  m.base.base_color = engine::render::Color::white();
  m.base.emissive = engine::render::Color::black();
  m.base.perceptual_roughness = 0.9f;
  m.base.metallic = 0.0f;
  m.base.reflectance = 0.5f;
  m.uniforms = prop_ext_bytes(PropExt{});
  m.arrays[0] = color;
  m.arrays[1] = normal;
  m.fragment = shader;
  // The copy must be taken before m is moved into the store. It carries the same two image
  // handles, so the materials differ only in culling.
  engine::render::ExtensionMaterial both = m;
  both.base.cull_mode = engine::render::CullMode::None;
  auto culled = materials.add(std::move(m));
  return PropMaterials{std::move(culled), materials.add(std::move(both))};
}

void load_prop_textures(Commands commands, Res<engine::assets::AssetServer> server,
                        ResMut<engine::assets::Assets<engine::render::Image>> images,
                        ResMut<engine::assets::Assets<engine::render::ExtensionMaterial>> materials) {
  auto textures = load_prop_texture_arrays(server->asset_folder().parent_path());
  if (!textures) {
    engine::log::get("kestrune::visuals::props")
        ->warn("Prop textures not found; props keep their plain look");
    return;
  }
  commands.insert_resource(
      make_prop_materials(std::move(*textures), *images, *materials,
                          server->load<engine::render::Shader>(environment::prop_shader_path)));
}

void swap_prop_material(Commands commands, Query<Entity, const PropSurface&, Added<PropSurface>> added,
                        std::optional<Res<PropMaterials>> materials) {
  if (!materials) return;
  // The Added filter picks a prop up when its PropSurface arrives, so changing the value later
  // does not swap the material again.
  for (auto [entity, surface] : added) {
    const auto& chosen = surface.value != 0 ? (*materials)->two_sided : (*materials)->culled;
    commands.entity(entity).remove<engine::render::MeshMaterial3d>().insert(
        engine::render::MeshMaterial3d{chosen});
  }
}

}  // namespace kestrune::visuals::props
