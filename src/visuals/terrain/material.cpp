/*
 * Packs a theme's shader numbers into a uniform block, hands a build's images to the store one at
 * a time, spawns the terrain entity and pulses its glow. The images may be added over several
 * frames before the spawn; the spawn then adds whatever is left, so it needs the same result and
 * the handles gathered so far. Afterwards the entity's components carry the material handle and
 * base glow that the pulse works from.
 */
#include "visuals/terrain/material.hpp"

#include <cmath>
#include <cstring>

#include "engine/render/components.hpp"
#include "engine/transform/transform.hpp"
#include "map/map_grid.hpp"

namespace kestrune::visuals::terrain {

using namespace engine::prelude;
using engine::render::Color;

namespace {

glm::vec4 linear_rgb1(const Color& c) { return {c.r, c.g, c.b, 1.0f}; }

}  // namespace

std::vector<std::uint8_t> terrain_ext_bytes(const TerrainExt& ext) {
  // This order must match read_terrain_ext and the shader's block. Seven vec4 are 28 floats or 112
  // bytes, and std140 puts no padding between them, so a plain copy is enough. A new field also
  // needs terrain_ext_size raised.
  const glm::vec4 fields[] = {ext.params,      ext.caustic_color, ext.rock,     ext.surface,
                              ext.tint_ground, ext.tint_road,     ext.tint_rock};
  std::vector<std::uint8_t> bytes(terrain_ext_size);
  std::memcpy(bytes.data(), fields, terrain_ext_size);
  return bytes;
}

TerrainExt read_terrain_ext(const engine::render::ExtensionMaterial& material) {
  TerrainExt ext;
  // The size is checked first because the copy below reads exactly 112 bytes and would run past a
  // shorter block.
  if (material.uniforms.size() != terrain_ext_size) return ext;
  glm::vec4 fields[7];
  std::memcpy(fields, material.uniforms.data(), terrain_ext_size);
  ext.params = fields[0];
  ext.caustic_color = fields[1];
  ext.rock = fields[2];
  ext.surface = fields[3];
  ext.tint_ground = fields[4];
  ext.tint_road = fields[5];
  ext.tint_rock = fields[6];
  return ext;
}

// Replaces the whole block, so a caller changing one value has to read the block first and write
// it back.
void write_terrain_ext(engine::render::ExtensionMaterial& material, const TerrainExt& ext) {
  material.uniforms = terrain_ext_bytes(ext);
}

TerrainExt terrain_ext(const ThemePalette& palette, bool has_layers, const TerrainLayerSpec& spec) {
  TerrainExt ext;
  // Without caustics the strength is 0 and caustic_color keeps its zeros.
  ext.params = {palette.terrain_param, palette.caustics ? palette.caustics->strength : 0.0f,
                palette.glow_color ? 1.0f : 0.0f, 0.035f};
  if (palette.caustics) ext.caustic_color = linear_rgb1(palette.caustics->color);
  ext.rock = linear_rgb1(palette.rock_color);
  ext.surface = {has_layers ? 1.0f : 0.0f, 0.3f, 1.0f, 0.0f};
  // The tint fills xyz and the tiling w, so with the default tiling this ends in 5.
  ext.tint_ground = glm::vec4(spec.tints[0], spec.tiling[0]);
  ext.tint_road = glm::vec4(spec.tints[1], spec.tiling[1]);
  ext.tint_rock = glm::vec4(spec.tints[2], spec.tiling[2]);
  return ext;
}

bool add_next_terrain_image(engine::assets::Assets<engine::render::Image>& images, EnvironmentResult& result,
                            TerrainImages& added) {
  // Moves the image out of the result, so the filled slot is the only record that it was handled.
  // With a glow map and photo layers six calls return true and the seventh returns false.
  const auto add = [&](std::optional<engine::render::Handle<engine::render::Image>>& slot,
                       engine::render::Image& image) {
    slot = images.add(std::move(image));
    return true;
  };
  if (!added.color) return add(added.color, result.color);
  if (!added.normal) return add(added.normal, result.normal);
  if (result.glow && !added.glow) return add(added.glow, *result.glow);
  if (result.layers) {
    engine::render::Image* layers[] = {&result.layers->color, &result.layers->normal, &result.layers->arm};
    for (std::size_t i = 0; i < 3; ++i)
      if (!added.layers[i]) return add(added.layers[i], *layers[i]);
  }
  return false;
}

void spawn_terrain(Commands& commands, engine::assets::Assets<engine::render::Mesh>& meshes,
                   engine::assets::Assets<engine::render::ExtensionMaterial>& materials,
                   engine::assets::Assets<engine::render::Image>& images, EnvironmentResult result,
                   const ThemePalette& palette, const engine::render::Handle<engine::render::Shader>& shader,
                   TerrainImages added) {
  // Handles from earlier frames must arrive in `added`; an empty slot here would add an image that
  // has already been moved from.
  while (add_next_terrain_image(images, result, added)) {
  }
  engine::render::ExtensionMaterial material;
  if (result.layers) material.arrays = added.layers;
  const std::optional<Color> glow =
      palette.glow_color
          ? std::optional(Color::linear(palette.glow_color->r * 3.0f, palette.glow_color->g * 3.0f,
                                        palette.glow_color->b * 3.0f, palette.glow_color->a * 3.0f))
          : std::nullopt;
  auto mesh = meshes.add(std::move(result.mesh));
  engine::render::StandardMaterial& base = material.base;
  base.base_color = Color::white();
  base.base_color_texture = added.color;
  base.normal_map_texture = added.normal;
  base.emissive_texture = added.glow;
  base.emissive = glow.value_or(Color::black());
  base.perceptual_roughness = 0.95f;
  base.metallic = 0.0f;
  base.reflectance = 0.3f;
  // Moving the images out leaves the optional engaged, so has_value still tells whether the build
  // had photo layers.
  write_terrain_ext(material, terrain_ext(palette, result.layers.has_value(), result.layer_spec));
  material.fragment = shader;
  auto handle = materials.add(std::move(material));
  // Both components hold the same handle, so a change made through TerrainMaterial shows on the
  // drawn mesh.
  auto entity =
      commands.spawn(engine::render::Mesh3d{std::move(mesh)}, engine::render::MeshMaterial3d{handle},
                     TerrainMaterial{handle}, Transform{}, map::MapTile{});
  // pulse_terrain_glow queries for this component, so terrain without a glow is left alone there.
  if (glow) entity.insert(TerrainGlow{*glow});
}

// The two sines together swing at most 0.2 around 0.8. At t = 0 the result is 0.8 + 0.08 sin(1.3),
// about 0.877.
float glow_pulse(float t) { return 0.8f + 0.12f * std::sin(1.1f * t) + 0.08f * std::sin(2.9f * t + 1.3f); }

void pulse_terrain_glow(Res<Time> time, Query<const TerrainGlow&, const TerrainMaterial&> terrain,
                        ResMut<engine::assets::Assets<engine::render::ExtensionMaterial>> materials) {
  const float v = glow_pulse(time->elapsed_secs());
  for (auto [glow, terrain_material] : terrain) {
    auto* material = materials->get_mut(terrain_material.material);
    if (!material) continue;
    // Scales the stored base colour, not the current emissive; otherwise the factors would
    // multiply from frame to frame and the glow would fade out.
    material->base.emissive =
        Color::linear(glow.color.r * v, glow.color.g * v, glow.color.b * v, glow.color.a * v);
  }
}

}  // namespace kestrune::visuals::terrain
