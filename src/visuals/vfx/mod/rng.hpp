#pragma once
// The effect generator: wyrand on a 64-bit state, apart from the simulation's, so effects never
// change a run.
#include <glm/vec3.hpp>

#include <cstdint>

namespace kestrune::visuals::vfx {

// One wyrand step: advances `state` and returns the 64-bit output.
std::uint64_t wyrand(std::uint64_t& state);
// Uniform in [0, 1).
float next_random(std::uint64_t& state);
// A uniform unit vector (rejection sampling in the unit ball).
glm::vec3 random_direction(std::uint64_t& state);

}  // namespace kestrune::visuals::vfx
