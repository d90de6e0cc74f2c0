#pragma once
// One wind for all light scenery: gusts travel downwind across the battlefield, so neighbours sway
// nearly together and pieces further downwind follow a moment later.
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/components.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"

#include <glm/gtc/quaternion.hpp>

namespace kestrune::visuals::ambient_life {

struct Wind {
  // The piece's rotation without wind; the sway is composed on top of it.
  glm::quat rest{1.0f, 0.0f, 0.0f, 0.0f};
  // Radians of lean at full gust; 0 keeps the piece still.
  float strength = 0.0f;
  // Radians; keeps neighbours out of lockstep.
  float phase = 0.0f;
};

// The swayed rotation of a piece at ground point (x, z) at `t` seconds.
glm::quat wind_rotation(const Wind& wind, float x, float z, float t);

// Where a swaying piece placed at `rest` (a root) casts its shadow from: at rest, so the wind
// moves only what is drawn and the cached shadow maps stay valid.
engine::render::ShadowTransform rest_shadow(const engine::transform::Transform& rest);

// Per-frame update: rewrites the rotation of every piece with Wind from the frame clock. Does
// nothing while KR_BENCH_WIND is "off" (read on every run).
void wind_sway(engine::ecs::Query<engine::transform::Transform&, const Wind&> pieces,
               engine::ecs::Res<engine::time::Time> time);

}  // namespace kestrune::visuals::ambient_life
