#pragma once
// The orbit rig of the game's single 3-D camera; the entity carrying it also carries the
// camera's transform.
#include <glm/vec3.hpp>

namespace kestrune::input {

struct MainCamera {
  glm::vec3 focus{0.0f};   // ground point the camera looks at
  float yaw = 0.0f;        // radians around +Y through `focus`; 0 puts the camera on the +z side
  float pitch = 0.9f;      // radians above the horizontal, seen from `focus`
  float distance = 28.0f;  // from `focus` to the camera
  friend bool operator==(const MainCamera&, const MainCamera&) = default;
};

}  // namespace kestrune::input
