#include "engine/render/light.hpp"

#include <algorithm>
#include <cmath>

namespace engine::render {

CascadeShadowConfig build_cascades(std::uint32_t count, float minimum_distance, float maximum_distance,
                                   float first_far_bound, float overlap) {
  CascadeShadowConfig config;
  config.minimum_distance = minimum_distance;
  config.overlap = std::clamp(overlap, 0.0f, 1.0f);
  config.bounds.clear();
  count = std::max<std::uint32_t>(count, 1);
  if (count == 1) {
    config.bounds.push_back(maximum_distance);
    return config;
  }
  // Geometric growth from the first bound to the maximum, so each cascade covers a similar
  // share of the screen.
  const float first = std::clamp(first_far_bound, minimum_distance, maximum_distance);
  const float ratio = std::pow(maximum_distance / first, 1.0f / static_cast<float>(count - 1));
  for (std::uint32_t i = 0; i < count; ++i)
    config.bounds.push_back(first * std::pow(ratio, static_cast<float>(i)));
  config.bounds.back() = maximum_distance;
  return config;
}

}  // namespace engine::render
