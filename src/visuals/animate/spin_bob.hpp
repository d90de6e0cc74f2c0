#pragma once
// Floating and turning decorations without per-object code: `Spin` turns an entity about an
// axis of its own frame, `Bob` sets its height on a sine about a resting translation. Both follow
// the frame clock, so they follow the game speed and stop while it is paused.
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"

#include <glm/vec3.hpp>

namespace kestrune::visuals::animate {

struct Spin {
  // In the object's own frame, expected of unit length (used as stored).
  glm::vec3 axis{0.0f, 1.0f, 0.0f};
  // Radians per second.
  float speed = 0.0f;
};

struct Bob {
  // The resting translation; x and z are always taken from it.
  glm::vec3 base{0.0f};
  // World units.
  float amplitude = 0.0f;
  // Cycles per second.
  float frequency = 0.0f;
  // Radians.
  float phase = 0.0f;
};

// Per-frame update: spins and bobs every entity with a transform and a Spin or a Bob (or both),
// marking its transform changed.
void spin_and_bob(engine::ecs::Query<engine::ecs::Entity, const Spin&> spinning,
                  engine::ecs::Query<engine::ecs::Entity, const Bob&> bobbing,
                  engine::ecs::Query<engine::transform::Transform&> transforms,
                  engine::ecs::Res<engine::time::Time> time);

}  // namespace kestrune::visuals::animate
