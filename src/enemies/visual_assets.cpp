/*
 * Builds the meshes and materials that enemy views share, and keeps them in step with the player's
 * settings. Start-up adds them to the asset stores and publishes their handles in VisualAssets.
 * Two per-frame systems then edit the stored assets behind those handles, so entities that hold a
 * handle need no update. Both do nothing until VisualAssets exists, and afterwards act when the
 * settings or the assets change.
 */
#include "enemies/visual_assets.hpp"

#include "visuals/meshgen/expect.hpp"

#include "engine/mesh/shapes.hpp"

#include <optional>

namespace kestrune::enemies {
namespace {

using engine::render::Color;
using engine::render::Mesh;
using engine::render::StandardMaterial;

// A rectangle in the local XY plane facing +Z, so a bar turned like the camera faces it.
Mesh facing_quad(float half_x, float half_y) {
  Mesh m;
  // Corners run counter-clockwise seen from +Z, and both triangles keep that order, so the front
  // side matches the normals. V runs downwards, with 0 at the top edge.
  m.positions = {{-half_x, -half_y, 0.0f}, {half_x, -half_y, 0.0f}, {half_x, half_y, 0.0f}, {-half_x, half_y, 0.0f}};
  m.normals.assign(4, {0.0f, 0.0f, 1.0f});
  m.uv0 = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
  m.indices = {0, 1, 2, 0, 2, 3};
  return m;
}

Mesh particle_sphere(std::uint32_t subdivisions) {
  std::optional<Mesh> sphere = engine::mesh::icosphere(1.0f, subdivisions);
  visuals::expect(sphere.has_value(), "the particle sphere cannot be built");
  return std::move(*sphere);
}

}  // namespace

// The order must match fill_healthy, fill_warning and fill_critical, because the colours are
// written to the materials by index.
std::array<Color, 3> fill_palette(bool color_blind) {
  if (color_blind)
    return {Color::srgb(0.3f, 0.62f, 1.0f), Color::srgb(0.95f, 0.9f, 0.25f), Color::srgb(0.95f, 0.45f, 0.0f)};
  return {Color::srgb(0.35f, 0.9f, 0.3f), Color::srgb(0.98f, 0.78f, 0.2f), Color::srgb(0.95f, 0.25f, 0.2f)};
}

StandardMaterial fill_material(Color color) {
  StandardMaterial m;
  m.base_color = color;
  m.emissive = color.scaled_rgb(1.5f);
  m.unlit = true;
  return m;
}

void setup_visual_assets(engine::ecs::Commands commands,
                         engine::ecs::ResMut<engine::assets::Assets<Mesh>> meshes,
                         engine::ecs::ResMut<engine::assets::Assets<StandardMaterial>> materials) {
  VisualAssets assets;
  // Built at full detail whatever the settings say; fit_particle_mesh sees the new assets as a
  // change and swaps in the coarser sphere if it is wanted.
  assets.particle_mesh = meshes->add(particle_sphere(5));
  assets.bar_mesh = meshes->add(facing_quad(0.55f, 0.085f));
  // Smaller than the back quad, leaving a dark rim of 0.04 at the sides and 0.035 above and below.
  // place_enemies uses the same 0.51 to hold the fill's left edge, so the two must change
  // together.
  assets.fill_mesh = meshes->add(facing_quad(0.51f, 0.05f));
  StandardMaterial back;
  back.base_color = Color::srgb(0.05f, 0.04f, 0.04f, 0.85f);
  // Needed for the 0.85 alpha above to show.
  back.alpha_mode = engine::render::AlphaMode::Blend;
  back.unlit = true;
  assets.bar_material = materials->add(back);
  // The normal palette is a starting point; recolor_health_bars applies the colour-blind one when
  // it first sees the assets.
  const auto palette = fill_palette(false);
  for (std::size_t i = 0; i < palette.size(); ++i) assets.fill_materials[i] = materials->add(fill_material(palette[i]));
  commands.insert_resource(std::move(assets));
}

void recolor_health_bars(engine::ecs::Res<save::GameSettings> settings,
                         std::optional<engine::ecs::Res<VisualAssets>> assets_param,
                         engine::ecs::ResMut<engine::assets::Assets<StandardMaterial>> materials) {
  if (!assets_param) return;
  const auto& assets = *assets_param;
  if (!settings.is_changed() && !assets.is_changed()) return;
  const auto palette = fill_palette(settings->color_blind);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const StandardMaterial* current = materials.get().get(assets->fill_materials[i]);
    // Compared through read access first, so materials that already have the right colour are not
    // opened for writing.
    if (!current || current->base_color == palette[i]) continue;
    StandardMaterial* m = materials->get_mut(assets->fill_materials[i].id());
    m->base_color = palette[i];
    // The glow is derived from the colour, so it is rewritten with it, using the same 1.5 as
    // fill_material.
    m->emissive = palette[i].scaled_rgb(1.5f);
  }
}

std::uint32_t particle_subdivisions(const save::GameSettings& settings) { return settings.high_effects ? 5 : 1; }

void fit_particle_mesh(engine::ecs::Res<save::GameSettings> settings,
                       std::optional<engine::ecs::Res<VisualAssets>> assets_param,
                       engine::ecs::ResMut<engine::assets::Assets<Mesh>> meshes) {
  if (!assets_param) return;
  const auto& assets = *assets_param;
  if (!settings.is_changed() && !assets.is_changed()) return;
  const std::uint32_t subdivisions = particle_subdivisions(*settings);
  // The vertex count shows which detail level is stored: 10 * 36 + 2 = 362 for five subdivisions
  // and 10 * 4 + 2 = 42 for one. A settings change that leaves the level alone therefore rebuilds
  // nothing.
  const Mesh* current = meshes.get().get(assets->particle_mesh);
  // An icosphere of s subdivisions has 10 (s + 1)^2 + 2 vertices.
  if (!current || current->vertex_count() == 10 * (subdivisions + 1) * (subdivisions + 1) + 2) return;
  *meshes->get_mut(assets->particle_mesh.id()) = particle_sphere(subdivisions);
}

}  // namespace kestrune::enemies
