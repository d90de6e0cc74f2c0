#include "visuals/terrain/height.hpp"

namespace kestrune::visuals::terrain {

// Flat for now: the whole world at the play height, until the relief of roads, basins and hills
// is built.
float terrain_height(const TerrainShape& /*shape*/, float /*x*/, float /*z*/) { return play_height; }

}  // namespace kestrune::visuals::terrain
