#pragma once
// The terrain's material: the standard material over the baked ground, extended by a block of
// per-level numbers and the theme's photo layers, drawn with the terrain shader.
#include <array>
#include <optional>

#include <glm/vec4.hpp>

#include "engine/assets/assets.hpp"
#include "engine/prelude.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "visuals/mod/palette.hpp"
#include "visuals/terrain/build.hpp"

namespace kestrune::visuals::terrain {

// The extension's uniform block, seven vectors in this order (112 bytes, std140).
struct TerrainExt {
  glm::vec4 params{0.0f};         // terrain_param, caustics strength, glow 1/0, 0.035
  glm::vec4 caustic_color{0.0f};  // linear, w 1; all 0 without caustics
  glm::vec4 rock{0.0f};           // linear rock colour, w 1
  glm::vec4 surface{0.0f};        // photo layers 1/0, 0.3, photo switch, 0
  glm::vec4 tint_ground{0.0f};    // tint, tiling 5
  glm::vec4 tint_road{0.0f};      // tint, tiling 3
  glm::vec4 tint_rock{0.0f};      // tint, tiling 4
};
inline constexpr std::size_t terrain_ext_size = 7 * 16;

// The std140 bytes of `ext` and back; a block of another size reads as all zeros.
std::vector<std::uint8_t> terrain_ext_bytes(const TerrainExt& ext);
TerrainExt read_terrain_ext(const engine::render::ExtensionMaterial& material);
void write_terrain_ext(engine::render::ExtensionMaterial& material, const TerrainExt& ext);

// On the terrain entity: its material, so the photo switch and the world curtain find it.
struct TerrainMaterial {
  engine::render::Handle<engine::render::ExtensionMaterial> material;
};

// The glow colour times 3 (linear, alpha included); only on glowing themes' terrain.
struct TerrainGlow {
  engine::render::Color color;
};

// The extension's values for a palette and a build's layers, the switch at 1.
TerrainExt terrain_ext(const ThemePalette& palette, bool has_layers, const TerrainLayerSpec& spec);

// A build's images as they are added to the image store.
struct TerrainImages {
  std::optional<engine::render::Handle<engine::render::Image>> color, normal, glow;
  std::array<std::optional<engine::render::Handle<engine::render::Image>>, 3> layers;  // colour, normal, arm
};

// Adds the first of the result's images not in the store yet (colour, normal, glow, then the photo
// layers) and records its handle; false once all are there. Adding one a frame spreads their
// uploads over the frames before the terrain appears.
bool add_next_terrain_image(engine::assets::Assets<engine::render::Image>& images, EnvironmentResult& result,
                            TerrainImages& added);

// Adds the result's remaining images, its mesh and the material to their stores and queues the
// terrain entity (with MapTile, and TerrainGlow on a glowing theme).
void spawn_terrain(engine::prelude::Commands& commands, engine::assets::Assets<engine::render::Mesh>& meshes,
                   engine::assets::Assets<engine::render::ExtensionMaterial>& materials,
                   engine::assets::Assets<engine::render::Image>& images, EnvironmentResult result,
                   const ThemePalette& palette, const engine::render::Handle<engine::render::Shader>& shader,
                   TerrainImages added = {});

// 0.8 + 0.12 sin(1.1 t) + 0.08 sin(2.9 t + 1.3): between 0.6 and 1.
float glow_pulse(float t);

// Every frame: the terrain's emissive colour breathes on the game clock.
void pulse_terrain_glow(
    engine::prelude::Res<engine::prelude::Time> time,
    engine::prelude::Query<const TerrainGlow&, const TerrainMaterial&> terrain,
    engine::prelude::ResMut<engine::assets::Assets<engine::render::ExtensionMaterial>> materials);

}  // namespace kestrune::visuals::terrain
