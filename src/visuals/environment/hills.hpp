#pragma once
// The ring of distant hills that closes the view beyond the terrain, shaped per theme and hazed
// into the sky colour.
#include <optional>
#include <string_view>

#include "engine/assets/assets.hpp"
#include "engine/prelude.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "visuals/mod/palette.hpp"
#include "visuals/terrain/shape.hpp"

namespace kestrune::visuals::environment {

struct HillStyle {
  float height = 13.0f;
  float ridge_weight = 0.6f;
  float snow_line = 2.0f;  // relative height; 2 is never reached
};

// None for "sky"; ids compared exactly.
std::optional<HillStyle> hill_style(std::string_view theme);

// The ring's radii: skirt start, where hills rise, the outer edge, and the terrain's far edge.
struct HillRadii {
  float inner, rise, outer, far_edge;
};
HillRadii hill_radii(const terrain::TerrainShape& shape, bool liquid);

// The ring mesh: 41 rings of 221 vertices with colours and smooth normals.
engine::render::Mesh distant_hills_mesh(const terrain::TerrainShape& shape, const ThemePalette& palette,
                                        const HillStyle& style);

// Spawns the ring of `mesh` (distant_hills_mesh of the level's style).
void spawn_distant_hills(engine::prelude::Commands& commands,
                         engine::assets::Assets<engine::render::Mesh>& meshes,
                         engine::assets::Assets<engine::render::StandardMaterial>& materials,
                         engine::render::Mesh mesh);

}  // namespace kestrune::visuals::environment
