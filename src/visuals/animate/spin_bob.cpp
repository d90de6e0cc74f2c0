/*
 * Turns spinning entities by a small step on top of last frame's rotation, but places bobbing ones
 * outright from the elapsed time, so only the spin accumulates.
 */
#include "visuals/animate/spin_bob.hpp"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace kestrune::visuals::animate {

void spin_and_bob(engine::ecs::Query<engine::ecs::Entity, const Spin&> spinning,
                  engine::ecs::Query<engine::ecs::Entity, const Bob&> bobbing,
                  engine::ecs::Query<engine::transform::Transform&> transforms,
                  engine::ecs::Res<engine::time::Time> time) {
  const float dt = time->delta_secs();
  const float t = time->elapsed_secs();
  for (auto [entity, spin] : spinning) {
    auto transform = transforms.get(entity);
    if (!transform) continue;
    // A quaternion holds half the turn: speed 2 over 0.1 s turns 0.2 radians, so half is 0.1.
    const float half = spin.speed * dt / 2.0f;
    const float s = std::sin(half);
    // A turn about the object's own axis: applied on the right.
    transform->rotation =
        transform->rotation * glm::quat(std::cos(half), spin.axis.x * s, spin.axis.y * s, spin.axis.z * s);
  }
  // The whole translation is overwritten, so moving a bobbing entity means changing its base; an
  // offset added to the transform is lost here.
  for (auto [entity, bob] : bobbing) {
    auto transform = transforms.get(entity);
    if (!transform) continue;
    transform->translation =
        bob.base +
        glm::vec3(0.0f, bob.amplitude * std::sin(6.2831855f * bob.frequency * t + bob.phase), 0.0f);
  }
}

}  // namespace kestrune::visuals::animate
