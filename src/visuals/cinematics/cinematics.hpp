#pragma once
// What the main-menu staging and the level intro remember between frames: whether a new world
// stands that they have not acted on yet, and the state of a running intro flight.
#include "engine/ecs/entity.hpp"

#include <glm/vec3.hpp>

#include <cstddef>
#include <optional>
#include <vector>

namespace kestrune::visuals::cinematics {

struct Cinematics {
  // The level whose intro was started last; emptied whenever the menu shows a finished world.
  std::optional<std::size_t> intro_level;
  // The running intro's smoothed flight path; none when no intro runs.
  std::optional<std::vector<glm::vec3>> flight;
  engine::ecs::Entity title = engine::ecs::Entity::placeholder();
  glm::vec3 end_focus{0.0f};
  float end_distance = 0.0f;
  float end_pitch = 0.0f;
  float end_yaw = 0.0f;
  // Real seconds since the intro started.
  float elapsed = 0.0f;
  // The flight's current smoothed heading.
  float yaw = 0.0f;
  // A new world was built and the menu staging has not run on it yet.
  bool stage_pending = false;
  // A new world was built and the intro decision has not been taken yet.
  bool intro_pending = false;
  // The key or click that ended the flight this frame; hotkeys and world clicks ignore that frame.
  bool input_taken = false;

  // True while the intro runs or is about to be decided; the tutorial waits for it.
  bool intro_busy() const { return flight.has_value() || intro_pending; }
};

}  // namespace kestrune::visuals::cinematics
