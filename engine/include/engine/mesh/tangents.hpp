#pragma once
// Tangent generation by the MikkTSpace method: per-corner tangents projected into each vertex's
// tangent plane, weighted by the corner angle and averaged over the corners that share a vertex
// and the sense of their texture mapping.
#include "engine/render/mesh.hpp"

#include <optional>
#include <string>

namespace engine::mesh {

// Fills `mesh.tangents` (xyz unit tangent, w = +1 or -1 bitangent sign). Needs positions,
// normals and uv0 of one length and a whole triangle list; otherwise leaves the mesh as it was
// and returns the reason.
std::optional<std::string> generate_tangents(render::Mesh& mesh);

}  // namespace engine::mesh
