#pragma once
// Direction sampling of the burst shapes (used by emit_burst).
#include "visuals/vfx/mod/particle.hpp"

#include <glm/vec3.hpp>

#include <cstdint>

namespace kestrune::visuals::vfx {

// `v` of unit length, or +Y when its length has no finite, non-zero reciprocal.
glm::vec3 normalize_or_up(glm::vec3 v);

// The shortest-arc turn that carries +Z onto the unit vector `axis`, applied to `v`: none when
// they coincide, a half turn about +X when they are opposite.
glm::vec3 turn_z_onto(glm::vec3 axis, glm::vec3 v);

// One particle direction of `shape` around the unit `axis`, drawn from `rng`. Unknown shapes
// sample the sphere.
glm::vec3 shape_direction(EmitShape shape, float cone_angle, glm::vec3 axis, std::uint64_t& rng);

}  // namespace kestrune::visuals::vfx
