#pragma once
// The plain records that effect code appends to Vfx: one-frame beams, and the light and debris
// requests that become entities.
#include "engine/render/color.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>

namespace kestrune::visuals::vfx {

// A straight beam drawn for one frame.
struct VfxBeam {
  // Linear RGBA; above 1 gives over-bright beams.
  glm::vec4 color{1.0f};
  glm::vec3 start{0.0f};
  glm::vec3 end{0.0f};
  // World units.
  float width = 0.1f;
};

// A short flash light; the colour is taken unchanged.
struct VfxLight {
  engine::render::Color color;
  glm::vec3 position{0.0f};
  // Starting intensity.
  float intensity = 0.0f;
  float range = 0.0f;
  // Seconds.
  float lifetime = 0.0f;
};

// Solid pieces that fly off, bounce and shrink away.
struct DebrisRequest {
  glm::vec3 position{0.0f};
  std::uint32_t count = 0;
  // Base launch speed, units per second.
  float speed = 0.0f;
  // Base scale of a piece's mesh.
  float size = 1.0f;
  // Height of the ground the pieces land on.
  float floor = 0.0f;
  // 0 stone chunk, 1 ice shard, 2 wood splinter.
  std::uint8_t kind = 0;
};

}  // namespace kestrune::visuals::vfx
