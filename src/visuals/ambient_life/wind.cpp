/*
 * Computes sway as a pure function of ground position and time: each run rebuilds the rotation
 * from the stored rest pose, so errors never accumulate and skipped frames leave no drift.
 */
#include "visuals/ambient_life/wind.hpp"

#include "app/env.hpp"

#include <algorithm>
#include <cmath>

namespace kestrune::visuals::ambient_life {

glm::quat wind_rotation(const Wind& wind, float x, float z, float t) {
  // The phase lag grows along the wind direction (0.89, 0.45): 10 units downwind gives about 1.8
  // radians.
  const float o = 0.18f * (0.89f * x + 0.45f * z);
  // Ranges from 0.35 to 1, so a piece with strength never falls fully still between gusts.
  const float gust =
      std::clamp(0.5f + 0.3f * std::sin(0.45f * t - o) + 0.2f * std::sin(1.1f * t - 1.7f * o), 0.0f, 1.0f) * 0.65f +
      0.35f;
  const float lean = wind.strength * gust * (0.8f + 0.25f * std::sin(2.3f * t + wind.phase));
  const float flutter = 0.25f * wind.strength * gust * std::sin(5.1f * t + 1.7f * wind.phase);
  // The axes as written (length 0.997): a lean downwind, then a twist about the wind itself.
  const float sl = std::sin(lean / 2.0f);
  const float sf = std::sin(flutter / 2.0f);
  const glm::quat q1(std::cos(lean / 2.0f), 0.45f * sl, 0.0f, -0.89f * sl);
  const glm::quat q2(std::cos(flutter / 2.0f), 0.89f * sf, 0.0f, 0.45f * sf);
  // Rest applies first, so pieces lean the same way however they were turned when placed.
  return q1 * q2 * wind.rest;
}

engine::render::ShadowTransform rest_shadow(const engine::transform::Transform& rest) {
  return {rest.compute_matrix()};
}

void wind_sway(engine::ecs::Query<engine::transform::Transform&, const Wind&> pieces,
               engine::ecs::Res<engine::time::Time> time) {
  if (app::process_env("KR_BENCH_WIND") == "off") return;
  const float t = time->elapsed_secs();
  for (auto [transform, wind] : pieces) {
    const glm::vec3 at = transform.get().translation;
    transform->rotation = wind_rotation(wind, at.x, at.z, t);
  }
}

}  // namespace kestrune::visuals::ambient_life
