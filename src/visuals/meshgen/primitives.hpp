#pragma once
// Shape primitives of the part library: bevelled boxes, struts between points, tapering strut
// chains and lathed profiles. Each appends to a builder in its current colour.
#include "visuals/meshgen/mesh_builder.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <span>

namespace kestrune::visuals::meshgen {

// A box centred on the origin with full extents `size` and edges and corners chamfered by
// `bevel` (at most 0.9 of the smallest half extent). Always 96 vertices and 132 indices.
void bevel_box(MeshBuilder& builder, glm::vec3 size, float bevel);

// A bevelled bar from `from` to `to` with a width x depth cross-section; nothing for points
// closer than 0.0001.
void strut(MeshBuilder& builder, glm::vec3 from, glm::vec3 to, float width, float depth, float bevel);

// One strut per consecutive pair of `points`, overlapping by 0.01 and tapering from the full
// cross-section towards `end_factor` of it (taken at the start of each bar).
void strut_chain(MeshBuilder& builder, std::span<const glm::vec3> points, float width, float depth,
                 float end_factor);

// The surface of (radius, height) `profile` points turned about the vertical axis in `segments`
// divisions, smooth around and creased between profile segments, with optional flat caps at the
// last point (facing up) and the first point (facing down). A cap of an empty profile or zero
// segments is a programming error. More than `max_lathe_segments` divisions are built at that
// bound, so memory, time and the 32-bit indices stay finite.
inline constexpr std::uint32_t max_lathe_segments = 65536;
void lathe(MeshBuilder& builder, std::span<const glm::vec2> profile, std::uint32_t segments, bool cap_last,
           bool cap_first);

}  // namespace kestrune::visuals::meshgen
