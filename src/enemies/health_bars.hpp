#pragma once
// The two quads that float over a living enemy: a dark back and the coloured fill, each naming
// the view it belongs to.
#include "engine/ecs/entity.hpp"

namespace kestrune::enemies {

struct FloatingHealthBar {
  engine::ecs::Entity view;
};

struct FloatingHealthBarFill {
  engine::ecs::Entity view;
};

// The fill material of a health share: 0 above 0.6, 1 above 0.3, else 2.
inline std::size_t fill_index(float share) { return share > 0.6f ? 0 : share > 0.3f ? 1 : 2; }

// The share shown: health over maximum, within 0 and 1; 0 when that is not a number.
float health_share(float health, float max_health);

}  // namespace kestrune::enemies
