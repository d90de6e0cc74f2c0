// The body of each tower kind between the common base and the weapon, and its mount height.
#include "visuals/tower_models/tower_model.hpp"

#include "engine/render/color.hpp"

#include <cmath>

namespace kestrune::visuals::tower_models {
namespace {

constexpr glm::vec3 y_axis{0.0f, 1.0f, 0.0f};
constexpr float pi = 3.14159265f;
// Quaternions are written w first and hold the half angle: 0.9238795 is cos 22.5°, which makes a
// 45° turn about y, and 0.7071068 is cos 45°, a 90° turn.
const glm::quat eighth_turn{0.9238795f, 0.0f, 0.3826835f, 0.0f};
const glm::quat quarter_turn{0.7071068f, 0.0f, 0.7071068f, 0.0f};

float arbalest(const Spawner& v, const TowerParts& p) {
  spawn_part(v, p, "arb_tower", p.castle_stone_mat, {.translation = {0.0f, 0.48f, 0.0f}});
  spawn_part(v, p, "hoarding", p.wood_mat, {.translation = {0.0f, 0.88f, 0.0f}});
  spawn_part(v, p, "door", p.planks_mat, {.translation = {0.0f, 0.08f, 0.0f}});
  return 0.98f;
}

float sun_lens(const Spawner& v, const TowerParts& p) {
  spawn_part(v, p, "fluted_column", p.marble_mat);
  spawn_part(v, p, "trim_ring", p.gold_mat, {.translation = {0.0f, 0.3f, 0.0f}, .scale = glm::vec3(0.42f)});
  spawn_part(v, p, "trim_ring", p.gold_mat, {.translation = {0.0f, 1.16f, 0.0f}, .scale = glm::vec3(0.38f)});
  return 1.4f;
}

float plague_mortar(const Spawner& v, const TowerParts& p) {
  spawn_part(v, p, "mortar_body", p.castle_stone_mat, {.translation = {0.0f, 0.36f, 0.0f}});
  spawn_part(v, p, "roof_platform", p.dark_stone_mat, {.translation = {0.0f, 0.66f, 0.0f}});
  return 0.68f;
}

// The second rune band, from level 2, sits higher and is scaled narrower, 1.16 against 1.34. The
// mount height is the same at every level.
float arcane_spire(const Spawner& v, const TowerParts& p, std::string_view kind, std::uint32_t level) {
  const TowerAccent& accent = tower_accent(p, kind);
  spawn_part(v, p, "spire2", p.castle_stone_mat);
  spawn_part(v, p, "rune_band", accent.rune_stone_mat, {.translation = {0.0f, 0.36f, 0.0f}, .scale = {1.34f, 0.8f, 1.34f}});
  if (level >= 2) {
    spawn_part(v, p, "rune_band", accent.rune_stone_mat, {.translation = {0.0f, 0.88f, 0.0f}, .scale = {1.16f, 0.7f, 1.16f}});
  }
  struct Prong {
    glm::vec3 at;
    glm::quat rotation;
  };
  // The prongs stand on the diagonals, 0.2 from the axis (0.1414214 times the square root of 2).
  // Each w is cos 0.2, a tilt of 0.4 radians about a horizontal axis at right angles to the
  // prong's diagonal, so the tops lean outwards. The signs of position and rotation must change
  // together.
  const Prong prongs[] = {
      {{0.1414214f, 1.55f, 0.1414214f}, {0.9800666f, 0.1404804f, 0.0f, -0.1404804f}},
      {{-0.1414214f, 1.55f, 0.1414214f}, {0.9800666f, 0.1404804f, 0.0f, 0.1404804f}},
      {{-0.1414213f, 1.55f, -0.1414214f}, {0.9800666f, -0.1404804f, 0.0f, 0.1404804f}},
      {{0.1414213f, 1.55f, -0.1414214f}, {0.9800666f, -0.1404804f, 0.0f, -0.1404804f}},
  };
  for (const Prong& prong : prongs) spawn_part(v, p, "prong", p.iron_mat, {.translation = prong.at, .rotation = prong.rotation});
  return 1.72f;
}

float frost_obelisk(const Spawner& v, const TowerParts& p, std::string_view kind, std::uint32_t level) {
  spawn_part(v, p, "obelisk2", p.castle_stone_mat, {.rotation = eighth_turn});
  // The glass mesh depends on the level: level 3 takes index 2. model_level keeps the index within
  // 0 to 4, where a level of 0 would otherwise wrap round in the unsigned subtraction.
  spawn_mesh_part(v, p.frost_glass[model_level(level) - 1], tower_accent(p, kind).glass_mat, {.casts_shadows = false});
  return 1.88f;
}

float warding_beacon(const Spawner& v, const TowerParts& p, std::string_view kind) {
  const TowerAccent& accent = tower_accent(p, kind);
  spawn_part(v, p, "monolith2", p.castle_stone_mat, {.rotation = eighth_turn});
  for (int i = 0; i < 4; ++i) {
    // The plates start at 45° to match the turned monolith and follow in 90° steps. Sine goes to x
    // and cosine to z because a turn by theta about y takes +z to that direction, so each plate's
    // +z points outwards. The first lies at x = z = 0.18.
    const float theta = pi / 4.0f + static_cast<float>(i) * pi / 2.0f;
    spawn_part(v, p, "rune_plate", accent.rune_stone_mat,
               {.translation = {0.255f * std::sin(theta), 1.04f, 0.255f * std::cos(theta)}, .rotation = turn(y_axis, theta)});
  }
  return 1.62f;
}

float keep(const Spawner& v, const TowerParts& p, std::string_view kind, std::uint32_t level) {
  spawn_part(v, p, "tall_body", p.castle_stone_mat, {.translation = {0.0f, 0.6f, 0.0f}});
  spawn_part(v, p, "roof_platform", p.planks_mat, {.translation = {0.0f, 1.12f, 0.0f}});
  for (int i = 0; i < 8; ++i) {
    const float a = static_cast<float>(i) * 0.125f * 2.0f * pi;
    // Here cosine goes to x and sine to z, so the turn is -a, which points each merlon's +x
    // outwards. For i = 2, a is 90° and the merlon lies at z = 0.58.
    spawn_part(v, p, "merlon", p.stone_mat, {.translation = {0.58f * std::cos(a), 1.24f, 0.58f * std::sin(a)}, .rotation = turn(y_axis, -a)});
  }
  // The half-length bar reaches out from the wall towards the banner at z = 0.8, so the accent is
  // spawned without a pole.
  if (level >= 2) {
    spawn_part(v, p, "banner_bar", p.iron_mat, {.translation = {0.0f, 1.02f, 0.66f}, .scale = {1.0f, 1.0f, 0.5f}});
    add_tower_accents(v, p, kind, {0.0f, 1.0f, 0.8f}, quarter_turn, false);
  }
  return 1.22f;
}

}  // namespace

// The result places the turret top, so a change to a body's height needs its returned number
// changed too. A new kind needs its test before the last return, which takes every id not matched
// above.
float build_tower_body(const Spawner& view, const TowerParts& parts, std::string_view kind, std::uint32_t level) {
  if (kind == "arbalest") return arbalest(view, parts);
  if (kind == "catapult") {
    spawn_part(view, parts, "stone_block", parts.castle_stone_mat, {.translation = {0.0f, 0.3f, 0.0f}});
    return 0.52f;
  }
  if (kind == "sun_lens") return sun_lens(view, parts);
  if (kind == "plague_mortar") return plague_mortar(view, parts);
  if (kind == "arcane_spire") return arcane_spire(view, parts, kind, level);
  if (kind == "frost_obelisk") return frost_obelisk(view, parts, kind, level);
  if (kind == "warding_beacon") return warding_beacon(view, parts, kind);
  return keep(view, parts, kind, level);
}

}  // namespace kestrune::visuals::tower_models
