/*
 * Builds the sea plane and the sky dome and keeps their materials moving with the game. The
 * liquid's kind picks its surface values and its images; the images and the dome mesh can be made
 * beforehand on another thread and handed to the spawn functions, which only then touch the asset
 * stores. Each spawned entity carries a marker or flow component, through which the per-frame
 * systems find its material again: the sea's texture offset follows the clock, and the dome's base
 * colour follows the clear colour.
 */
#include "visuals/environment/sky_liquid.hpp"

#include <algorithm>
#include <cmath>

#include <glm/mat3x3.hpp>

#include "engine/mesh/shapes.hpp"
#include "engine/render/components.hpp"
#include "engine/transform/transform.hpp"
#include "map/map_grid.hpp"
#include "visuals/textures/generate.hpp"

namespace kestrune::visuals::environment {

using namespace engine::prelude;
using engine::render::Color;

namespace {

// Shared by the mesh and its shading, which divides positions by it to get heights from 0 to 1.
constexpr float dome_radius = 300.0f;

// Expects t within 0 to 1, since the curve turns back outside that range; the caller clamps first.
float smoothstep01(float t) { return t * t * (3.0f - 2.0f * t); }

// The repeat is the world length that one copy of the texture covers, and the height is the
// plane's Y.
struct LiquidLook {
  float roughness, reflectance, height, repeat;
  glm::vec2 flow;
};

// Water leaves the switch and takes the final return. Clouds lie at -2.4, well below the 0.08 of
// the other two.
LiquidLook look_of(LiquidKind kind) {
  switch (kind) {
    case LiquidKind::Lava: return {0.6f, 0.5f, 0.08f, 14.0f, {0.004f, 0.002f}};
    case LiquidKind::Clouds: return {1.0f, 0.0f, -2.4f, 14.0f, {0.006f, 0.002f}};
    case LiquidKind::Water: break;
  }
  return {0.08f, 0.32f, 0.08f, 6.0f, {0.012f, 0.007f}};
}

}  // namespace

// Blends a horizon tint, brightened on the sun's side, into a zenith blue. The blend is complete
// at 0.55 of the radius: y = 165 gives pure blue, y = 82.5 gives t = 0.5 and an even mix, and
// anything below the horizon keeps the horizon tint.
glm::vec4 height_shading(glm::vec3 p) {
  const glm::vec2 sun{0.6442177f, 0.7648422f};  // (sin 0.7, cos 0.7): the sun's yaw
  glm::vec2 n{p.x / dome_radius, p.z / dome_radius};
  const float inverse = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
  // At the poles x and z can both be zero, which makes the inverse infinite; a zero direction then
  // gives no glow instead of NaN.
  n = std::isfinite(inverse) && inverse > 0.0f ? n * inverse : glm::vec2(0.0f);
  // The fourth power narrows the glow: facing the sun gives 1, 60 degrees away gives 0.5^4 =
  // 0.0625, and the far side is cut to 0.
  const float glow = std::pow(std::max(sun.x * n.x + sun.y * n.y, 0.0f), 4.0f);
  const float b = smoothstep01(std::min(std::max(p.y / dome_radius, 0.0f) / 0.55f, 1.0f));
  const glm::vec3 c = b * glm::vec3(0.52f, 0.66f, 0.92f) +
                      (1.0f - b) * glm::vec3(1.0f + 0.22f * glow, 1.0f + 0.14f * glow, 1.0f + 0.04f * glow);
  return {c, 1.0f};
}

LiquidImages liquid_images(LiquidKind kind) {
  switch (kind) {
    case LiquidKind::Lava: {
      textures::TextureSet lava = textures::lava_texture_set();
      return {std::move(lava.color), std::move(lava.normal)};
    }
    case LiquidKind::Clouds: return {textures::frost_texture(), std::nullopt};
    case LiquidKind::Water: break;
  }
  return {std::nullopt, textures::bump_normal_map()};
}

void spawn_liquid_plane(Commands& commands, engine::assets::Assets<engine::render::Mesh>& meshes,
                        engine::assets::Assets<engine::render::StandardMaterial>& materials,
                        engine::assets::Assets<engine::render::Image>& images,
                        const terrain::TerrainShape& shape, const PaletteLiquid& liquid,
                        std::optional<LiquidImages> painted) {
  const float hx = shape.half_width + 39.0f, hz = shape.half_depth + 39.0f;
  const LiquidLook look = look_of(liquid.kind);
  // Images painted beforehand are moved in; otherwise they are painted now, on the calling thread.
  LiquidImages own = painted ? std::move(*painted) : liquid_images(liquid.kind);
  // Moves an image into the store and returns its handle, or passes the absence on, so a kind
  // without that image leaves the texture slot empty.
  const auto add = [&](std::optional<engine::render::Image>& image) {
    return image ? std::optional(images.add(std::move(*image))) : std::nullopt;
  };
  engine::render::StandardMaterial m;
  m.uv_transform = glm::mat3(1.0f);
  // Scales the UVs so the texture keeps its world size on any map. With a half width of 21, hx is
  // 60 and water, repeating every 6 units, gets 120 / 6 = 20 copies across.
  m.uv_transform[0][0] = 2.0f * hx / look.repeat;
  m.uv_transform[1][1] = 2.0f * hz / look.repeat;
  m.perceptual_roughness = look.roughness;
  m.metallic = 0.0f;
  m.reflectance = look.reflectance;
  switch (liquid.kind) {
    case LiquidKind::Water:
      m.base_color = liquid.color;
      m.normal_map_texture = add(own.normal);
      m.alpha_mode = engine::render::AlphaMode::Blend;
      break;
    case LiquidKind::Lava:
      m.base_color = Color::white();
      m.base_color_texture = add(own.color);
      // Reuses the handle just made, so the lava's colour image is stored once and also shapes its
      // glow. The base texture must therefore be set first.
      m.emissive_texture = m.base_color_texture;
      m.emissive = Color::linear(4.0f, 1.6f, 0.5f, 1.0f);
      m.normal_map_texture = add(own.normal);
      break;
    case LiquidKind::Clouds:
      m.base_color = liquid.color;
      m.base_color_texture = add(own.color);
      m.alpha_mode = engine::render::AlphaMode::Blend;
      break;
  }
  auto mesh = meshes.add(engine::mesh::plane(hx, hz));
  // The flow goes on the entity because animate_liquid needs it every frame, while the look is
  // used only here.
  commands.spawn(engine::render::Mesh3d{std::move(mesh)},
                 engine::render::MeshMaterial3d{materials.add(std::move(m))},
                 Transform::from_xyz(0.0f, look.height, 0.0f), engine::render::NotShadowCaster{},
                 LiquidSurface{look.flow}, map::MapTile{});
}

engine::render::Mesh sky_dome_mesh() {
  engine::render::Mesh mesh = engine::mesh::uv_sphere(dome_radius, 48, 24);
  // Colours are rebuilt in the order of the positions, giving exactly one per vertex.
  mesh.colors.clear();
  mesh.colors.reserve(mesh.positions.size());
  for (const glm::vec3& p : mesh.positions) mesh.colors.push_back(height_shading(p));
  return mesh;
}

void spawn_sky_dome(Commands& commands, engine::assets::Assets<engine::render::Mesh>& meshes,
                    engine::assets::Assets<engine::render::StandardMaterial>& materials, engine::render::Mesh mesh) {
  engine::render::StandardMaterial m;
  m.unlit = true;
  m.base_color = Color::white();
  // The camera looks at the sphere from within, where culling would remove the faces it sees.
  m.cull_mode = engine::render::CullMode::None;
  // At a distance of 300 units, fog would cover the dome's shading.
  m.fog_enabled = false;
  m.perceptual_roughness = 0.5f;
  m.metallic = 0.0f;
  m.reflectance = 0.5f;
  commands.spawn(engine::render::Mesh3d{meshes.add(std::move(mesh))},
                 engine::render::MeshMaterial3d{materials.add(std::move(m))}, Transform{},
                 engine::render::NotShadowCaster{}, engine::render::NotShadowReceiver{}, SkyDome{},
                 map::MapTile{});
}

// A steady drift plus a slow sway of at most 0.01 on each axis. For water at t = 10, x is 0.12 +
// 0.01 * sin(3), about 0.121, and y is 0.07 + 0.01 * cos(2.3), about 0.063.
glm::vec2 liquid_offset(glm::vec2 flow, float t) {
  return {t * flow.x + 0.01f * std::sin(0.3f * t), t * flow.y + 0.01f * std::cos(0.23f * t)};
}

void animate_liquid(Res<Time> time,
                    Query<const LiquidSurface&, const engine::render::MeshMaterial3d&> surfaces,
                    ResMut<engine::assets::Assets<engine::render::StandardMaterial>> materials) {
  const float t = time->elapsed_secs();
  for (auto [surface, material_ref] : surfaces) {
    const auto* handle =
        std::get_if<engine::render::Handle<engine::render::StandardMaterial>>(&material_ref.material);
    // The read-only lookup skips surfaces with another material type or no stored material, so the
    // pointer from get_mut can be used unchecked.
    if (!handle || !materials.get().get(*handle)) continue;
    auto* material = materials->get_mut(*handle);
    const glm::vec2 offset = liquid_offset(surface.flow, t);
    // Only the translation column is written; the scale set at spawning stays. The offset comes
    // from the total time, so no error builds up between frames.
    material->uv_transform[2][0] = offset.x;
    material->uv_transform[2][1] = offset.y;
  }
}

void update_sky(std::optional<Res<engine::render::ClearColor>> clear,
                Query<const engine::render::MeshMaterial3d&, With<SkyDome>> domes,
                Query<Entity, Added<SkyDome>> added,
                ResMut<engine::assets::Assets<engine::render::StandardMaterial>> materials) {
  // A new dome starts white, so it needs the colour even when the clear colour has not changed
  // since.
  if (!clear || (!clear->is_changed() && added.is_empty())) return;
  for (const auto& material_ref : domes) {
    const auto* handle =
        std::get_if<engine::render::Handle<engine::render::StandardMaterial>>(&material_ref.material);
    if (!handle || !materials.get().get(*handle)) continue;
    materials->get_mut(*handle)->base_color = (*clear)->color;
  }
}

}  // namespace kestrune::visuals::environment
