// The rigs of the glowing kinds: lens, orb, crystal and beacon. They wear the kind's accent
// colours and move by themselves (spin, bob, charge pulse) instead of carrying ammunition.
#include "visuals/tower_models/weapon_rig.hpp"

#include "visuals/animate/spin_bob.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace kestrune::visuals::tower_models {
namespace {

using animate::Bob;
using animate::Spin;
using engine::transform::Transform;

constexpr glm::vec3 x_axis{1.0f, 0.0f, 0.0f}, y_axis{0.0f, 1.0f, 0.0f}, z_axis{0.0f, 0.0f, 1.0f};
constexpr float pi = 3.14159265f;

}  // namespace

glm::vec3 build_lens_rig(const Spawner& root, const TowerParts& parts, std::string_view kind, Look look) {
  const TowerAccent& accent = tower_accent(parts, kind);
  auto& commands = root.commands;
  spawn_part(root, parts, "swivel", parts.gold_mat, {.scale = glm::vec3(0.8f)});
  spawn_part(root, parts, "lens_ring", parts.gold_mat, {.translation = {0.0f, 0.42f, 0.05f}, .rotation = turn(x_axis, pi / 2.0f)});
  spawn_part(root, parts, "lens", accent.glass_mat, {.translation = {0.0f, 0.42f, 0.05f}, .scale = {1.0f, 1.0f, 0.22f}, .casts_shadows = false});
  // Charge holds the same scale the core is spawned with; change the two together.
  commands.entity(spawn_part(root, parts, "orb_core", accent.charge_glow_mat,
                             {.translation = {0.0f, 0.42f, -0.15f}, .scale = glm::vec3(1.3f), .casts_shadows = false}))
      .insert(Charge{glm::vec3(1.3f), 0.0f});
  spawn_pipe_strut(root, parts, parts.gold_mat, {-0.2f, 0.0f, 0.0f}, {-0.42f, 0.42f, 0.05f}, 1.6f);
  spawn_pipe_strut(root, parts, parts.gold_mat, {0.2f, 0.0f, 0.0f}, {0.42f, 0.42f, 0.05f}, 1.6f);
  const engine::ecs::Entity pivot = spawn_pivot(root, Transform::from_xyz(0.0f, 0.42f, -0.15f));
  commands.entity(pivot).insert(Spin{z_axis, 0.9f});
  const int mirrors = look == Look::level1 ? 2 : 4;
  for (int k = 0; k < mirrors; ++k) {
    const float theta = 2.0f * pi * static_cast<float>(k) / static_cast<float>(mirrors);
    // The turn by theta points each mirror's local x outward: two mirrors sit at 0 and 180
    // degrees, four at quarter turns.
    spawn_part({commands, pivot}, parts, "mirror", parts.gold_mat,
               {.translation = {0.62f * std::cos(theta), 0.62f * std::sin(theta), 0.0f}, .rotation = turn(z_axis, theta)});
  }
  if (look == Look::first_branch) {
    for (int k = 0; k < 3; ++k) {
      const float theta = 2.0f * pi * static_cast<float>(k) / 3.0f;
      // The shards start at the top of the lens and go round in thirds: k = 0 gives x, y of (0,
      // 0.72) and k = 1 about (-0.26, 0.27).
      spawn_part(root, parts, "gem_shard", accent.glass_mat,
                 {.translation = {-0.3f * std::sin(theta), 0.42f + 0.3f * std::cos(theta), 0.27f}, .scale = glm::vec3(1.8f), .casts_shadows = false});
    }
  } else if (look == Look::second_branch) {
    for (int k = 0; k < 8; ++k) {
      const float theta = pi * static_cast<float>(k) / 4.0f;
      // Subtracting a quarter turn lines the prong's local y up with the outward direction; at k =
      // 0 it is turned by -90 degrees and points along +x.
      spawn_part(root, parts, "prong", parts.gold_mat,
                 {.translation = {0.62f * std::cos(theta), 0.42f + 0.62f * std::sin(theta), -0.05f},
                  .rotation = turn(z_axis, theta - pi / 2.0f), .scale = glm::vec3(0.6f)});
    }
  }
  return {0.0f, 0.42f, 0.17f};
}

// Nests the core and two counter-rotating shells under one scaled pivot, so a single Bob and
// Charge serve all three. The rings hang from the root instead: they do not follow the pivot and
// have to apply the orb's size themselves.
glm::vec3 build_orb_rig(const Spawner& root, const TowerParts& parts, std::string_view kind, std::uint32_t level,
                        Look look) {
  const TowerAccent& accent = tower_accent(parts, kind);
  auto& commands = root.commands;
  // Level 1 gives 1.02; level 3 gives 1.26, or 1.71 on the second branch.
  const float s = 0.9f + 0.12f * static_cast<float>(level) + (look == Look::second_branch ? 0.45f : 0.0f);
  const engine::ecs::Entity orb = spawn_pivot(root, Transform::from_scale(glm::vec3(s)));
  commands.entity(orb).insert(Bob{glm::vec3(0.0f), 0.1f, 1.0f, 0.0f}, Charge{glm::vec3(s), 0.0f});
  const Spawner inside{commands, orb};
  spawn_part(inside, parts, "orb_core", accent.charge_glow_mat, {.casts_shadows = false});
  commands.entity(spawn_part(inside, parts, "orb_shell", accent.swirl_glass_mat, {.rotation = turn(x_axis, 0.4f), .casts_shadows = false}))
      .insert(Spin{y_axis, 1.1f});
  commands.entity(spawn_part(inside, parts, "orb_shell", accent.swirl_glass_mat,
                             {.rotation = turn(z_axis, 0.9f), .scale = glm::vec3(0.82f), .casts_shadows = false}))
      .insert(Spin{y_axis, -1.7f});
  // The cap of 3 keeps k inside axes below; level 0 yields no ring.
  const std::uint32_t rings = look == Look::second_branch ? 1 : std::min<std::uint32_t>(level, 3);
  const glm::vec3 axes[3] = {x_axis, z_axis, {0.707107f, 0.0f, 0.707107f}};
  for (std::uint32_t k = 0; k < rings; ++k) {
    commands.entity(spawn_part(root, parts, "orb_ring", parts.gold_mat,
                               {.rotation = turn(y_axis, 1.1f * static_cast<float>(k)), .scale = {s, 0.6f * s, s}, .casts_shadows = false}))
        .insert(Spin{axes[k], 1.2f + 0.4f * static_cast<float>(k)});
  }
  return {0.0f, 0.0f, 0.2f};
}

// The core is a child of the crystal and inherits its scale, spin and bob. The shards circle on a
// separate pivot that turns the other way and keeps its own size and height. The returned point is
// fixed and does not follow the crystal.
glm::vec3 build_crystal_rig(const Spawner& root, const TowerParts& parts, std::string_view kind,
                            std::uint32_t level, Look look) {
  const TowerAccent& accent = tower_accent(parts, kind);
  auto& commands = root.commands;
  const float c = 0.8f + 0.15f * static_cast<float>(level) + (look == Look::second_branch ? 0.35f : 0.0f);
  // At level 3 the first branch has 3 + 1 + 4 = 8 shards on the wider circle and the second has 4.
  // Even level 0 gives 1, so the angle step below does not divide by zero.
  const std::uint32_t shards = level + 1 + (look == Look::first_branch ? 4 : 0);
  const float radius = look == Look::first_branch ? 0.75f : 0.5f;
  const engine::ecs::Entity crystal =
      spawn_part(root, parts, "gem_crystal", accent.glass_mat, {.scale = glm::vec3(c), .casts_shadows = false});
  commands.entity(crystal).insert(Spin{y_axis, 0.8f}, Bob{glm::vec3(0.0f), 0.08f, 1.3f, 0.0f}, Charge{glm::vec3(c), 0.0f});
  spawn_part({commands, crystal}, parts, "orb_core", accent.charge_glow_mat, {.scale = {0.75f, 1.9f, 0.75f}, .casts_shadows = false});
  const engine::ecs::Entity ring = spawn_pivot(root, Transform{});
  commands.entity(ring).insert(Spin{y_axis, -1.6f});
  for (std::uint32_t k = 0; k < shards; ++k) {
    const float theta = 2.0f * pi * static_cast<float>(k) / static_cast<float>(shards);
    // Each shard also spins about its own tilted axis, (0.3, 1, 0) brought to unit length, on top
    // of the ring's turn.
    commands.entity(spawn_part({commands, ring}, parts, "gem_shard", accent.glass_mat,
                               {.translation = {radius * std::cos(theta), 0.05f, radius * std::sin(theta)},
                                .scale = glm::vec3(1.4f), .casts_shadows = false}))
        .insert(Spin{{0.287348f, 0.957826f, 0.0f}, 2.0f});
  }
  return {0.0f, 0.0f, 0.25f};
}

// Sets a bobbing crystal above a slowly turning circle of runestones. The crystal's placement, its
// Bob and the returned point share one centre, so the three stay in step when it is moved.
glm::vec3 build_beacon_rig(const Spawner& root, const TowerParts& parts, std::string_view kind, Look look) {
  const TowerAccent& accent = tower_accent(parts, kind);
  auto& commands = root.commands;
  const glm::vec3 centre{0.0f, 0.32f, 0.0f};
  const engine::ecs::Entity crystal = spawn_part(root, parts, "gem_crystal", accent.glass_mat,
                                                 {.translation = centre, .scale = glm::vec3(0.75f), .casts_shadows = false});
  commands.entity(crystal).insert(Spin{y_axis, 0.7f}, Bob{centre, 0.06f, 0.9f, 0.0f}, Charge{glm::vec3(0.75f), 0.0f});
  spawn_part({commands, crystal}, parts, "orb_core", accent.charge_glow_mat, {.scale = {0.75f, 1.9f, 0.75f}, .casts_shadows = false});
  const engine::ecs::Entity ring = spawn_pivot(root, Transform::from_xyz(0.0f, -0.55f, 0.0f));
  commands.entity(ring).insert(Spin{y_axis, 0.6f});
  // Level 1 has 3 stones, level 2 and the second branch have 4, and the first branch has 6.
  const int stones = 3 + (look != Look::level1 ? 1 : 0) + (look == Look::first_branch ? 2 : 0);
  for (int k = 0; k < stones; ++k) {
    const float theta = 2.0f * pi * static_cast<float>(k) / static_cast<float>(stones);
    // The height follows two waves per turn: with three stones, k = 1 at 120 degrees lies about
    // 0.07 low and k = 2 about 0.07 high. The turn by -theta points each stone's local x outward.
    spawn_part({commands, ring}, parts, "runestone", accent.rune_stone_mat,
               {.translation = {0.52f * std::cos(theta), 0.08f * std::sin(2.0f * theta), 0.52f * std::sin(theta)},
                .rotation = turn(y_axis, -theta)});
  }
  if (look == Look::second_branch) {
    commands.entity(spawn_part(root, parts, "orb_shell", accent.swirl_glass_mat,
                               {.translation = {0.0f, 0.74f, 0.0f}, .scale = glm::vec3(0.8f), .casts_shadows = false}))
        .insert(Spin{y_axis, 1.4f});
  }
  // True for the two looks from level 3 on, so both branches get the gold ring.
  if (look == Look::first_branch || look == Look::second_branch) {
    spawn_part(root, parts, "trim_ring", parts.gold_mat, {.translation = {0.0f, -0.08f, 0.0f}, .scale = glm::vec3(0.4f)});
  }
  return centre;
}

}  // namespace kestrune::visuals::tower_models
