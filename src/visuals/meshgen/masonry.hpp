#pragma once
// Masonry: a plain core dressed in courses of individually bevelled stones whose size,
// placement, brightness and tint vary per stone through an integer hash of a caller's seed.
#include "visuals/meshgen/mesh_builder.hpp"

#include "engine/render/color.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>

namespace kestrune::visuals::meshgen {

// The random value in 0..1 of stone key `key` in the stream of `salt` (32-bit wrapping hash).
float stone_hash(std::uint32_t key, std::uint32_t salt);

// The salts of each random quantity for a seed.
struct MasonrySalts {
  std::uint32_t angle, brightness, tint, green, depth, length, height;
};
MasonrySalts masonry_salts(std::uint32_t seed);

// The key of stone number `g` (counted over a whole call, skipped stones included).
constexpr std::uint32_t stone_key(std::uint32_t g) { return (g + 1u) * 0x9E3779B9u; }

// The linear colour of one stone of course `course` of `courses`.
glm::vec4 stone_color(engine::render::Color base, std::uint32_t key, const MasonrySalts& salts,
                      std::uint32_t course, std::uint32_t courses);

// The base colour darkened by 0.05 of luminance, the colour of the core behind the stones.
glm::vec4 core_color(engine::render::Color base);

// The most courses, and stones in one row (a course of a drum, a side of a block course), a call
// builds: larger counts are built at this bound, so a wild argument costs at most 256 x 256 x 4
// stones of 96 vertices instead of unbounded memory and time.
inline constexpr std::uint32_t max_masonry_count = 256;

// A block of full extents `size` centred at `centre`: a core and `courses` courses of stones
// about `stone_length` long on each side in running bond. Leaves the builder's colour at the
// core colour.
void masonry_block(MeshBuilder& builder, glm::vec3 size, glm::vec3 centre, std::uint32_t courses,
                   float stone_length, engine::render::Color color, std::uint32_t seed);

// A round body about the vertical axis from height `base` up by `height`: a core and `courses`
// courses of `stones` stones about `depth` thick centred on `radius`. Leaves the builder's colour
// at the core colour.
void masonry_drum(MeshBuilder& builder, float radius, float base, float height, std::uint32_t courses,
                  std::uint32_t stones, float depth, engine::render::Color color, std::uint32_t seed);

}  // namespace kestrune::visuals::meshgen
