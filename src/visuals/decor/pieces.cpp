/*
 * Assembles small decoration models from primitive shapes. Each builder lists its parts, and each
 * part is moved into place and given one vertex colour before everything is merged into a single
 * mesh, so a finished piece needs just one draw entity. The positions are literals worked out so
 * that parts touch or overlap; changing a size usually means moving its neighbours too.
 */
#include "visuals/decor/pieces.hpp"

#include "config/hex_color.hpp"
#include "visuals/meshgen/expect.hpp"
#include "visuals/mod/color_ops.hpp"

#include "engine/mesh/ops.hpp"
#include "engine/mesh/shapes.hpp"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <numbers>

namespace kestrune::visuals::decor {
namespace {

// The quaternion's first component is w, so (1, 0, 0, 0) means no rotation.
Transform at(glm::vec3 translation, glm::quat rotation = glm::quat(1, 0, 0, 0), glm::vec3 scale = glm::vec3(1)) {
  return Transform{translation, rotation, scale};
}

// The axis must have unit length, or the result is not a pure rotation.
glm::quat about(glm::vec3 axis, float angle) { return glm::angleAxis(angle, axis); }

}  // namespace

Mesh tinted_copy(Mesh mesh, Color color, const Transform& transform) {
  engine::mesh::transform_mesh(mesh, transform.translation, transform.rotation, transform.scale);
  // Replaces whatever colours the mesh had with exactly one entry per vertex. Having colours on
  // each part also keeps the attributes equal for the merge.
  mesh.colors.assign(mesh.vertex_count(), color.to_vec4());
  return mesh;
}

Mesh tinted_cone(float radius, float height, std::uint32_t sides, Color color, const Transform& transform) {
  return tinted_copy(engine::mesh::cone(radius, height, sides), color, transform);
}

Mesh tinted_box(glm::vec3 half_extents, Color color, const Transform& transform) {
  return tinted_copy(engine::mesh::box(half_extents), color, transform);
}

Mesh tinted_cylinder(float radius, float height, std::uint32_t sides, Color color, const Transform& transform) {
  return tinted_copy(engine::mesh::cylinder(radius, height, sides, 1, true), color, transform);
}

Mesh merge_decor_parts(std::vector<Mesh> parts) {
  // Must come before front(), which is undefined on an empty vector.
  expect(!parts.empty(), "at least one mesh part");
  Mesh merged = std::move(parts.front());
  for (std::size_t i = 1; i < parts.size(); ++i) {
    // A value returned by merge means failure, hence the negation.
    expect(!engine::mesh::merge(merged, parts[i]).has_value(), "decoration parts must share attributes");
  }
  return merged;
}

// White vertices leave the colour to the material, so the same mesh can glow in any theme's
// accent.
Mesh spire_cluster_mesh() {
  const Color white = Color::white();
  std::vector<Mesh> parts;
  // Four sectors and two stacks reduce the sphere to an octahedron. Stretched by 2.6, it reaches
  // from about -0.12 to 1.02, so its lower tip is buried.
  parts.push_back(tinted_copy(engine::mesh::uv_sphere(0.22f, 4, 2), white, at({0.0f, 0.45f, 0.0f}, {1, 0, 0, 0}, {1.0f, 2.6f, 1.0f})));
  parts.push_back(tinted_copy(engine::mesh::uv_sphere(0.16f, 4, 2), white,
                              at({0.22f, 0.3f, 0.1f}, about({0, 0, 1}, -0.4f), {1.0f, 2.4f, 1.0f})));
  parts.push_back(tinted_copy(engine::mesh::uv_sphere(0.13f, 4, 2), white,
                              at({-0.18f, 0.25f, -0.12f}, about({1, 0, 0}, 0.45f), {1.0f, 2.2f, 1.0f})));
  return merge_decor_parts(std::move(parts));
}

Mesh reed_clump_mesh(Color stem, Color head) {
  std::vector<Mesh> parts;
  for (int i = 0; i < 9; ++i) {
    // 2.4 radians is close to the golden angle, which spreads the stems around the centre without
    // visible rows.
    const float theta = 2.4f * static_cast<float>(i);
    const float rho = 0.08f + 0.05f * static_cast<float>(i % 3);
    const float tilt = 0.08f + 0.05f * static_cast<float>(i % 2);
    // The remainder runs through 0, 2, 4, 1, 3, so heights vary between 0.7 and 0.88 in no obvious
    // order.
    const float h = 0.7f + 0.045f * static_cast<float>((7 * i) % 5);
    // This horizontal axis is at right angles to the stem's direction from the centre, and turning
    // about it leans the stem outwards.
    const glm::quat q = about({std::sin(theta), 0.0f, -std::cos(theta)}, tilt);
    const glm::vec3 up = q * glm::vec3(0, 1, 0);
    const glm::vec3 foot{rho * std::cos(theta), 0.0f, rho * std::sin(theta)};
    // The cone is centred on its origin, so it moves half its height along the leaning direction
    // to put its base at the foot.
    parts.push_back(tinted_cone(0.018f, h, 3, mix(stem, head, 0.1f * static_cast<float>(i % 3)),
                                at(foot + 0.5f * h * up, q)));
    // True for stems 0, 3 and 6, which also stand closest to the centre.
    if (i % 3 == 0) {
      parts.push_back(tinted_copy(engine::mesh::capsule(0.028f, 0.06f, 1, 5, 4), head, at(foot + 0.78f * h * up, q)));
    }
  }
  return merge_decor_parts(std::move(parts));
}

Mesh spike_obelisk_mesh(Color stone) {
  std::vector<Mesh> parts;
  parts.push_back(tinted_box({0.45f, 0.1f, 0.45f}, darker(stone, 0.05f), at({0.0f, 0.1f, 0.0f})));
  parts.push_back(tinted_box({0.325f, 0.1f, 0.325f}, stone, at({0.0f, 0.3f, 0.0f})));
  // Centred at 1.7 with a height of 2.6, the spike runs from 0.4, the top of the upper step, to
  // 3.0.
  parts.push_back(tinted_cone(0.3f, 2.6f, 4, lighter(stone, 0.03f),
                              at({0.0f, 1.7f, 0.0f}, about({0, 1, 0}, std::numbers::pi_v<float> / 4.0f))));
  return merge_decor_parts(std::move(parts));
}

Mesh pebble_cluster_mesh(Color stone) {
  struct Pebble {
    float radius;
    Color color;
    glm::vec3 at;
    glm::vec3 scale;
  };
  const Pebble pebbles[] = {
      {0.07f, stone, {0.0f, 0.02f, 0.0f}, {1.3f, 0.6f, 1.0f}},
      {0.05f, darker(stone, 0.05f), {0.1f, 0.015f, 0.06f}, {1.0f, 0.6f, 1.2f}},
      {0.04f, lighter(stone, 0.04f), {-0.07f, 0.01f, 0.08f}, {1.0f, 1.0f, 1.0f}},
  };
  std::vector<Mesh> parts;
  for (const Pebble& p : pebbles) {
    auto ico = engine::mesh::icosphere(p.radius, 0);
    // The icosphere comes back as a result that may hold no mesh, so it is checked before being
    // dereferenced.
    expect(ico.has_value(), "valid icosphere");
    parts.push_back(tinted_copy(std::move(*ico), p.color, at(p.at, {1, 0, 0, 0}, p.scale)));
  }
  return merge_decor_parts(std::move(parts));
}

Mesh lily_pads_mesh(Color leaf) {
  struct Pad {
    float x, z, radius;
  };
  constexpr Pad pads[] = {{0.0f, 0.0f, 0.2f}, {0.3f, 0.15f, 0.14f}, {-0.2f, 0.25f, 0.12f}, {0.12f, -0.28f, 0.16f}};
  std::vector<Mesh> parts;
  for (const Pad& p : pads) {
    // The shade follows the position: the second pad gets 0.45 * 0.04 = 0.018, the fourth a
    // negative amount, -0.0064.
    parts.push_back(tinted_cylinder(p.radius, 0.015f, 9, lighter(leaf, (p.x + p.z) * 0.04f), at({p.x, 0.0f, p.z})));
  }
  return merge_decor_parts(std::move(parts));
}

Mesh mushroom_cluster_mesh() {
  struct Mushroom {
    float x, z, s;
  };
  constexpr Mushroom mushrooms[] = {{0.0f, 0.0f, 1.0f}, {0.18f, 0.1f, 0.7f}, {-0.12f, 0.14f, 0.55f}, {0.06f, -0.16f, 0.6f}};
  const Color white = Color::white();
  std::vector<Mesh> parts;
  for (const Mushroom& m : mushrooms) {
    // Stem and cap both scale with s. The stem's centre lies at half its height, so it stands on
    // zero, and the cap sits at its upper end.
    parts.push_back(tinted_cylinder(0.03f * m.s, 0.22f * m.s, 5, white, at({m.x, 0.11f * m.s, m.z})));
    parts.push_back(tinted_copy(engine::mesh::uv_sphere(0.1f * m.s, 7, 4), white,
                                at({m.x, 0.22f * m.s, m.z}, {1, 0, 0, 0}, {1.0f, 0.45f, 1.0f})));
  }
  return merge_decor_parts(std::move(parts));
}

Mesh crypt_mesh() {
  const Color stone = config::parse_hex_color("#66625E");
  const Color roof = darker(stone, 0.1f);
  // A turn of about 35.5 degrees around z, with the opposite sign for the other slab. Each slab's
  // inner end rises, and the two meet over the middle as a ridge.
  const glm::quat left{0.952334f, 0.0f, 0.0f, 0.305059f};
  const glm::quat right{0.952334f, 0.0f, 0.0f, -0.305059f};
  std::vector<Mesh> parts;
  parts.push_back(tinted_box({0.8f, 0.1f, 1.05f}, darker(stone, 0.06f), at({0.0f, 0.1f, 0.0f})));
  // The walls run from 0.2, the top of the base, to 1.4.
  parts.push_back(tinted_box({0.65f, 0.6f, 0.9f}, stone, at({0.0f, 0.8f, 0.0f})));
  parts.push_back(tinted_box({0.475f, 0.06f, 1.0f}, roof, at({-0.36f, 1.55f, 0.0f}, left)));
  parts.push_back(tinted_box({0.475f, 0.06f, 1.0f}, roof, at({0.36f, 1.55f, 0.0f}, right)));
  // The door reaches z = 0.935 while the wall ends at 0.9, so the two faces never share a plane
  // and cannot flicker.
  parts.push_back(tinted_box({0.25f, 0.4f, 0.025f}, Color::srgb(0.05f, 0.05f, 0.06f), at({0.0f, 0.6f, 0.91f})));
  parts.push_back(tinted_box({0.07f, 0.07f, 0.07f}, roof, at({0.0f, 1.88f, 0.95f})));
  // Starts at 1.93, just inside the block below that ends at 1.95, so no gap shows under the
  // cross.
  parts.push_back(tinted_box({0.03f, 0.17f, 0.03f}, roof, at({0.0f, 2.1f, 0.95f})));
  parts.push_back(tinted_box({0.11f, 0.03f, 0.03f}, roof, at({0.0f, 2.15f, 0.95f})));
  return merge_decor_parts(std::move(parts));
}

}  // namespace kestrune::visuals::decor
