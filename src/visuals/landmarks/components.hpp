#pragma once
// What makes the keep and the gate live: the state of their effects, and the lights that
// flicker and the banners that sway.
#include <vector>

#include <glm/vec3.hpp>

namespace kestrune::visuals::landmarks {

// On the gate.
struct GateFx {
  glm::vec3 position{0.0f};  // the portal's centre, in the world
  glm::vec3 facing{0.0f, 0.0f, 1.0f};  // toward the field
  float flash = 0.0f;  // seconds of spawn flash left
};

// On the keep; every point is in the world.
struct KeepFx {
  std::vector<glm::vec3> fire_points;    // the braziers' flames
  std::vector<glm::vec3> damage_points;  // where smoke and fire rise at low lives
  glm::vec3 center{0.0f};
  float hit = 0.0f;  // seconds of hit flash left
};

// On a point light.
struct Flicker {
  float base = 0.0f;  // intensity
  float phase = 0.0f;
};

// On a banner.
struct Sway {
  float phase = 0.0f;
};

}  // namespace kestrune::visuals::landmarks
