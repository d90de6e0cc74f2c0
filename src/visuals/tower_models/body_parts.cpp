// The bodies, bases, trims, banners and fittings of the tower models, "plinth" to "quiver".
#include "visuals/tower_models/part_catalogue.hpp"

#include "visuals/meshgen/masonry.hpp"
#include "visuals/meshgen/mesh_builder.hpp"
#include "visuals/meshgen/primitives.hpp"
#include "visuals/mod/color_ops.hpp"
#include "visuals/tower_models/custom_meshes.hpp"
#include "visuals/tower_models/part_shapes.hpp"

#include "engine/mesh/ops.hpp"
#include "engine/mesh/shapes.hpp"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace kestrune::visuals::tower_models {
namespace {

using engine::render::Color;
using engine::render::Mesh;
using meshgen::MeshBuilder;

constexpr float pi = 3.14159265f;
constexpr float two_pi = 6.2831855f;

enum class Caps { none, bottom, top, both };

// The profile is a list of (radius, height) points from the bottom up. The span only borrows the
// initializer list, which lives until the call returns. The lathe takes its top flag before its
// bottom flag.
Mesh lathe_part(std::initializer_list<glm::vec2> profile, std::uint32_t segments, Caps caps, float uv_scale) {
  MeshBuilder b(uv_scale);
  meshgen::lathe(b, std::span(profile.begin(), profile.size()), segments, caps == Caps::top || caps == Caps::both,
                 caps == Caps::bottom || caps == Caps::both);
  return std::move(b).build();
}

Mesh box_part(glm::vec3 size, float bevel, float uv_scale) {
  MeshBuilder b(uv_scale);
  meshgen::bevel_box(b, size, bevel);
  return std::move(b).build();
}

Mesh torus_part(float tube, float ring) { return engine::mesh::torus(tube, ring, 24, 32); }
Mesh cylinder_part(float radius, float length, std::uint32_t sides) {
  return engine::mesh::cylinder(radius, length, sides, 1, true);
}
// The result is dereferenced without a test, so the subdivision count must be one that icosphere
// accepts; the recipes use 2 and 3.
Mesh icosphere_part(float radius, std::uint32_t subdivisions) { return *engine::mesh::icosphere(radius, subdivisions); }

// The base is the height of the drum's lower edge, so passing minus half the height centres it on
// the origin, as in -0.4 with 0.8. Note that masonry_drum takes the colour before the seed, the
// reverse of this signature.
Mesh drum_part(float radius, float base, float height, std::uint32_t courses, std::uint32_t stones, float depth,
               std::uint32_t seed, Color color) {
  MeshBuilder b(0.6f);
  meshgen::masonry_drum(b, radius, base, height, courses, stones, depth, color, seed);
  return std::move(b).build();
}

// A hanging cloth, rippling more towards its notched hem.
Mesh banner() {
  Mesh m;
  // Thirteen rows of nine points, u running down the cloth and v across it. The top row lies at
  // the origin's height.
  for (int i = 0; i <= 12; ++i) {
    const float u = static_cast<float>(i) / 12.0f;
    for (int j = 0; j <= 8; ++j) {
      const float v = static_cast<float>(j) / 8.0f;
      // Both ripple and drop are multiplied by u, so the top edge stays straight where it hangs.
      // At the hem the sides drop 0.52 and the middle only 0.41, which cuts the notch.
      m.positions.push_back({std::sin(7.0f * v + 3.0f * u) * 0.02f * u,
                             ((1.0f - std::abs(2.0f * v - 1.0f)) * 0.11f - 0.52f) * u, (v - 0.5f) * 0.3f});
      m.uv0.push_back({v, u});
    }
  }
  for (std::uint32_t i = 0; i < 12; ++i) {
    for (std::uint32_t j = 0; j < 8; ++j) {
      // The stride of 9 is the number of points in a row, so a + 9 is the point straight below.
      // Cell i = 1, j = 2 uses points 11, 20, 21 and 12. Changing the column count means changing
      // this stride too.
      const std::uint32_t a = 9 * i + j;
      m.indices.insert(m.indices.end(), {a, a + 9, a + 10, a, a + 10, a + 1});
    }
  }
  // Comes last because the normals are derived from the finished triangles.
  engine::mesh::compute_smooth_normals(m);
  return m;
}

// A thin plaque with the picture on both faces; each face wound to face along its normal, so the
// double-sided material lights both as front faces.
Mesh emblem() {
  Mesh m;
  // Each corner holds y, z, u and v.
  constexpr float corners[4][4] = {
      {0.075f, -0.075f, 0.0f, 0.0f}, {0.075f, 0.075f, 1.0f, 0.0f}, {-0.075f, 0.075f, 1.0f, 1.0f}, {-0.075f, -0.075f, 0.0f, 1.0f}};
  for (float s : {1.0f, -1.0f}) {
    for (const auto& c : corners) {
      // Mirroring z along with x reverses the winding for the back face, which lets both faces use
      // the same index pattern below.
      m.positions.push_back({0.014f * s, c[0], c[1] * s});
      m.normals.push_back({s, 0.0f, 0.0f});
      m.uv0.push_back({s < 0.0f ? 1.0f - c[2] : c[2], c[3]});
    }
  }
  // The first four points are the face towards +x, the next four the one towards -x, in the order
  // of the loop above.
  m.indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
  return m;
}

// Three stages of round masonry, each with a cornice.
Mesh spire2() {
  struct Stage {
    float radius, base, height;
    std::uint32_t courses, stones, seed;
  };
  // Each stage starts 0.04 above the top of the one below: the first ends at 0.58 and the second
  // begins at 0.62. The cornice fills that step.
  constexpr Stage stages[] = {{0.42f, 0.10f, 0.48f, 5, 18, 43}, {0.35f, 0.62f, 0.50f, 5, 15, 53}, {0.28f, 1.16f, 0.34f, 4, 12, 63}};
  const Color color = Color::srgb(0.34f, 0.30f, 0.40f);
  MeshBuilder b(0.5f);
  for (const Stage& s : stages) {
    meshgen::masonry_drum(b, s.radius, s.base, s.height, s.courses, s.stones, 0.12f, color, s.seed);
    // The masonry gets its colour as an argument, the lathe takes the builder's, so this must be
    // set between the two calls.
    b.color = darker(color, 0.05f).to_vec4();
    const float t = s.base + s.height;
    // Juts out 0.07 past the wall and ends 0.045 above it, 0.005 higher than the next stage's
    // base, so no gap shows between stages. The last point on the axis closes the top.
    const glm::vec2 cornice[] = {{s.radius + 0.02f, t - 0.01f}, {s.radius + 0.07f, t + 0.02f}, {s.radius + 0.07f, t + 0.045f}, {0.0f, t + 0.045f}};
    meshgen::lathe(b, cornice, 24, true, true);
  }
  return std::move(b).build();
}

// A column with sixteen flutes between a moulded base and capital.
Mesh fluted_column() {
  MeshBuilder b(0.5f);
  const glm::vec2 base[] = {{0.37f, 0.10f}, {0.37f, 0.18f}, {0.33f, 0.20f}, {0.31f, 0.24f}, {0.33f, 0.27f}, {0.27f, 0.30f}};
  // Left open at the top, where the shaft rises out of it. The shaft starts at 0.29, 0.01 below
  // the rim of the base, and likewise runs 0.01 into the capital at 1.08.
  meshgen::lathe(b, base, 32, false, true);
  // Tapers evenly from 0.255 at height 0.29 to 0.225 at 1.09, the two ends of the shaft.
  auto radius = [](float y) { return 0.255f - (y - 0.29f) * 0.03f / 0.8f; };
  // A factor of 1 on the ridges and 0.93 in the hollows. The power below one makes the hollows
  // broad and the ridges narrow: a quarter of the way through a flute it is already about 0.954.
  // The base of the power cannot go below zero, so the result is a real number.
  auto flute = [](float a) { return 1.0f - 0.07f * std::pow(0.5f - 0.5f * std::cos(16.0f * a), 0.6f); };
  auto corner = [&](float a, float y) {
    const float r = radius(y) * flute(a);
    return glm::vec3(std::cos(a) * r, y, std::sin(a) * r);
  };
  for (int k = 0; k < 4; ++k) {
    // Upper and lower heights come from the same formula, so a ring's top matches the bottom of
    // the next one exactly.
    const float y0 = 0.29f + 0.2f * static_cast<float>(k), y1 = 0.29f + 0.2f * static_cast<float>(k + 1);
    // 96 steps give each of the sixteen flutes six facets; a count that is not a multiple of
    // sixteen would make the flutes uneven.
    for (int m = 0; m < 96; ++m) {
      const float a0 = static_cast<float>(m) / 96.0f * two_pi, a1 = static_cast<float>(m + 1) / 96.0f * two_pi;
      // Going up first and then round makes the quads face outwards.
      b.quad(corner(a0, y0), corner(a0, y1), corner(a1, y1), corner(a1, y0));
    }
  }
  const glm::vec2 capital[] = {{0.22f, 1.08f}, {0.25f, 1.10f}, {0.235f, 1.13f}, {0.30f, 1.18f}, {0.35f, 1.21f}, {0.35f, 1.26f}, {0.0f, 1.26f}};
  meshgen::lathe(b, capital, 32, true, false);
  return std::move(b).build();
}

// Two stepped blocks of masonry, each under a slab.
Mesh monolith2() {
  const Color color = Color::srgb(0.36f, 0.37f, 0.40f);
  MeshBuilder b(0.5f);
  // The lower block spans heights 0.10 to 0.66 and the upper 0.70 to 1.36. The slab between them
  // spans 0.655 to 0.705, overlapping both by 0.005 so that the joint is covered.
  meshgen::masonry_block(b, {0.5f, 0.56f, 0.5f}, {0.0f, 0.38f, 0.0f}, 4, 0.17f, color, 47);
  b.color = darker(color, 0.05f).to_vec4();
  append_box(b, {0.58f, 0.05f, 0.58f}, 0.012f, {0.0f, 0.68f, 0.0f});
  meshgen::masonry_block(b, {0.40f, 0.66f, 0.40f}, {0.0f, 1.03f, 0.0f}, 5, 0.14f, color, 52);
  // Set again after the second masonry call, so the slab's colour does not depend on what that
  // call leaves in the builder.
  b.color = darker(color, 0.05f).to_vec4();
  append_box(b, {0.5f, 0.08f, 0.5f}, 0.015f, {0.0f, 1.40f, 0.0f});
  return std::move(b).build();
}

// A timber gallery around a tower top: joists and braces, a floor, boards with gaps, posts, a rail.
Mesh hoarding() {
  MeshBuilder b(0.4f);
  // The half step puts the first direction at 18 degrees, the next at 54. Joists, braces and posts
  // share it, so each post stands over a joist.
  auto around = [](int i) {
    const float t = (static_cast<float>(i) + 0.5f) / 10.0f * two_pi;
    return glm::vec2(std::cos(t), std::sin(t));
  };
  for (int i = 0; i < 10; ++i) {
    const glm::vec2 cs = around(i);
    meshgen::strut(b, {0.36f * cs.x, -0.06f, 0.36f * cs.y}, {0.66f * cs.x, -0.06f, 0.66f * cs.y}, 0.06f, 0.06f, 0.01f);
    // The brace runs down and inwards from under the joist's outer part, towards the tower wall.
    meshgen::strut(b, {0.60f * cs.x, -0.07f, 0.60f * cs.y}, {0.53f * cs.x, -0.26f, 0.53f * cs.y}, 0.04f, 0.04f, 0.008f);
  }
  const glm::vec2 floor[] = {{0.64f, -0.03f}, {0.66f, -0.01f}, {0.66f, 0.02f}, {0.0f, 0.02f}};
  meshgen::lathe(b, floor, 20, true, true);
  for (int k = 0; k < 30; ++k) {
    // Leaves out six of the thirty boards, one in each group of five, as the gaps.
    if (k % 5 == 2) continue;
    const float theta = (static_cast<float>(k) + 0.5f) / 30.0f * two_pi;
    // Uneven tops without a random source: k = 0, 1, 3 and 4 give 0.130, 0.136, 0.133 and 0.139,
    // and the pattern repeats every five boards.
    const float h = 0.13f + static_cast<float>((7 * k) % 5) / 5.0f * 0.015f;
    // At radius 0.62 a thirtieth of the circle is about 0.130 long, so this width leaves a slit of
    // about 0.01 between neighbours. It has to be worked out anew if the radius or the number of
    // boards changes. Half the height plus 0.02 stands each board on the floor's upper face, and
    // the turn points its thin side outwards.
    append_box(b, {0.1194643f, h, 0.03f}, 0.006f,
               {0.62f * std::cos(theta), h / 2.0f + 0.02f, 0.62f * std::sin(theta)},
               glm::angleAxis(pi / 2.0f - theta, glm::vec3(0.0f, 1.0f, 0.0f)));
  }
  for (int i = 0; i < 10; ++i) {
    const glm::vec2 cs = around(i);
    meshgen::strut(b, {0.645f * cs.x, -0.04f, 0.645f * cs.y}, {0.645f * cs.x, 0.18f, 0.645f * cs.y}, 0.045f, 0.045f, 0.008f);
  }
  const glm::vec2 rail[] = {{0.66f, 0.15f}, {0.66f, 0.175f}, {0.60f, 0.175f}, {0.60f, 0.15f}};
  // The profile stays away from the axis and gets no caps, so the rail remains a ring.
  meshgen::lathe(b, rail, 20, false, false);
  return std::move(b).build();
}

// An arched plank door half a unit in front of the origin.
Mesh door() {
  MeshBuilder b(0.3f);
  append_box(b, {0.20f, 0.28f, 0.06f}, 0.01f, {0.0f, 0.14f, 0.5f});
  for (int i = 0; i < 8; ++i) {
    // Samples the half circle at the middle of eight equal angles, which avoids planks of no
    // height at its ends. The two middle planks rise to about 0.368.
    const float phi = (static_cast<float>(i) + 0.5f) * pi / 8.0f;
    const float x = 0.09f * std::cos(phi);
    // Starts 0.01 inside the box below so the arch and the door join. Neighbouring planks are at
    // most about 0.035 apart, less than their 0.04 width.
    meshgen::strut(b, {x, 0.27f, 0.5f}, {x, 0.28f + 0.09f * std::sin(phi), 0.5f}, 0.04f, 0.06f, 0.005f);
  }
  return std::move(b).build();
}


// Pairs each part name with a function that builds its mesh, so nothing is built until a recipe is
// called. The names are keys: the frost glass looks up "icicle" and "gem_cluster" among the
// registered parts, so a rename here must be made there too. The lambdas capture nothing, which
// lets them stand in a constant table.
constexpr PartRecipe recipes[] = {
    {"plinth", [] { return lathe_part({{0.84f, -0.15f}, {0.84f, -0.05f}, {0.79f, -0.01f}, {0.74f, 0.03f}, {0.74f, 0.15f}}, 8, Caps::both, 1.0f); }},
    {"corner_block", [] { return box_part({0.22f, 0.40f, 0.22f}, 0.03f, 0.6f); }},
    {"corner_cap", [] { return box_part({0.28f, 0.06f, 0.28f}, 0.02f, 0.6f); }},
    {"trim_ring", [] { return torus_part(0.03f, 0.77f); }},
    {"merlon", [] { return box_part({0.16f, 0.18f, 0.14f}, 0.025f, 0.6f); }},
    {"banner", banner},
    {"emblem", emblem},
    {"banner_bar", [] { return box_part({0.03f, 0.03f, 0.36f}, 0.006f, 0.5f); }},
    {"banner_pole", [] { return box_part({0.04f, 0.78f, 0.04f}, 0.008f, 0.5f); }},
    {"finial", [] { return icosphere_part(0.028f, 2); }},
    {"wood_body", [] { return lathe_part({{0.49f, -0.35f}, {0.53f, -0.10f}, {0.53f, 0.10f}, {0.49f, 0.35f}, {0.0f, 0.35f}}, 20, Caps::none, 0.8f); }},
    {"iron_band", [] { return torus_part(0.025f, 0.515f); }},
    {"swivel", [] { return lathe_part({{0.30f, -0.04f}, {0.30f, 0.015f}, {0.27f, 0.04f}, {0.0f, 0.04f}}, 16, Caps::both, 0.5f); }},
    {"scope", [] { return lathe_part({{0.035f, -0.16f}, {0.045f, -0.13f}, {0.03f, -0.10f}, {0.03f, 0.10f}, {0.045f, 0.13f}, {0.035f, 0.16f}}, 12, Caps::both, 0.3f); }},
    {"shield_plate", [] { return box_part({0.70f, 0.30f, 0.05f}, 0.015f, 0.5f); }},
    {"obelisk2", [] { return obelisk_mesh(Color::srgb(0.62f, 0.74f, 0.92f)).mesh; }},
    {"spire2", spire2},
    {"fluted_column", fluted_column},
    {"monolith2", monolith2},
    {"icicle", [] { return engine::mesh::cone(0.022f, 0.15f, 32); }},
    {"rune_plate", [] { return box_part({0.20f, 0.44f, 0.03f}, 0.008f, 0.4f); }},
    {"arb_tower", [] { return drum_part(0.5f, -0.4f, 0.8f, 7, 14, 0.14f, 11, Color::srgb(0.60f, 0.59f, 0.56f)); }},
    {"hoarding", hoarding},
    {"door", door},
    {"mortar_body", [] { return drum_part(0.56f, -0.31f, 0.62f, 5, 14, 0.14f, 17, Color::srgb(0.42f, 0.41f, 0.40f)); }},
    {"cat_frame", [] { return catapult_frame_mesh().wood; }},
    {"cat_frame_iron", [] { return catapult_frame_mesh().iron; }},
    {"stone_block", [] {
       MeshBuilder b(0.6f);
       // Centred on the origin in all three axes, so the block reaches from -0.2 to 0.2 in height.
       meshgen::masonry_block(b, {1.2f, 0.4f, 1.2f}, {0.0f, 0.0f, 0.0f}, 2, 0.4f, Color::srgb(0.62f, 0.60f, 0.56f), 21);
       return std::move(b).build();
     }},
    {"cat_platform", [] { return box_part({0.8f, 0.08f, 1.0f}, 0.015f, 0.5f); }},
    {"cat_upright", [] { return box_part({0.08f, 0.5f, 0.08f}, 0.015f, 0.5f); }},
    {"cat_axle", [] { return cylinder_part(0.04f, 0.72f, 32); }},
    {"cat_arm", [] { return box_part({0.08f, 0.08f, 1.1f}, 0.015f, 0.5f); }},
    {"cat_bucket", [] { return lathe_part({{0.10f, -0.05f}, {0.15f, 0.05f}, {0.12f, 0.05f}, {0.08f, -0.02f}, {0.0f, -0.02f}}, 14, Caps::both, 0.4f); }},
    {"cat_ball", [] { return icosphere_part(0.12f, 2); }},
    {"cat_weight", [] { return box_part({0.3f, 0.3f, 0.3f}, 0.03f, 0.5f); }},
    {"cat_wheel", [] { return cylinder_part(0.18f, 0.06f, 12); }},
    {"hex_base", [] { return lathe_part({{0.58f, -0.11f}, {0.58f, 0.03f}, {0.52f, 0.08f}, {0.48f, 0.11f}}, 6, Caps::both, 1.0f); }},
    {"obelisk", [] {
       // Four segments turn the lathe into a tapering square pillar. Neither end of the profile
       // reaches the axis, so both caps are needed to close it.
       return lathe_part({{0.38f, -0.575f}, {0.38f, -0.46f}, {0.31f, -0.41f}, {0.29f, 0.28f}, {0.24f, 0.32f}, {0.24f, 0.36f}, {0.19f, 0.40f}, {0.15f, 0.575f}}, 4, Caps::both, 1.0f);
     }},
    {"gem_crystal", [] {
       MeshBuilder b(0.35f);
       crystal_mesh(b, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.17f, 0.42f, 0.22f, 1);
       return std::move(b).build();
     }},
    {"gem_shard", [] {
       MeshBuilder b(0.2f);
       crystal_mesh(b, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.045f, 0.10f, 0.07f, 2);
       return std::move(b).build();
     }},
    {"gem_cluster", [] {
       MeshBuilder b(0.2f);
       crystal_mesh(b, {0.0f, 0.08f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.06f, 0.16f, 0.08f, 3);
       // The two side crystals lean the way they are offset from the upright one. Their axes are
       // passed without being normalized, and the last argument differs for each crystal.
       crystal_mesh(b, {0.06f, 0.04f, 0.03f}, {0.6f, 1.0f, 0.2f}, 0.04f, 0.10f, 0.06f, 4);
       crystal_mesh(b, {-0.05f, 0.03f, -0.04f}, {-0.5f, 1.0f, -0.4f}, 0.035f, 0.08f, 0.05f, 5);
       return std::move(b).build();
     }},
    {"orb_core", [] { return icosphere_part(0.1f, 3); }},
    {"mortar_drum", [] { return lathe_part({{0.58f, -0.30f}, {0.62f, -0.22f}, {0.58f, 0.22f}, {0.52f, 0.30f}, {0.0f, 0.30f}}, 8, Caps::both, 0.8f); }},
    {"mortar_barrel", [] {
       // The profile climbs the outside to the muzzle at 0.31, then turns back down inside to 0.16
       // and in to the axis, which leaves a bore 0.15 deep.
       return lathe_part({{0.17f, -0.32f}, {0.20f, -0.27f}, {0.18f, -0.20f}, {0.15f, 0.12f}, {0.20f, 0.20f}, {0.23f, 0.30f}, {0.19f, 0.31f}, {0.12f, 0.16f}, {0.0f, 0.16f}}, 14, Caps::both, 0.4f);
     }},
    {"vat", [] { return lathe_part({{0.0f, -0.26f}, {0.20f, -0.22f}, {0.25f, -0.02f}, {0.21f, 0.16f}, {0.09f, 0.24f}, {0.09f, 0.32f}, {0.0f, 0.32f}}, 16, Caps::both, 0.4f); }},
    {"pipe", [] { return cylinder_part(0.028f, 1.0f, 8); }},
    {"tank", [] { return lathe_part({{0.0f, -0.2f}, {0.12f, -0.2f}, {0.13f, -0.16f}, {0.13f, 0.16f}, {0.12f, 0.2f}, {0.0f, 0.2f}}, 12, Caps::both, 0.4f); }},
    {"proj_vial", [] {
       // Starts and ends on the axis, so the outline closes itself: a round belly up to 0.05, then
       // a narrow neck of radius 0.028.
       return lathe_part({{0.0f, -0.10f}, {0.075f, -0.08f}, {0.085f, 0.0f}, {0.065f, 0.05f}, {0.028f, 0.085f}, {0.028f, 0.14f}, {0.0f, 0.14f}}, 10, Caps::both, 0.3f);
     }},
    {"lens_column", [] {
       return lathe_part({{0.36f, -0.60f}, {0.36f, -0.52f}, {0.27f, -0.46f}, {0.22f, 0.38f}, {0.27f, 0.44f}, {0.31f, 0.54f}, {0.0f, 0.54f}}, 12, Caps::both, 0.8f);
     }},
    {"lens_ring", [] { return torus_part(0.0225f, 0.4425f); }},
    {"lens", [] { return icosphere_part(0.36f, 3); }},
    {"mirror", [] { return box_part({0.2f, 0.13f, 0.025f}, 0.008f, 0.4f); }},
    {"monolith", [] { return box_part({0.36f, 1.3f, 0.36f}, 0.04f, 0.6f); }},
    {"runestone", [] { return box_part({0.17f, 0.26f, 0.08f}, 0.02f, 0.4f); }},
    {"orb_shell", [] { return engine::mesh::uv_sphere(0.2f, 32, 18); }},
    {"spire", [] {
       // The radius widens again at -0.08 and at 0.48, making two ledges on the tapering
       // eight-sided shaft.
       return lathe_part({{0.45f, -0.65f}, {0.43f, -0.56f}, {0.37f, -0.52f}, {0.34f, -0.12f}, {0.38f, -0.08f}, {0.38f, -0.02f}, {0.30f, 0.02f}, {0.26f, 0.44f}, {0.30f, 0.48f}, {0.30f, 0.53f}, {0.22f, 0.58f}, {0.20f, 0.65f}}, 8, Caps::both, 1.0f);
     }},
    {"rune_band", [] { return cylinder_part(0.37f, 0.16f, 32); }},
    {"prong", [] { return engine::mesh::cone(0.05f, 0.45f, 32); }},
    {"orb_ring", [] { return torus_part(0.02f, 0.32f); }},
    {"keep_body", [] { return drum_part(0.66f, -1.1f, 2.2f, 13, 15, 0.14f, 31, Color::srgb(0.62f, 0.60f, 0.57f)); }},
    {"tall_body", [] { return drum_part(0.55f, -0.5f, 1.0f, 7, 12, 0.14f, 7, Color::srgb(0.66f, 0.64f, 0.60f)); }},
    {"roof_platform", [] { return lathe_part({{0.60f, -0.04f}, {0.66f, -0.01f}, {0.66f, 0.04f}, {0.0f, 0.04f}}, 20, Caps::both, 0.8f); }},
    {"quiver", [] { return cylinder_part(0.08f, 0.4f, 32); }},
};

}  // namespace

// The span points into the constant table, which lasts as long as the program, so callers may keep
// it.
std::span<const PartRecipe> body_part_recipes() { return recipes; }

}  // namespace kestrune::visuals::tower_models
