#pragma once
// The weapon rig on a turret top and its moving pieces, and the builders of every kind's rig.
#include "visuals/tower_models/tower_parts.hpp"

#include "engine/ecs/commands.hpp"
#include "engine/transform/transform.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrune::visuals::tower_models {

inline constexpr float never_fired = std::numeric_limits<float>::max();

// On the turret top: where shots leave and when each slot last fired.
struct WeaponRig {
  std::vector<glm::vec3> muzzles;  // in the turret top's space
  std::vector<float> since_fired;  // seconds per slot; never_fired until the first shot
  std::size_t next_muzzle = 0;
  float reload_time = 1.0f;
  std::uint8_t variant = 0;
};

// A rig whose slots have never fired: one slot per muzzle, at least one.
WeaponRig make_weapon_rig(std::vector<glm::vec3> muzzles, std::uint8_t variant);

// Ammunition that shows while its slot is loaded.
struct Ammo {
  std::size_t muzzle = 0;
  glm::vec3 rest{0.0f};  // its translation at rest in its parent's space
};

// A glowing piece whose size pulses with the reload.
struct Charge {
  glm::vec3 base_scale{1.0f};
  float spark_timer = 0.0f;
};

// The catapult's arm pivot.
struct ThrowArm {
  float progress = never_fired;  // seconds since the throw began; huge at rest
  float cycle = 1.0f;            // seconds between throws
};

// The stone in the catapult's bucket.
struct ArmBall {};

// Where rig pieces are spawned: the entity they hang below and the calling system's queue.
struct Spawner {
  engine::ecs::Commands& commands;
  engine::ecs::Entity parent;
};

// How a part entity is placed and drawn.
struct PartPlacement {
  glm::vec3 translation{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
  bool casts_shadows = true;
};

// Queues one mesh with its material under the spawner's parent; returns its entity.
engine::ecs::Entity spawn_mesh_part(const Spawner& at, const MeshHandle& mesh, const MaterialHandle& material,
                                    const PartPlacement& placement = {});
// Queues one part (mesh by name, material) under the spawner's parent; returns its entity.
engine::ecs::Entity spawn_part(const Spawner& at, const TowerParts& parts, std::string_view mesh,
                               const MaterialHandle& material, const PartPlacement& placement = {});
// Queues an empty pivot (transform, inherited visibility) under the spawner's parent.
engine::ecs::Entity spawn_pivot(const Spawner& at, const engine::transform::Transform& transform);

// A rotation about a unit axis by `angle` radians.
inline glm::quat turn(glm::vec3 axis, float angle) { return glm::angleAxis(angle, axis); }

// The rig of kind `kind` at model level `level` (1 to 5) with the chosen branch, spawned under
// the turret top; returns its muzzle points (never empty). Unknown kinds get the ballista.
std::vector<glm::vec3> build_weapon_rig(const Spawner& root, const TowerParts& parts, std::string_view kind,
                                        std::uint32_t level, std::optional<std::size_t> branch);

// One crossbow unit at sideways offset `x`; its bolt belongs to slot `muzzle`.
void build_crossbow_rig(const Spawner& parent, const TowerParts& parts, float x, std::uint32_t muzzle);

// One "pipe" stretched from `a` to `b`, `width` its thickness factor.
void spawn_pipe_strut(const Spawner& parent, const TowerParts& parts, const MaterialHandle& material, glm::vec3 a,
                      glm::vec3 b, float width);

// The looks of a rig by model level and branch.
enum class Look { level1, level2, first_branch, second_branch };
Look rig_look(std::uint32_t level, std::optional<std::size_t> branch);

// The glowing kinds' rigs; each returns its one muzzle.
glm::vec3 build_lens_rig(const Spawner& root, const TowerParts& parts, std::string_view kind, Look look);
glm::vec3 build_orb_rig(const Spawner& root, const TowerParts& parts, std::string_view kind, std::uint32_t level,
                        Look look);
glm::vec3 build_crystal_rig(const Spawner& root, const TowerParts& parts, std::string_view kind,
                            std::uint32_t level, Look look);
glm::vec3 build_beacon_rig(const Spawner& root, const TowerParts& parts, std::string_view kind, Look look);

}  // namespace kestrune::visuals::tower_models
