#pragma once
// The frost body's see-through pieces, the icicles under its ledges and the gem clusters round
// its foot, merged into one mesh per model level when the library is built: drawn as separate
// parts they interleave in depth and split into dozens of draws to keep their blend order.
#include "visuals/tower_models/tower_parts.hpp"

#include "engine/transform/transform.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kestrune::visuals::tower_models {

struct GlassPiece {
  std::string_view part;
  engine::transform::Transform placement;  // in the tower view's space
};

// The 36 icicles, then the L + 2 gem clusters, of the frost body at model level `level` (1 to 5).
std::vector<GlassPiece> frost_glass_pieces(std::uint32_t level);

// The pieces of each model level 1 to 5 as one mesh, made from the registered part meshes.
std::array<MeshHandle, 5> merge_frost_glass(const PartMeshes& meshes, engine::assets::Assets<engine::render::Mesh>& store);

}  // namespace kestrune::visuals::tower_models
