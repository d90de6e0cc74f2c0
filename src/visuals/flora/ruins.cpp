/*
 * Builds ruined columns, headstones, stone crosses and open graves as engine meshes. Stone parts
 * are gathered in a FloraMesh from blocks, tubes and hand-made faces, split by flat_shaded(), and
 * then coloured by stone_weathering(), which gets the stone's colour only at that point. The grave
 * joins three differently coloured groups, a smooth pit floor, flat-shaded stones and flat-shaded
 * earth, and then merges in a complete headstone mesh. Each group is coloured before it is
 * appended, since one colouring pass would otherwise run over the others.
 */
#include "visuals/flora/ruins.hpp"

#include "visuals/flora/linear.hpp"
#include "visuals/flora/shapes.hpp"
#include "visuals/flora/tube.hpp"
#include "visuals/meshgen/expect.hpp"

#include "engine/mesh/ops.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrune::visuals::flora {
namespace {

constexpr float pi = std::numbers::pi_v<float>;
const glm::quat identity{1.0f, 0.0f, 0.0f, 0.0f};

// Angles are in radians. In a product the right-hand rotation acts first, so ry(a) * rz(b) tilts
// about z before turning about y.
glm::quat rx(float a) { return glm::angleAxis(a, glm::vec3(1, 0, 0)); }
glm::quat ry(float a) { return glm::angleAxis(a, glm::vec3(0, 1, 0)); }
glm::quat rz(float a) { return glm::angleAxis(a, glm::vec3(0, 0, 1)); }

FloraMesh fluted_tube(std::span<const glm::vec3> points, std::span<const float> radii, std::uint32_t segments) {
  FloraMesh tube;
  tube_mesh(tube, points, radii, segments, 16, 0.08f, [](float, float) { return glm::vec3(1.0f); });
  return tube;
}

// Caps the shaft with a jagged bowl: a fan from a centre 0.04 below `top` to an uneven rim, plus a
// skirt of quads from the rim to just under `top`. `top` must be the height of the shaft's last
// ring, and the radius of 0.2 matches that ring's 0.22 - 0.02.
void column_break(FloraMesh& m, float top, std::uint32_t seed, std::uint32_t k0) {
  const std::uint32_t centre = m.vertex({0.0f, top - 0.04f, 0.0f}, {0, 1, 0}, glm::vec3(1.0f));
  const std::uint32_t rim = m.vertex_count();
  const float s = static_cast<float>(seed);
  for (std::uint32_t i = 0; i < 16; ++i) {
    const float theta = 2.0f * pi * static_cast<float>(i) / 16.0f;
    // The sine moves the rim by up to 0.06 and the hash by up to 0.11 either way, so the rim can
    // dip below the centre.
    const float y = top + 0.06f * std::sin(2.0f * theta + s) + 0.22f * (flora_hash((i * P2) ^ k0 ^ 0x6C434F87u) - 0.5f);
    m.vertex({0.2f * std::cos(theta), y, 0.2f * std::sin(theta)}, {0, 1, 0}, glm::vec3(1.0f));
  }
  for (std::uint32_t i = 0; i < 16; ++i) {
    // Wraps from rim point 15 to 0 to close the circle.
    const std::uint32_t next = (i + 1) % 16;
    const float a = 2.0f * pi * static_cast<float>(i) / 16.0f;
    const float b = 2.0f * pi * static_cast<float>(i + 1) / 16.0f;
    m.triangle_facing(centre, rim + i, rim + next, {0, 1, 0});
    const glm::vec3 out{std::cos(a), 0.0f, std::sin(a)};
    const std::uint32_t u = m.vertex({0.2f * std::cos(a), top - 0.02f, 0.2f * std::sin(a)}, out, glm::vec3(1.0f));
    const std::uint32_t w = m.vertex({0.2f * std::cos(b), top - 0.02f, 0.2f * std::sin(b)}, out, glm::vec3(1.0f));
    m.triangle_facing(u, w, rim + next, out);
    m.triangle_facing(u, rim + next, rim + i, out);
  }
}

// The headstone's slab and base before shading.
FloraMesh headstone_shape(std::uint32_t seed) {
  const std::uint32_t k0 = seed * P1;
  // Thirteen points in order: the right foot, eleven along the arched top from right to left, and
  // the left foot. The arc's radius shrinks by up to 12 percent at each point, which makes the
  // edge look worn.
  glm::vec2 outline[13];
  outline[0] = {0.24f, 0.0f};
  for (std::uint32_t j = 0; j <= 10; ++j) {
    const float theta = pi * static_cast<float>(j) / 10.0f;
    const float e = 1.0f - 0.12f * flora_hash(k0 ^ 0x319F3EA5u ^ (j * P2));
    outline[j + 1] = {0.24f * e * std::cos(theta), 0.48f + 0.24f * e * std::sin(theta)};
  }
  outline[12] = {-0.24f, 0.0f};
  // A negative turn about x tips the top toward -z, by 0.05 to 0.17 radians; beta adds a sideways
  // lean of at most 0.1.
  const float alpha = -(0.05f + 0.12f * flora_hash(k0 ^ 0x153BBA47u));
  const float beta = 0.2f * (flora_hash(k0 ^ 0xF37AD9AFu) - 0.5f);
  const glm::quat q = rx(alpha) * rz(beta);
  FloraMesh m;
  // The mesh has to be empty here: the loops below take 0 to 12 as the front outline and 13 to 25
  // as the back one.
  for (const float z : {0.05f, -0.05f}) {
    for (const glm::vec2& p : outline) m.vertex(q * glm::vec3(p.x, p.y - 0.06f, z), {0, 1, 0}, glm::vec3(1.0f));
  }
  const std::uint32_t front_centre = m.vertex(q * glm::vec3(0.0f, 0.288f, 0.05f), {0, 1, 0}, glm::vec3(1.0f));
  const std::uint32_t back_centre = m.vertex(q * glm::vec3(0.0f, 0.288f, -0.05f), {0, 1, 0}, glm::vec3(1.0f));
  for (std::uint32_t k = 0; k < 13; ++k) {
    const std::uint32_t k1 = (k + 1) % 13;
    m.triangle_facing(front_centre, k, k1, q * glm::vec3(0, 0, 1));
    m.triangle_facing(back_centre, 13 + k1, 13 + k, q * glm::vec3(0, 0, -1));
    const glm::vec2 mid = 0.5f * (outline[k] + outline[k1]);
    // Points from the slab's middle to the edge's midpoint, so it faces outward for the arch, the
    // sides and the bottom edge between the feet alike.
    const glm::vec3 side = q * glm::vec3(mid.x, mid.y - 0.288f, 0.0f);
    m.triangle_facing(k, 13 + k, 13 + k1, side);
    m.triangle_facing(k, 13 + k1, k1, side);
  }
  // Added last and without the slab's rotation, so the base stays level while the slab leans.
  chipped_block(m, {0.0f, 0.02f, 0.0f}, {0.62f, 0.12f, 0.3f}, identity, 0.03f, seed + 5);
  return m;
}

// Needs a flat_shaded() mesh. A face's shade is the soil colour times noise and a slope factor
// that rises from 0.7 for downward faces to 1.05 for upward ones.
void face_colors(FloraMesh& flat, glm::vec3 soil, std::uint32_t seed) {
  for (std::size_t v = 0; v + 2 < flat.positions.size(); v += 3) {
    const glm::vec3 q = (flat.positions[v] + flat.positions[v + 1] + flat.positions[v + 2]) / 3.0f;
    const float ny = flat.normals[v].y;
    const glm::vec3 c = soil * (0.6f + 0.6f * fractal_noise3(11.0f * q, 2, seed + 71)) *
                        (0.7f + 0.35f * ss(-0.4f, 0.9f, ny));
    flat.colors[v] = flat.colors[v + 1] = flat.colors[v + 2] = c;
  }
}

}  // namespace

engine::render::Mesh ruined_column_mesh(engine::render::Color color, std::optional<engine::render::Color> ground,
                                        std::uint32_t seed) {
  const std::uint32_t k0 = seed * P1;
  FloraMesh m;
  chipped_block(m, {0.0f, 0.08f, 0.0f}, {0.72f, 0.2f, 0.72f}, identity, 0.05f, seed);
  const float h = 0.9f + 0.9f * flora_hash(k0 ^ 0x528F0F8Cu);
  glm::vec3 axis[7];
  float radii[7];
  for (int i = 0; i <= 6; ++i) {
    axis[i] = {0.0f, 0.18f + h * static_cast<float>(i) / 6.0f, 0.0f};
    // The foot flares to 0.27; from the second ring on the shaft tapers from about 0.217 to 0.2.
    radii[i] = i == 0 ? 0.27f : 0.22f - 0.02f * static_cast<float>(i) / 6.0f;
  }
  FloraMesh shaft = fluted_tube(axis, radii, 32);
  // The tip cone would close the break; the jagged top replaces it.
  shaft.indices.resize(shaft.indices.size() - 96);
  m.append(std::move(shaft));
  column_break(m, h + 0.18f, seed, k0);
  const float phi = 2.0f * pi * flora_hash(k0 ^ 0x11796E3Fu);
  const float c = std::cos(phi), s = std::sin(phi);
  // A fallen piece 0.5 long lies 0.62 from the axis, at right angles to the direction phi. With
  // its centre at 0.18 and a radius of 0.19 it sinks just into the ground.
  const glm::vec3 drum[] = {{0.62f * c + 0.25f * s, 0.18f, 0.62f * s - 0.25f * c},
                            {0.62f * c - 0.25f * s, 0.18f, 0.62f * s + 0.25f * c}};
  const float drum_radii[] = {0.19f, 0.19f};
  m.append(fluted_tube(drum, drum_radii, 24));
  FloraMesh flat = std::move(m).flat_shaded();
  const std::optional<glm::vec3> creep = ground ? std::optional(linear_rgb(*ground)) : std::nullopt;
  stone_weathering(flat, linear_rgb(color), creep, seed);
  return std::move(flat).build();
}

engine::render::Mesh headstone_mesh(engine::render::Color color, std::uint32_t seed) {
  FloraMesh flat = headstone_shape(seed).flat_shaded();
  stone_weathering(flat, linear_rgb(color), std::nullopt, seed);
  return std::move(flat).build();
}

engine::render::Mesh stone_cross_mesh(engine::render::Color color, std::uint32_t seed) {
  FloraMesh m;
  chipped_block(m, {0.0f, 0.05f, 0.0f}, {0.4f, 0.16f, 0.4f}, identity, 0.04f, seed);
  const float gamma = -(0.06f + 0.1f * flora_hash((seed * P1) ^ 0x51FF6981u));
  const glm::quat q = rz(gamma) * rx(0.05f);
  // The centre is rotated as well as the block, so post and crossbar tilt as one piece about the
  // origin and stay joined.
  chipped_block(m, q * glm::vec3(0.0f, 0.6f, 0.0f), {0.12f, 0.95f, 0.11f}, q, 0.02f, seed + 1);
  chipped_block(m, q * glm::vec3(0.0f, 0.8f, 0.0f), {0.5f, 0.11f, 0.11f}, q, 0.02f, seed + 2);
  FloraMesh flat = std::move(m).flat_shaded();
  stone_weathering(flat, linear_rgb(color), std::nullopt, seed);
  return std::move(flat).build();
}

// Adds a noise-dented sphere to `mesh`, offsetting the indices by the vertices already there so
// that many heaps can share one mesh. Heights are cut at -0.1 of radii.y, which flattens the
// underside: with radii.y = 0.17 it lies 0.017 below the centre.
void soil_heap(FloraMesh& mesh, const IcoSphere& sphere, glm::vec3 soil, glm::vec3 centre, glm::vec3 radii,
               std::uint32_t seed) {
  const std::uint32_t base = mesh.vertex_count();
  const float t = static_cast<float>(seed);
  for (const glm::vec3& p : sphere.positions) {
    const float m = 0.8f + 0.4f * fractal_noise3(2.2f * p + glm::vec3(t), 3, seed);
    mesh.vertex({centre.x + radii.x * m * p.x, centre.y + radii.y * std::max(m * p.y, -0.1f),
                 centre.z + radii.z * m * p.z},
                p, soil);
  }
  mesh.indices.reserve(mesh.indices.size() + sphere.indices.size());
  for (std::uint32_t i : sphere.indices) mesh.indices.push_back(base + i);
}

engine::render::Mesh grave_mesh(engine::render::Color stone, engine::render::Color soil, std::uint32_t seed) {
  const glm::vec3 cs = linear_rgb(stone);
  const glm::vec3 ce = linear_rgb(soil);
  const std::uint32_t k0 = seed * P1;
  FloraMesh pit;
  for (int r = 0; r <= 12; ++r) {
    // Row and column become t and o from -1 to 1 over 13 by 9 points.
    const float t = static_cast<float>(r) / 6.0f - 1.0f;
    for (int k = 0; k <= 8; ++k) {
      const float o = static_cast<float>(k) / 4.0f - 1.0f;
      // The pit is a flat sheet just above the ground, and its depth is painted: soil at 0.06 of
      // its brightness in the middle, rising to 0.56 at the rim.
      const float edge = 0.06f + 0.5f * ss(0.55f, 1.0f, std::max(std::fabs(o), std::fabs(t)));
      // The noise is sampled at 9 times the vertex position (9 * 0.33 = 2.97, 9 * 0.015 = 0.135, 9
      // * 0.53 = 4.77), so these factors should change with the pit's size.
      const float grain = 0.75f + 0.5f * fractal_noise3({2.97f * o, 0.135f, 4.77f * t}, 2, seed + 3);
      pit.vertex({0.33f * o, 0.015f, 0.53f * t}, {0, 1, 0}, ce * edge * grain);
    }
  }
  for (std::uint32_t r = 0; r < 12; ++r) {
    for (std::uint32_t k = 0; k < 8; ++k) {
      // Rows hold 9 points, so u + 9 is the same column in the next row: for r = 1, k = 2 the
      // cell's corners are 11, 12, 21 and 20.
      const std::uint32_t u = 9 * r + k;
      pit.triangle_facing(u, u + 1, u + 10, {0, 1, 0});
      pit.triangle_facing(u, u + 10, u + 9, {0, 1, 0});
    }
  }
  FloraMesh stones;
  for (std::uint32_t v = 0; v < 2; ++v) {
    const float x = v == 0 ? -0.4f : 0.4f;
    for (std::uint32_t j = 0; j < 3; ++j) {
      // Gives 0 to 2 on one side and 10 to 12 on the other, so the six edge stones differ in key
      // and in seed. Their seed offsets 7 * n also miss the 41, 43 and 47 used below.
      const std::uint32_t n = 10 * v + j;
      const std::uint32_t u = (n * P2) ^ k0;
      const glm::vec3 centre{x, 0.035f - 0.02f * flora_hash(u ^ 0x88B1A8C8u),
                             0.38f * static_cast<float>(j) - 0.38f + 0.04f * (flora_hash(u ^ 0x0D5A62BFu) - 0.5f)};
      const glm::quat q = ry(0.12f * (flora_hash(u ^ 0x068DF651u) - 0.5f)) * rz(0.1f * (flora_hash(u ^ 0x9C993DDAu) - 0.5f));
      chipped_block(stones, centre, {0.15f, 0.11f, 0.36f}, q, 0.035f, seed + 7 * n);
    }
  }
  chipped_block(stones, {0.0f, 0.03f, 0.6f}, {0.95f, 0.1f, 0.15f}, ry(0.03f), 0.035f, seed + 41);
  chipped_block(stones, {0.62f, 0.12f, 0.2f}, {0.56f, 0.07f, 0.6f}, ry(0.28f) * rz(0.3f), 0.04f, seed + 43);
  chipped_block(stones, {0.66f, 0.05f, -0.38f}, {0.52f, 0.07f, 0.42f}, ry(-0.22f) * rz(0.08f), 0.05f, seed + 47);
  FloraMesh stone_faces = std::move(stones).flat_shaded();
  stone_weathering(stone_faces, cs, std::nullopt, seed);

  FloraMesh earth;
  const IcoSphere& sphere = unit_icosphere(2);
  soil_heap(earth, sphere, ce, {-0.12f, -0.02f, 0.98f}, {0.5f, 0.17f, 0.3f}, seed + 51);
  soil_heap(earth, sphere, ce, {-0.55f, -0.01f, 0.75f}, {0.18f, 0.1f, 0.2f}, seed + 53);
  // Nine small clods are scattered on an ellipse around the grave, 0.54 to 0.81 out along x and
  // 0.66 to 0.99 along z.
  for (std::uint32_t j = 0; j < 9; ++j) {
    const std::uint32_t u = (j * P2) ^ k0;
    const float phi = 2.0f * pi * flora_hash(u ^ 0xA8553121u);
    const float d = 0.6f + 0.3f * flora_hash(u ^ 0x2DBEFB56u);
    const float r = 0.04f + 0.04f * flora_hash(u ^ 0xA382A5CFu);
    soil_heap(earth, sphere, ce, {0.9f * d * std::cos(phi), 0.0f, 1.1f * d * std::sin(phi)}, glm::vec3(r),
              seed + 60 + j);
  }
  FloraMesh earth_faces = std::move(earth).flat_shaded();
  face_colors(earth_faces, ce, seed);

  // The pit is not flat shaded, so its colours blend smoothly from the dark middle to the rim.
  pit.append(std::move(stone_faces));
  pit.append(std::move(earth_faces));
  engine::render::Mesh grave = std::move(pit).build();
  engine::render::Mesh headstone = headstone_mesh(stone, seed + 91);
  // The headstone is already coloured, so its weathering follows its own upright pose and not this
  // one. It stands beyond the pit's end at z = -0.53, and the turn about x leans its top away from
  // the pit.
  engine::mesh::transform_mesh(headstone, {0.05f, 0.0f, -0.72f}, ry(0.08f) * rx(-0.22f), glm::vec3(1.15f));
  // merge() reports failure through a value, so an empty result is success. Both meshes come from
  // FloraMesh::build() and so carry the same attributes.
  expect(!engine::mesh::merge(grave, headstone).has_value(), "grave parts share attributes");
  return grave;
}

}  // namespace kestrune::visuals::flora
