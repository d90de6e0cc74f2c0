#pragma once
// The shared meshes and materials of the enemy views, made once at start-up: the mesh every mesh
// particle uses and the two health-bar quads with their materials. Glowing materials come from
// the GlowCache resource beside it.
#include "save/save_data.hpp"

#include "engine/assets/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/color.hpp"
#include "engine/render/handle.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

#include <array>
#include <cstddef>
#include <optional>

namespace kestrune::enemies {

// Index of a fill material: by the health share shown.
inline constexpr std::size_t fill_healthy = 0;
inline constexpr std::size_t fill_warning = 1;
inline constexpr std::size_t fill_critical = 2;

struct VisualAssets {
  // A unit sphere.
  engine::render::Handle<engine::render::Mesh> particle_mesh;
  // The dark back quad of a health bar and its fill, both in the local XY plane facing +Z.
  engine::render::Handle<engine::render::Mesh> bar_mesh;
  engine::render::Handle<engine::render::StandardMaterial> bar_material;
  engine::render::Handle<engine::render::Mesh> fill_mesh;
  // Healthy, warning, critical.
  std::array<engine::render::Handle<engine::render::StandardMaterial>, 3> fill_materials;
};

// The three fill colours (sRGB), normal or for colour-blind players.
std::array<engine::render::Color, 3> fill_palette(bool color_blind);

// The unlit opaque fill material of a palette colour: it glows at 1.5 x the colour.
engine::render::StandardMaterial fill_material(engine::render::Color color);

// Start-up: adds the meshes and materials and inserts VisualAssets. A mesh that cannot be built
// is a programming error and stops the program.
void setup_visual_assets(
    engine::ecs::Commands commands, engine::ecs::ResMut<engine::assets::Assets<engine::render::Mesh>> meshes,
    engine::ecs::ResMut<engine::assets::Assets<engine::render::StandardMaterial>> materials);

// Every frame: when the settings or the assets changed, repaints the three fill materials in
// the chosen palette, keeping their handles.
void recolor_health_bars(
    engine::ecs::Res<save::GameSettings> settings, std::optional<engine::ecs::Res<VisualAssets>> assets,
    engine::ecs::ResMut<engine::assets::Assets<engine::render::StandardMaterial>> materials);

// The particle sphere's subdivisions: the full five, or one at low effects quality. A mesh
// particle is a speck of a few pixels, and hundreds of them at 720 triangles each cost more than
// the battle's terrain.
std::uint32_t particle_subdivisions(const save::GameSettings& settings);

// Every frame: when the settings or the assets changed, rebuilds the particle sphere in place at
// the subdivisions the settings ask for, keeping its handle, so live particles follow at once.
void fit_particle_mesh(engine::ecs::Res<save::GameSettings> settings,
                       std::optional<engine::ecs::Res<VisualAssets>> assets,
                       engine::ecs::ResMut<engine::assets::Assets<engine::render::Mesh>> meshes);

}  // namespace kestrune::enemies
