#pragma once
// Shapes several scenery builders share: soft lobes, chipped stone blocks and the weathered
// colouring of stone.
#include "visuals/flora/flora_mesh.hpp"

#include <glm/gtc/quaternion.hpp>

#include <optional>

namespace kestrune::visuals::flora {

// A noise-swollen ellipsoid at `centre` with `radii`, shaded and bent as one lobe of the cluster
// (`cluster_centre`, `cluster_radii`) lit from above: `inner` in the shade, `outer` where lit.
// Normals stay smooth.
void lumpy_blob(FloraMesh& mesh, glm::vec3 centre, glm::vec3 radii, glm::vec3 cluster_centre,
                glm::vec3 cluster_radii, glm::vec3 inner, glm::vec3 outer, std::uint32_t seed);

// A box of full `size` whose corners are each pulled inwards by up to jitter / 2 per axis. Its
// normals and colours are placeholders: callers flat-shade and recolour it.
void chipped_block(FloraMesh& mesh, glm::vec3 centre, glm::vec3 size, glm::quat rotation, float jitter,
                   std::uint32_t seed);

// Recolours every face of a flat-shaded mesh as weathered, mossy stone; with a ground colour,
// ground creeps up the lowest faces. Positions and normals stay.
void stone_weathering(FloraMesh& flat, glm::vec3 base, std::optional<glm::vec3> ground, std::uint32_t seed);

}  // namespace kestrune::visuals::flora
