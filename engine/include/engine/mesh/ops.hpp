#pragma once
// Operations on render meshes: merging, unsharing, normals and transforms.
#include "engine/render/mesh.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace engine::mesh {

// Appends `other` with its indices offset. Both must carry the same attributes and both be
// indexed or both not; otherwise `into` is left unchanged and the reason returned.
std::optional<std::string> merge(render::Mesh& into, const render::Mesh& other);

// Gives every triangle corner a vertex of its own (indices become 0, 1, 2, ...).
void duplicate_vertices(render::Mesh& mesh);

// Replaces every vertex attribute the mesh has by its entries at `order`, in that order (an entry
// may repeat or be left out). The indices stay as they are: renumbering them is the caller's.
void gather_vertices(render::Mesh& mesh, std::span<const std::uint32_t> order);

// One face normal per triangle on its three vertices; needs unshared vertices (see
// `duplicate_vertices`). A degenerate face gets (0, 1, 0).
std::optional<std::string> compute_flat_normals(render::Mesh& mesh);

// Per-vertex normals from the area-weighted normals of the faces around each vertex.
void compute_smooth_normals(render::Mesh& mesh);

// Per-vertex normals from the unit normals of the faces around each vertex, each weighted by the
// face's angle at that vertex, so the way a surface is cut into triangles does not tilt them.
// Degenerate faces add nothing; a vertex without any face gets the zero vector.
void compute_angle_weighted_normals(render::Mesh& mesh);

// Positions scaled, rotated, then moved; normals and tangents follow (normals by the inverse
// scale), renormalised.
void transform_mesh(render::Mesh& mesh, glm::vec3 translation, glm::quat rotation, glm::vec3 scale);

}  // namespace engine::mesh
