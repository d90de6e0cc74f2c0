#pragma once
// Primitive shapes as render meshes with positions, unit normals, uv0 and 32-bit indices, all
// centred on the origin, wound counter-clockwise seen from outside.
#include "engine/render/mesh.hpp"

#include <cstdint>
#include <optional>

namespace engine::mesh {

// An icosahedron whose edges are split into subdivisions + 1 parts, every vertex on the sphere:
// 10 (s + 1)^2 + 2 vertices and 20 (s + 1)^2 triangles. None when that exceeds 2^24 vertices.
std::optional<render::Mesh> icosphere(float radius, std::uint32_t subdivisions);

// Latitude-longitude sphere with its poles on the z axis: `sectors` around, `stacks` from pole
// to pole (4 x 2 is an octahedron with its vertices at +-radius on every axis).
render::Mesh uv_sphere(float radius, std::uint32_t sectors, std::uint32_t stacks);

// Axis +y, base disc at -height / 2, tip at +height / 2, `resolution` sides.
render::Mesh cone(float radius, float height, std::uint32_t resolution);

// Axis +y from -height / 2 to +height / 2, `resolution` sides, `segments` bands along the axis,
// both ends capped when `caps` is set.
render::Mesh cylinder(float radius, float height, std::uint32_t resolution, std::uint32_t segments = 1,
                      bool caps = true);

// Axis-aligned box from -half_extents to +half_extents, one flat quad per face.
render::Mesh box(glm::vec3 half_extents);

// A ring around the y axis: tube radius `minor_radius`, ring radius `major_radius`.
render::Mesh torus(float minor_radius, float major_radius, std::uint32_t minor_segments,
                   std::uint32_t major_segments);

// Axis +y, total height 2 (half_length + radius): two hemispheres of latitudes / 2 bands each
// joined by a straight part split by `rings` extra rings, `longitudes` around.
render::Mesh capsule(float radius, float half_length, std::uint32_t rings, std::uint32_t longitudes,
                     std::uint32_t latitudes);

// A flat rectangle facing +y with half extents (x, z), uv 0..1, with tangents.
render::Mesh plane(float half_x, float half_z);

// A disc in the xy plane facing +z, `resolution` segments.
render::Mesh circle(float radius, std::uint32_t resolution);

}  // namespace engine::mesh
