#pragma once
// Ribbon trails that follow a moving thing and fade out behind it.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <deque>
#include <map>

namespace kestrune::visuals::vfx {

struct TrailStyle {
  // Linear RGBA at the newest and the oldest end.
  glm::vec4 head_color{1.0f};
  glm::vec4 tail_color{1.0f};
  // Ribbon width at the head, world units.
  float width = 0.1f;
  // Seconds a point lives.
  float lifetime = 0.3f;
  // True: drawn with the blended mesh; false: the additive one.
  bool blended = false;
};

struct TrailPoint {
  glm::vec3 position{0.0f};
  // Seconds since the point was laid.
  float age = 0.0f;
};

struct Trail {
  // Oldest first.
  std::deque<TrailPoint> points;
  glm::vec4 head_color{1.0f};
  glm::vec4 tail_color{1.0f};
  float width = 0.1f;
  float lifetime = 0.3f;
  bool blended = false;
  // True from start_trail until end_trail.
  bool alive = true;
};

using TrailMap = std::map<std::uint32_t, Trail>;

// A head that moves this little (squared distance) drags its newest point instead of laying one.
inline constexpr float trail_merge_distance_sq = 0.0025f;

// Ages every point by `dt` and drops the points older than their trail's lifetime; a live trail
// keeps its newest point, an ended one is removed once fewer than two points are left.
void age_trails(TrailMap& trails, float dt);

}  // namespace kestrune::visuals::vfx
