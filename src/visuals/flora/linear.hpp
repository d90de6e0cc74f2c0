#pragma once
// Scenery builders take engine colours and shade in linear RGB.
#include "engine/render/color.hpp"

#include <glm/vec3.hpp>

namespace kestrune::visuals::flora {

inline glm::vec3 linear_rgb(const engine::render::Color& c) { return {c.r, c.g, c.b}; }

}  // namespace kestrune::visuals::flora
