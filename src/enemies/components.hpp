#pragma once
// The components of an enemy's view: what it shows, where it stands and how it dies.
#include "engine/ecs/entity.hpp"

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune::enemies {

// On a living enemy's view; removed when the enemy dies.
struct Enemy {
  std::optional<float> anim_speed;       // reference speed of the move clip
  std::optional<float> rage_anim_speed;  // reference speed of the rage clip
  std::size_t enemy_type = 0;
  std::uint32_t sim_id = 0;
  float y_offset = 0.0f;    // model above the ground line, without the constant lift
  float bar_height = 1.1f;  // health bars above the model's origin
  float model_scale = 1.0f;
  float bar_width = 0.9f;
  float squash = 0.0f;
  float squash_velocity = 0.0f;
  float slow_fx_timer = 0.0f;
  float lane = 0.0f;  // in [-1, 1)
  glm::vec3 lane_offset{0.0f};
  bool is_flying = false;
  // Its bar and fill quads, so a kill despawns them without a search; placeholders when the view
  // was made without them.
  engine::ecs::Entity bar, fill;
};

// On every view, through dying: the type's id (its animation set) and the entity of its player.
struct EnemyVisual {
  std::string id;
  std::optional<engine::ecs::Entity> player;
};

// On every view, through dying: the type whose look the model wears.
struct EnemyLook {
  std::size_t enemy_type = 0;
};

struct EnemyAuraFx {
  float accumulator = 0.0f;
  float height = 0.0f;
  std::uint8_t kind = 0;
};

// On a killed enemy's view until its dying sequence ends.
struct DyingEnemy {
  std::optional<float> clip;  // the wait of the clip phase once known
  float timer = 0.0f;
  glm::vec3 velocity{0.0f};
  float spin = 0.0f;
  float size = 1.0f;
  glm::vec3 start_scale{1.0f};
  std::uint8_t phase = 0;  // 0 just died, 1 falling, 2 clip playing, 3 shrinking
};

// The kind of an aura key, or 255 for a key no aura has.
std::uint8_t aura_kind(std::string_view key);

// The view's sideways lane factor in [-1, 1), a hash of the enemy id.
float enemy_lane(std::uint32_t id);

// The width factor of an enemy's bars from its maximum health, 0.8 to 1.8.
float bar_width(float max_health);

}  // namespace kestrune::enemies
