#pragma once
// The two shared textured materials that scenery props switch to when the prop photo textures
// exist: rock, bark and leaf layers in two arrays over the props' vertex colours.
#include <cstdint>
#include <filesystem>
#include <optional>

#include <glm/vec4.hpp>

#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/prelude.hpp"
#include "engine/render/components.hpp"
#include "engine/render/material.hpp"

namespace kestrune::visuals::props {

// The extension's uniform block (16 bytes): three shader numbers and the photo switch in w.
struct PropExt {
  glm::vec4 params{0.85f, 1.6f, 0.6f, 1.0f};
};
std::vector<std::uint8_t> prop_ext_bytes(const PropExt& ext);
PropExt read_prop_ext(const engine::render::ExtensionMaterial& material);

// On a prop that takes a shared material when it is spawned: 0 the culled one, else two-sided.
struct PropSurface {
  std::uint8_t value = 0;
};

struct PropMaterials {
  engine::render::Handle<engine::render::ExtensionMaterial> culled;
  engine::render::Handle<engine::render::ExtensionMaterial> two_sided;
};

// The colour and normal arrays (rock, bark, leaves) below `asset_root`, or none when a file is
// missing, unreadable or of another size.
struct PropTextures {
  engine::render::Image color;
  engine::render::Image normal;
};
std::optional<PropTextures> load_prop_texture_arrays(const std::filesystem::path& asset_root);

// The two materials over `textures`, added to the stores.
PropMaterials make_prop_materials(PropTextures textures,
                                  engine::assets::Assets<engine::render::Image>& images,
                                  engine::assets::Assets<engine::render::ExtensionMaterial>& materials,
                                  const engine::render::Handle<engine::render::Shader>& shader);

// Start-up: the textures and materials, or one warning and no PropMaterials.
void load_prop_textures(
    engine::prelude::Commands commands, engine::prelude::Res<engine::assets::AssetServer> server,
    engine::prelude::ResMut<engine::assets::Assets<engine::render::Image>> images,
    engine::prelude::ResMut<engine::assets::Assets<engine::render::ExtensionMaterial>> materials);

// Every frame: props whose PropSurface was just added take the shared material.
void swap_prop_material(
    engine::prelude::Commands commands,
    engine::prelude::Query<engine::prelude::Entity, const PropSurface&, engine::prelude::Added<PropSurface>>
        added,
    std::optional<engine::prelude::Res<PropMaterials>> materials);

}  // namespace kestrune::visuals::props
