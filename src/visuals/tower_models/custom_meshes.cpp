/*
 * Generates four shapes from blocks, struts and hand-wound triangles. The obelisk and the catapult
 * frame own their builders and return finished meshes, while the crystal and the shard append to a
 * builder passed in, so a caller can gather several in one mesh. Those two make a ring around a
 * fixed axis, rotate it onto the wanted direction and join it to two end points.
 */
#include "visuals/tower_models/custom_meshes.hpp"

#include "visuals/meshgen/masonry.hpp"
#include "visuals/meshgen/primitives.hpp"
#include "visuals/tower_models/part_shapes.hpp"
#include "visuals/mod/color_ops.hpp"
#include "visuals/textures/noise.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <cmath>
#include <utility>

namespace kestrune::visuals::tower_models {
namespace {

using engine::render::Color;
using meshgen::MeshBuilder;

constexpr float two_pi = 6.2831855f;

}  // namespace

ObeliskMesh obelisk_mesh(Color color) {
  struct Tier {
    float width, base, height;
    std::uint32_t courses;
  };
  // Each ledge slab overlaps the tier below it by 0.01, and the next tier sinks 0.01 into the
  // slab, so no gap shows: tier 0 ends at 0.10 + 0.40 = 0.50, its slab spans 0.49 to 0.54 and tier
  // 1 starts at 0.53.
  constexpr Tier tiers[3] = {{0.66f, 0.10f, 0.40f, 4}, {0.50f, 0.53f, 0.56f, 6}, {0.40f, 1.12f, 0.36f, 4}};
  ObeliskMesh out;
  MeshBuilder builder(0.5f);
  for (std::uint32_t k = 0; k < 3; ++k) {
    const Tier& t = tiers[k];
    meshgen::masonry_block(builder, {t.width, t.height, t.width}, {0.0f, t.base + t.height / 2.0f, 0.0f},
                           t.courses, 0.17f, color, 10 * k + 41);
    builder.color = darker(color, 0.04f).to_vec4();
    append_box(builder, {t.width + 0.1f, 0.05f, t.width + 0.1f}, 0.012f, {0.0f, t.base + t.height + 0.015f, 0.0f});
    out.anchors[k] = {{0.0f, t.base + t.height - 0.01f, 0.0f}, (t.width + 0.1f) / 2.0f};
  }
  MeshBuilder cap(0.5f);
  cap.color = color.to_vec4();
  // Four lathe steps make a square pyramid with its corners at 0.2828427, so its half-side is 0.2
  // and it fits the 0.40 width of the top tier once turned by 45 degrees about y.
  const glm::vec2 profile[] = {{0.2828427f, 0.0f}, {0.0f, 0.2f}};
  meshgen::lathe(cap, profile, 4, false, true);
  builder.append(cap, {0.0f, 1.52f, 0.0f}, glm::quat(0.9238795f, 0.0f, 0.3826835f, 0.0f));
  out.mesh = std::move(builder).build();
  return out;
}

void crystal_mesh(MeshBuilder& builder, glm::vec3 base, glm::vec3 axis, float radius, float length, float tip,
                  std::uint32_t seed) {
  const glm::vec3 d = glm::normalize(axis);
  const glm::quat q = glm::rotation(glm::vec3(0.0f, 1.0f, 0.0f), d);
  glm::vec3 ring[2][6];
  for (int k = 0; k < 2; ++k) {
    const float h = (k == 0 ? -0.5f : 0.5f) * length;
    for (int i = 0; i < 6; ++i) {
      const float a = static_cast<float>(i) / 6.0f * two_pi;
      const float m = 0.82f + 0.36f * textures::value_noise(11.0f * static_cast<float>(k) + 3.7f * static_cast<float>(i),
                                                            5.3f * static_cast<float>(seed), 65536, seed);
      ring[k][i] = base + q * glm::vec3(std::cos(a) * radius * m, h, std::sin(a) * radius * m);
    }
  }
  // With length 1 and tip 0.4 the upper point lies 0.9 from the centre and the lower one 0.7.
  const glm::vec3 top = base + (length / 2.0f + tip) * d;
  const glm::vec3 bottom = base - (length / 2.0f + tip / 2.0f) * d;
  for (int i = 0; i < 6; ++i) {
    const int j = (i + 1) % 6;
    // Vertices run counter-clockwise seen from outside; swapping i and j would turn the face
    // inward.
    builder.quad(ring[0][j], ring[0][i], ring[1][i], ring[1][j]);
    builder.triangle(ring[1][j], ring[1][i], top);
    builder.triangle(ring[0][i], ring[0][j], bottom);
  }
}

CatapultFrame catapult_frame_mesh() {
  MeshBuilder wood(0.4f), iron(0.3f);
  for (float x : {-0.34f, 0.34f}) {
    meshgen::strut(wood, {x, 0.05f, -0.5f}, {x, 0.05f, 0.5f}, 0.1f, 0.1f, 0.015f);
    for (float z : {-0.46f, 0.46f}) {
      meshgen::strut(wood, {x, 0.08f, z}, {x, 0.38f, z / 4.0f}, 0.05f, 0.05f, 0.008f);
      // The iron is 0.015 wider than the 0.1 beam, so it stands proud of both sides instead of
      // sharing their plane.
      append_box(iron, {0.115f, 0.04f, 0.05f}, 0.005f, {x, 0.05f, z});
    }
    append_box(iron, {0.115f, 0.115f, 0.03f}, 0.005f, {x, 0.05f, 0.0f});
  }
  for (float z : {-0.42f, 0.0f, 0.42f}) meshgen::strut(wood, {-0.4f, 0.12f, z}, {0.4f, 0.12f, z}, 0.07f, 0.07f, 0.01f);
  meshgen::strut(wood, {-0.34f, 0.62f, 0.3f}, {0.34f, 0.62f, 0.3f}, 0.07f, 0.07f, 0.01f);
  for (float x : {-0.34f, 0.34f}) meshgen::strut(wood, {x, 0.1f, 0.42f}, {x, 0.64f, 0.3f}, 0.06f, 0.06f, 0.01f);
  return {std::move(wood).build(), std::move(iron).build()};
}

void shard_mesh(MeshBuilder& builder, glm::vec3 base, glm::vec3 tip, float radius, std::uint32_t sides) {
  // base and tip must differ, or the normalised direction is not a number; fewer than three sides
  // enclose no volume.
  const glm::vec3 d = glm::normalize(tip - base);
  const glm::quat q = glm::rotation(glm::vec3(0.0f, 0.0f, 1.0f), d);
  const glm::vec3 centre = base + 0.25f * (tip - base);
  std::vector<glm::vec3> ring(sides);
  for (std::uint32_t k = 0; k < sides; ++k) {
    // The eighth-turn offset points the flats of a four-sided ring, not its corners, along the
    // local x and y axes.
    const float a = static_cast<float>(k) / static_cast<float>(sides) * two_pi + two_pi / 8.0f;
    ring[k] = centre + q * glm::vec3(radius * std::cos(a), radius * std::sin(a), 0.0f);
  }
  for (std::uint32_t k = 0; k < sides; ++k) {
    const std::uint32_t k1 = (k + 1) % sides;
    builder.triangle(ring[k], ring[k1], tip);
    builder.triangle(ring[k1], ring[k], base);
  }
}

}  // namespace kestrune::visuals::tower_models
