#pragma once
// The shared meshes and materials of debris pieces: a lumpy stone, an ice shard, a wood plank.
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

namespace kestrune::visuals::vfx {

// A flat-shaded, lumpy and slightly squashed icosphere of radius about 1.
engine::render::Mesh rock_mesh();
// A four-sided double pyramid of radius 1.
engine::render::Mesh shard_mesh();
// A bevelled 0.25 x 0.25 x 1 bar.
engine::render::Mesh plank_mesh();

engine::render::StandardMaterial stone_material();
engine::render::StandardMaterial ice_material();
engine::render::StandardMaterial wood_material();

}  // namespace kestrune::visuals::vfx
