#pragma once
// The swept tube of every trunk, branch, cactus stem and column shaft.
#include "visuals/flora/flora_mesh.hpp"

#include <functional>
#include <span>

namespace kestrune::visuals::flora {

// The colour of a ring vertex: `along` is the point's fraction i / n of the tube, `groove` 0 on a
// rib and 1 in a groove (always 0 without ribs).
using TubeColor = std::function<glm::vec3(float along, float groove)>;

// Sweeps rings of `segments` + 1 vertices along the points, carrying the ring frame by the
// shortest turn between tangents. The base stays open; the end is closed by a cone when the last
// radius exceeds 0.001. Fewer than two points add nothing; `radii` holds one radius per point.
void tube_mesh(FloraMesh& mesh, std::span<const glm::vec3> points, std::span<const float> radii,
               std::uint32_t segments, std::uint32_t ribs, float rib_depth, const TubeColor& color);

// The cactus stem: rib depth 0.14, shaded darker in the grooves and lighter towards the tip.
void tube_mesh(FloraMesh& mesh, std::span<const glm::vec3> points, std::span<const float> radii,
               std::uint32_t segments, std::uint32_t ribs, glm::vec3 color);

}  // namespace kestrune::visuals::flora
