/*
 * Keeps the ribbon trails from start to removal: effect code lays points through an id, and
 * age_trails expires them each frame. Ending a trail only clears its flag; the ageing pass removes
 * it later, so the ribbon can still fade.
 */
#include "visuals/vfx/mod/trail.hpp"

#include "visuals/vfx/mod/vfx.hpp"

#include <glm/geometric.hpp>

#include <cmath>

namespace kestrune::visuals::vfx {

std::uint32_t Vfx::start_trail(const TrailStyle& style, glm::vec3 position) {
  const std::uint32_t id = next_trail_id;
  next_trail_id = id + 1;  // wraps to 0 after the largest id
  Trail trail;
  trail.points.push_back(TrailPoint{position, 0.0f});
  trail.head_color = style.head_color;
  trail.tail_color = style.tail_color;
  trail.width = style.width;
  trail.lifetime = style.lifetime;
  trail.blended = style.blended;
  trail.alive = true;
  // After the ids wrap, a trail still held under the same id is replaced.
  trails.insert_or_assign(id, std::move(trail));
  return id;
}

void Vfx::extend_trail(std::uint32_t id, glm::vec3 position) {
  const auto found = trails.find(id);
  if (found == trails.end()) return;
  std::deque<TrailPoint>& points = found->second.points;
  if (!points.empty()) {
    const glm::vec3 step = position - points.back().position;
    // Squared form of a 0.05 distance. The dragged point keeps its age, and the next step is
    // measured from its new place.
    if (glm::dot(step, step) <= trail_merge_distance_sq) {
      points.back().position = position;
      return;
    }
  }
  points.push_back(TrailPoint{position, 0.0f});
}

void Vfx::end_trail(std::uint32_t id) {
  const auto found = trails.find(id);
  if (found != trails.end()) found->second.alive = false;
}

void age_trails(TrailMap& trails, float dt) {
  for (auto it = trails.begin(); it != trails.end();) {
    Trail& trail = it->second;
    for (TrailPoint& point : trail.points) point.age += dt;
    const std::size_t keep = trail.alive ? 1 : 0;
    // A lifetime that is not finite is already over: such a trail keeps only its head.
    const bool over = !std::isfinite(trail.lifetime);
    // New points join at the back with age 0, so the front is the oldest and the loop can stop at
    // the first point young enough.
    while (trail.points.size() > keep && (over || trail.points.front().age > trail.lifetime)) {
      trail.points.pop_front();
    }
    if (!trail.alive && trail.points.size() < 2) {
      // erase returns the next entry, since the erased iterator may not be advanced.
      it = trails.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace kestrune::visuals::vfx
