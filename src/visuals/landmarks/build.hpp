#pragma once
// The keep at every path's end and the enemies' gate at every path's start, built with the
// level's world. The same on every theme.
#include <filesystem>

#include "engine/assets/assets.hpp"
#include "engine/prelude.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "map/map_grid.hpp"
#include "visuals/textures/generate.hpp"
#include "visuals/tower_models/tower_parts.hpp"

namespace kestrune::visuals::landmarks {

// Height of the landmarks' roots: the surface of a road cell.
inline constexpr float landmark_ground = 0.18f;

// The landmarks' images: the roof set, the banner cloth, the rim glow and the swirl. Painting them
// takes longer than the rest of the build, so the world build's task makes them.
struct LandmarkTextures {
  textures::TextureSet roof;
  engine::render::Image banner;
  engine::render::Image rim;
  engine::render::Image swirl;
};

// Any thread. `asset_root` is where the roof's photo set is looked for; without it the painted
// roof serves.
LandmarkTextures landmark_textures(const std::filesystem::path& asset_root);

// Spawns one root (with MapTile) per gate and keep, its parts as children; every gate shows the
// same rim and swirl images. A level without paths gets neither.
void build_landmarks(engine::prelude::Commands& commands, engine::assets::Assets<engine::render::Mesh>& meshes,
                     engine::assets::Assets<engine::render::StandardMaterial>& materials,
                     engine::assets::Assets<engine::render::Image>& images, const tower_models::TowerParts& parts,
                     const map::MapGrid& grid, float ground, LandmarkTextures painted);

}  // namespace kestrune::visuals::landmarks
