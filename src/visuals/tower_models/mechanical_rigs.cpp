// The rig parts shared by every kind, the dispatch by kind and the four mechanical rigs:
// ballista (the default), crossbow, catapult and mortar.
#include "visuals/tower_models/weapon_rig.hpp"

#include "visuals/tower_models/tower_variant.hpp"

#include "engine/render/components.hpp"

#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

#include <cmath>
#include <utility>

namespace kestrune::visuals::tower_models {
namespace {

using engine::transform::Transform;

constexpr glm::vec3 x_axis{1.0f, 0.0f, 0.0f}, y_axis{0.0f, 1.0f, 0.0f}, z_axis{0.0f, 0.0f, 1.0f};
constexpr float half_pi = 1.5707964f;

// Maps a point from a pivot's space to its parent's, in the order scale, rotate, move, so that
// muzzles can be given in root space while the parts stay children of the pivot.
glm::vec3 apply(const Transform& t, glm::vec3 p) { return t.translation + t.rotation * (t.scale * p); }

// Each unit hangs from its own pivot, pitched up by 0.35 rad and scaled. The muzzles are returned
// in root space, but a spear's rest position is local to its unit, because the spear is the
// pivot's child.
std::vector<glm::vec3> ballista_rig(const Spawner& root, const TowerParts& parts, std::uint32_t level, Look look) {
  spawn_part(root, parts, "swivel", parts.iron_mat, {.scale = {0.8f, 1.5f, 0.8f}});
  const std::vector<float> units = look == Look::first_branch ? std::vector<float>{-0.22f, 0.22f} : std::vector<float>{0.0f};
  const float s = look == Look::second_branch ? 1.3f : 1.0f;
  std::vector<glm::vec3> muzzles;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const Transform pivot{{units[i], 0.18f, 0.0f}, turn(x_axis, -0.35f), glm::vec3(s)};
    // For the single unit at scale 1, (0, 0.09, 0.8) ends up near (0, 0.54, 0.72). The push order
    // matters, as the spear below stores i as its muzzle index.
    muzzles.push_back(apply(pivot, {0.0f, 0.09f, 0.8f}));
    const Spawner unit{root.commands, spawn_pivot(root, pivot)};
    spawn_part(unit, parts, "bal_wood", parts.wood_mat);
    spawn_part(unit, parts, "bal_iron", parts.iron_mat);
    spawn_part(unit, parts, "bal_string", parts.cord_mat);
    const glm::vec3 rest{0.0f, 0.09f, 0.2f};
    root.commands.entity(spawn_part(unit, parts, "proj_spear", parts.plain_mat, {.translation = rest})).insert(Ammo{i, rest});
  }
  if (level >= 2) {
    for (float x : {-0.3f, 0.3f}) spawn_part(root, parts, "quiver", parts.wood_mat, {.translation = {x, 0.2f, -0.3f}});
  }
  if (level >= 3) spawn_part(root, parts, "trim_ring", parts.gold_mat, {.translation = {0.0f, -0.02f, 0.0f}, .scale = glm::vec3(0.45f)});
  return muzzles;
}

// The index given to build_crossbow_rig is the place of that bow's muzzle in the returned list, so
// bows and points must keep the same order: on the second branch 0, 1 and 2 stand for x = -0.24,
// 0.24 and 0.
std::vector<glm::vec3> crossbow_rig(const Spawner& root, const TowerParts& parts, Look look) {
  spawn_part(root, parts, "swivel", parts.iron_mat);
  switch (look) {
    case Look::level1:
      build_crossbow_rig(root, parts, 0.0f, 0);
      return {{0.0f, 0.21f, 0.52f}};
    case Look::level2:
      build_crossbow_rig(root, parts, -0.16f, 0);
      build_crossbow_rig(root, parts, 0.16f, 1);
      return {{-0.16f, 0.21f, 0.52f}, {0.16f, 0.21f, 0.52f}};
    case Look::first_branch: {
      // The bow's parts and bolt inherit this scale, but the muzzle has to be mapped explicitly:
      // (0, 0.21, 0.52) becomes (0, 0.252, 0.884). The scope hangs from the root and is not
      // stretched.
      const Transform pivot{{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, {1.2f, 1.2f, 1.7f}};
      build_crossbow_rig({root.commands, spawn_pivot(root, pivot)}, parts, 0.0f, 0);
      spawn_part(root, parts, "scope", parts.gold_mat, {.translation = {0.0f, 0.31f, -0.05f}, .rotation = turn(x_axis, half_pi)});
      return {apply(pivot, {0.0f, 0.21f, 0.52f})};
    }
    case Look::second_branch:
      build_crossbow_rig(root, parts, -0.24f, 0);
      build_crossbow_rig(root, parts, 0.24f, 1);
      build_crossbow_rig(root, parts, 0.0f, 2);
      spawn_part(root, parts, "shield_plate", parts.iron_mat, {.translation = {0.0f, 0.08f, 0.62f}});
      return {{-0.24f, 0.21f, 0.52f}, {0.24f, 0.21f, 0.52f}, {0.0f, 0.21f, 0.52f}};
  }
  // Reached when look matches none of the cases; make_weapon_rig accepts the empty list.
  return {};
}

// The frame stays on the root, while arm, bucket, ball and weight hang from one pivot on the axle,
// so that turning the pivot swings them together. The ball is marked ArmBall rather than Ammo, and
// the returned muzzle is a fixed point above the axle.
std::vector<glm::vec3> catapult_rig(const Spawner& root, const TowerParts& parts, std::uint32_t level, Look look) {
  spawn_part(root, parts, "cat_frame", parts.wood_mat);
  spawn_part(root, parts, "cat_frame_iron", parts.iron_mat);
  for (float x : {-0.32f, 0.32f}) {
    for (float z : {-0.12f, 0.12f}) {
      // The two rows lean toward each other by 0.25 rad, so their tops close in on the axle.
      spawn_part(root, parts, "cat_upright", parts.wood_mat, {.translation = {x, 0.3f, z}, .rotation = turn(x_axis, z < 0.0f ? 0.25f : -0.25f)});
    }
  }
  spawn_part(root, parts, "cat_axle", parts.iron_mat, {.translation = {0.0f, 0.52f, 0.0f}, .rotation = turn(z_axis, half_pi)});
  const engine::ecs::Entity pivot = spawn_pivot(root, Transform::from_xyz(0.0f, 0.52f, 0.0f));
  root.commands.entity(pivot).insert(ThrowArm{});
  const Spawner arm{root.commands, pivot};
  spawn_part(arm, parts, "cat_arm", parts.wood_mat, {.rotation = turn(x_axis, -0.45f)});
  // The arm's tilt of -0.45 rad is already worked into the positions of bucket, ball and weight:
  // (0, 0.06, -0.55) along the arm turns into (0, -0.185204, -0.521344). A new tilt means
  // recomputing all three.
  spawn_part(arm, parts, "cat_bucket", parts.iron_mat, {.translation = {0.0f, -0.185204f, -0.521344f}});
  const MaterialHandle& ball = level < 3 ? parts.dark_stone_mat : look == Look::first_branch ? parts.ember_mat : parts.iron_mat;
  const float ball_scale = look == Look::second_branch ? 1.5f : 1.0f;
  root.commands.entity(spawn_part(arm, parts, "cat_ball", ball, {.translation = {0.0f, -0.085204f, -0.521344f}, .scale = glm::vec3(ball_scale)}))
      .insert(ArmBall{});
  spawn_part(arm, parts, "cat_weight", parts.iron_mat, {.translation = {0.0f, 0.109429f, 0.502419f}});
  if (level >= 2) {
    for (glm::vec3 at : {glm::vec3(-0.44f, 0.1f, -0.36f), glm::vec3(-0.44f, 0.1f, 0.36f), glm::vec3(0.44f, 0.1f, -0.36f), glm::vec3(0.44f, 0.1f, 0.36f)}) {
      spawn_part(root, parts, "cat_wheel", parts.wood_mat, {.translation = at, .rotation = turn(z_axis, half_pi)});
    }
  }
  return {{0.0f, 1.1f, 0.25f}};
}

// Points on the barrel's axis are found as p + r * (0, h, 0), with h measured from p: the vial
// rests at 0.2 and the muzzle lies at 0.3, near (0, 0.52, 0.30). Changing p or r therefore carries
// the vial, the pipe ends and the muzzle along.
std::vector<glm::vec3> mortar_rig(const Spawner& root, const TowerParts& parts, std::string_view kind, std::uint32_t level,
                                  Look look) {
  const TowerAccent& accent = tower_accent(parts, kind);
  const glm::quat r = turn(x_axis, 0.75f);
  const glm::vec3 p{0.0f, 0.3f, 0.1f};
  spawn_part(root, parts, "swivel", parts.iron_mat);
  spawn_part(root, parts, "mortar_barrel", parts.bronze_mat, {.translation = p, .rotation = r});
  const glm::vec3 vial = p + r * glm::vec3(0.0f, 0.2f, 0.0f);
  root.commands.entity(spawn_part(root, parts, "proj_vial", accent.charge_glow_mat, {.translation = vial, .rotation = r})).insert(Ammo{0, vial});
  for (float side : {-1.0f, 1.0f}) {
    // The vat on the negative side is there at every level, the other from level 2; a break is
    // enough because the positive side comes last.
    if (side > 0.0f && level < 2) break;
    const engine::ecs::Entity vat =
        spawn_part(root, parts, "vat", parts.acid_mat, {.translation = {0.32f * side, 0.3f, -0.18f}, .casts_shadows = false});
    spawn_part({root.commands, vat}, parts, "orb_core", accent.charge_glow_mat,
               {.translation = {0.0f, -0.06f, 0.0f}, .scale = {1.1f, 0.8f, 1.1f}, .casts_shadows = false});
    spawn_part(root, parts, "trim_ring", parts.iron_mat, {.translation = {0.32f * side, 0.32f, -0.18f}, .scale = glm::vec3(0.3f)});
    spawn_pipe_strut(root, parts, parts.bronze_mat, {0.32f * side, 0.6f, -0.18f},
                     p + r * glm::vec3(0.0f, -0.1f, 0.0f) + glm::vec3(0.12f * side, 0.0f, 0.0f), 1.0f);
  }
  if (look == Look::first_branch) {
    for (glm::vec3 at : {glm::vec3(-0.4f, 0.05f, 0.3f), glm::vec3(0.1f, 0.05f, -0.42f), glm::vec3(0.42f, 0.05f, 0.05f), glm::vec3(-0.15f, 0.05f, 0.4f)}) {
      spawn_part(root, parts, "orb_core", accent.glass_mat, {.translation = at, .scale = {1.3f, 0.55f, 1.3f}, .casts_shadows = false});
    }
  } else if (look == Look::second_branch) {
    for (float x : {-0.45f, 0.45f}) spawn_part(root, parts, "tank", parts.bronze_mat, {.translation = {x, 0.2f, 0.25f}});
  }
  return {p + r * glm::vec3(0.0f, 0.3f, 0.0f)};
}

}  // namespace

// Makes one timer per muzzle, and one even for an empty list, all starting at never_fired. The
// size has to be read before the muzzles are moved out.
WeaponRig make_weapon_rig(std::vector<glm::vec3> muzzles, std::uint8_t variant) {
  WeaponRig rig;
  rig.since_fired.assign(std::max<std::size_t>(1, muzzles.size()), never_fired);
  rig.muzzles = std::move(muzzles);
  rig.variant = variant;
  return rig;
}

engine::ecs::Entity spawn_part(const Spawner& at, const TowerParts& parts, std::string_view mesh,
                               const MaterialHandle& material, const PartPlacement& placement) {
  return spawn_mesh_part(at, part_mesh(parts, mesh), material, placement);
}

// The placement is relative to at.parent, since the part becomes its child. The returned id lets
// the caller add animation or ammunition components.
engine::ecs::Entity spawn_mesh_part(const Spawner& at, const MeshHandle& mesh, const MaterialHandle& material,
                                    const PartPlacement& placement) {
  auto e = at.commands.spawn(engine::render::Mesh3d{mesh}, engine::render::MeshMaterial3d{material},
                             Transform{placement.translation, placement.rotation, placement.scale},
                             engine::transform::Visibility::inherited);
  if (!placement.casts_shadows) e.insert(engine::render::NotShadowCaster{});
  e.set_parent(at.parent);
  return e.id();
}

// Has no mesh of its own: it gives its children one shared transform to be scaled or animated by.
engine::ecs::Entity spawn_pivot(const Spawner& at, const Transform& transform) {
  return at.commands.spawn(transform, engine::transform::Visibility::inherited).set_parent(at.parent).id();
}

// From level 3 on, a missing branch or one other than 0 counts as the second.
Look rig_look(std::uint32_t level, std::optional<std::size_t> branch) {
  if (level <= 1) return Look::level1;
  if (level == 2) return Look::level2;
  return branch == std::size_t{0} ? Look::first_branch : Look::second_branch;
}

// x shifts the three parts and the bolt alike. muzzle must be the index of the point the caller
// returns for this bow; the bolt rests 0.3 behind that point.
void build_crossbow_rig(const Spawner& parent, const TowerParts& parts, float x, std::uint32_t muzzle) {
  spawn_part(parent, parts, "xbow_wood", parts.wood_mat, {.translation = {x, 0.0f, 0.0f}});
  spawn_part(parent, parts, "xbow_iron", parts.iron_mat, {.translation = {x, 0.0f, 0.0f}});
  spawn_part(parent, parts, "xbow_string", parts.cord_mat, {.translation = {x, 0.0f, 0.0f}});
  const glm::vec3 rest{x, 0.21f, 0.22f};
  parent.commands.entity(spawn_part(parent, parts, "proj_bolt", parts.plain_mat, {.translation = rest})).insert(Ammo{muzzle, rest});
}

// Stretches the pipe along its local y by the distance from a to b, turns y onto that direction
// and centres it between the ends. From (-0.2, 0, 0) to (-0.42, 0.42, 0.05) the length factor is
// about 0.477 and the centre (-0.31, 0.21, 0.025).
void spawn_pipe_strut(const Spawner& parent, const TowerParts& parts, const MaterialHandle& material, glm::vec3 a,
                      glm::vec3 b, float width) {
  const glm::vec3 d = b - a;
  const float length = glm::length(d);
  const float inverse = 1.0f / length;
  // When a equals b the inverse is infinite, and y stands in for the direction that cannot be
  // computed.
  const glm::vec3 u = std::isfinite(inverse) && inverse > 0.0f ? d * inverse : y_axis;
  const float cosine = glm::dot(u, y_axis);
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  // Straight down has no unique rotation axis, so a half turn about z is chosen; straight up keeps
  // the identity.
  if (cosine < -0.99999976f) {
    rotation = turn(z_axis, 2.0f * half_pi);
  } else if (cosine <= 0.99999976f) {
    rotation = glm::rotation(y_axis, u);
  }
  spawn_part(parent, parts, "pipe", material, {.translation = (a + b) * 0.5f, .rotation = rotation, .scale = {width, length, width}});
}

// The glowing kinds return one point, wrapped here in a one-element list; a kind not named below
// gets the ballista.
std::vector<glm::vec3> build_weapon_rig(const Spawner& root, const TowerParts& parts, std::string_view kind,
                                        std::uint32_t level, std::optional<std::size_t> branch) {
  const Look look = rig_look(level, branch);
  if (kind == "arbalest") return crossbow_rig(root, parts, look);
  if (kind == "catapult") return catapult_rig(root, parts, level, look);
  if (kind == "plague_mortar") return mortar_rig(root, parts, kind, level, look);
  if (kind == "sun_lens") return {build_lens_rig(root, parts, kind, look)};
  if (kind == "arcane_spire") return {build_orb_rig(root, parts, kind, level, look)};
  if (kind == "frost_obelisk") return {build_crystal_rig(root, parts, kind, level, look)};
  if (kind == "warding_beacon") return {build_beacon_rig(root, parts, kind, look)};
  return ballista_rig(root, parts, level, look);
}

}  // namespace kestrune::visuals::tower_models
