#pragma once
// The accumulator every piece of scenery is grown in, with the hash and noise behind all of its
// randomness. Pure functions throughout: the same arguments give the same vertices in the same
// order, so a level looks the same on every run.
#include "engine/render/mesh.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace kestrune::visuals::flora {

// Multipliers that turn seeds and part indices into hash keys (all products wrap).
inline constexpr std::uint32_t P1 = 374761393u;
inline constexpr std::uint32_t P2 = 668265263u;
inline constexpr std::uint32_t P3 = 0x85EBCA77u;

struct FloraMesh {
  // One entry per vertex in the first three lists; `indices` is a triangle list.
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  // Linear RGB; may exceed 1.
  std::vector<glm::vec3> colors;
  std::vector<std::uint32_t> indices;

  std::uint32_t vertex_count() const { return static_cast<std::uint32_t>(positions.size()); }

  // Appends a vertex (normal normalised, +Y when it cannot be) and returns its index.
  std::uint32_t vertex(glm::vec3 position, glm::vec3 normal, glm::vec3 color);
  // Appends a, b, c wound so the face normal does not point against `hint` (a, c, b otherwise).
  void triangle_facing(std::uint32_t a, std::uint32_t b, std::uint32_t c, glm::vec3 hint);
  // Three vertices per triangle, in triangle order, with the face normal and the mean colour.
  FloraMesh flat_shaded() &&;
  // Appends `other`'s vertices and its indices offset by this mesh's vertex count.
  void append(FloraMesh&& other);
  // A triangle list with uv (0.5 x, 0.5 (y + z)) and opaque colours; no tangents.
  engine::render::Mesh build() &&;
};

// A 32-bit key to [0, 1] (the largest keys round to 1).
float flora_hash(std::uint32_t h);

// Smoothstep from e0 to e1; falls from 1 to 0 when e0 > e1.
float ss(float e0, float e1, float x);

// Octaves of hashed trilinear lattice noise in [0, 1]; `octaves` must be at least 1.
float fractal_noise3(glm::vec3 p, std::uint32_t octaves, std::uint32_t seed);

struct IcoSphere {
  // Unit vectors, so they double as outward directions.
  std::vector<glm::vec3> positions;
  // Counter-clockwise seen from outside.
  std::vector<std::uint32_t> indices;
};

// The unit icosphere of 1 (42 points) or 2 (92 points) subdivisions; built once and shared.
const IcoSphere& unit_icosphere(std::uint32_t subdivisions);

}  // namespace kestrune::visuals::flora
