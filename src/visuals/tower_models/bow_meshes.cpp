/*
 * Builds the palisade, crossbow and ballista out of struts, boxes and small lathed or pointed
 * pieces. Each material gathers in its own builder, and the builders are turned into separate
 * meshes at the end. A builder's colour applies to what is added next, so colour changes and
 * additions must keep their order. Both bows share one curve for their limbs and tie the string to
 * its last point, so the string follows when a limb is reshaped.
 */
#include "visuals/tower_models/bow_meshes.hpp"

#include "visuals/meshgen/expect.hpp"
#include "visuals/meshgen/mesh_builder.hpp"
#include "visuals/meshgen/primitives.hpp"
#include "visuals/tower_models/part_shapes.hpp"
#include "visuals/tower_models/custom_meshes.hpp"

#include "engine/render/color.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <utility>

namespace kestrune::visuals::tower_models {

using meshgen::MeshBuilder;

std::vector<glm::vec3> limb_points(glm::vec3 start, glm::vec3 side, float k1, glm::vec3 back, float k2,
                                   std::uint32_t n) {
  std::vector<glm::vec3> points;
  points.reserve(n + 1);
  for (std::uint32_t i = 0; i <= n; ++i) {
    // With n = 0 the only point is the start, and 0 / 0 is avoided.
    const float t = n == 0 ? 0.0f : static_cast<float>(i) / static_cast<float>(n);
    // Sideways travel is linear and backward travel quadratic, so the limb leaves its root
    // straight and bends more towards the tip, ending at start + side * k1 + back * k2.
    points.push_back(start + side * (k1 * t) + back * (k2 * t * t));
  }
  expect(!points.empty(), "limb points");
  return points;
}

PalisadeMeshes palisade_meshes() {
  MeshBuilder wood(0.5f), iron(0.5f);
  for (int i = 0; i < 7; ++i) {
    const float x = -0.9f + 0.3f * static_cast<float>(i);
    // The remainders vary the stakes in a fixed pattern: the first three are 0.83, 1.07 and 0.95
    // high and lean 0.16, 0.22 and 0.28.
    const float h = 0.95f + 0.12f * static_cast<float>((5 * i) % 3 - 1);
    const float lean = 0.22f + 0.06f * static_cast<float>((7 * i) % 3 - 1);
    const float b = 0.82f + 0.18f * (static_cast<float>((11 * i) % 5) / 4.0f);
    wood.color = srgb(0.62f * b, 0.5f * b, 0.38f * b);
    const glm::vec3 top{x, h, lean};
    meshgen::strut(wood, {x, -0.1f, 0.0f}, top, 0.13f, 0.13f, 0.02f);
    wood.color = srgb(0.2f, 0.15f, 0.12f);
    const glm::vec3 d = glm::normalize(glm::vec3(0.0f, h, lean));
    // The point begins 0.02 inside the stake's top so that no gap shows.
    shard_mesh(wood, top - 0.02f * d, top + 0.22f * d, 0.08f, 4);
    append_box(iron, {0.16f, 0.05f, 0.16f}, 0.01f, {x, 0.32f, 0.33f * lean});
  }
  wood.color = srgb(0.42f, 0.33f, 0.25f);
  // The upper rail sits further forward than the lower one, 0.17 against 0.1, to follow the lean
  // of the stakes.
  meshgen::strut(wood, {-1.0f, 0.3f, 0.1f}, {1.0f, 0.3f, 0.1f}, 0.1f, 0.12f, 0.02f);
  meshgen::strut(wood, {-1.0f, 0.62f, 0.17f}, {1.0f, 0.62f, 0.17f}, 0.1f, 0.12f, 0.02f);
  wood.color = srgb(0.55f, 0.47f, 0.33f);
  for (float x : {-0.9f, 0.9f}) {
    append_box(wood, {0.17f, 0.09f, 0.17f}, 0.03f, {x, 0.3f, 0.1f});
    append_box(wood, {0.17f, 0.09f, 0.17f}, 0.03f, {x, 0.62f, 0.17f});
  }
  return {std::move(wood).build(), std::move(iron).build()};
}

BowMeshes crossbow_meshes() {
  MeshBuilder wood(0.5f), iron(0.5f), string(0.5f);
  meshgen::strut(wood, {0.0f, 0.15f, -0.3f}, {0.0f, 0.15f, 0.47f}, 0.09f, 0.09f, 0.015f);
  meshgen::strut(wood, {0.0f, 0.12f, -0.4f}, {0.0f, 0.13f, -0.2f}, 0.12f, 0.15f, 0.02f);
  meshgen::strut(wood, {0.0f, 0.14f, -0.1f}, {0.0f, 0.04f, -0.15f}, 0.05f, 0.06f, 0.01f);
  append_box(iron, {0.13f, 0.08f, 0.07f}, 0.012f, {0.0f, 0.16f, 0.44f});
  // The limb tips end at z = 0.29, so a nock at 0.12 shows the string drawn back.
  const glm::vec3 nock{0.0f, 0.18f, 0.12f};
  for (float s : {-1.0f, 1.0f}) {
    const auto limb = limb_points({0.05f * s, 0.16f, 0.44f}, {s, 0.0f, 0.0f}, 0.43f, {0.0f, 0.0f, -1.0f}, 0.15f, 6);
    meshgen::strut_chain(iron, limb, 0.05f, 0.036f, 0.55f);
    meshgen::strut(string, limb.back(), nock, 0.013f, 0.013f, 0.003f);
    meshgen::strut(iron, {0.05f * s, 0.16f, 0.47f}, {0.0f, 0.16f, 0.56f}, 0.018f, 0.018f, 0.004f);
  }
  meshgen::strut(iron, {0.0f, 0.1f, 0.03f}, {0.0f, 0.05f, 0.0f}, 0.016f, 0.02f, 0.004f);
  append_box(iron, {0.05f, 0.04f, 0.05f}, 0.008f, nock);
  // The meshes are passed by position and share a type, so a swapped pair would still compile.
  return {std::move(wood).build(), std::move(iron).build(), std::move(string).build()};
}

BowMeshes ballista_meshes() {
  MeshBuilder wood(0.5f), iron(0.5f), string(0.5f);
  meshgen::strut(wood, {0.0f, 0.0f, -0.45f}, {0.0f, 0.0f, 0.55f}, 0.14f, 0.12f, 0.02f);
  meshgen::strut(iron, {0.0f, 0.07f, -0.3f}, {0.0f, 0.07f, 0.5f}, 0.045f, 0.02f, 0.005f);
  meshgen::strut(wood, {-0.27f, 0.03f, 0.45f}, {0.27f, 0.03f, 0.45f}, 0.1f, 0.16f, 0.02f);
  // Where both string halves meet, 0.30 behind the arm tips at z = 0.25.
  const glm::vec3 claw{0.0f, 0.08f, -0.05f};
  for (float s : {-1.0f, 1.0f}) {
    meshgen::strut(wood, {0.2f * s, -0.1f, 0.45f}, {0.2f * s, 0.2f, 0.45f}, 0.1f, 0.1f, 0.015f);
    append_box(iron, {0.125f, 0.035f, 0.125f}, 0.008f, {0.2f * s, -0.05f, 0.45f});
    append_box(iron, {0.125f, 0.035f, 0.125f}, 0.008f, {0.2f * s, 0.15f, 0.45f});
    const auto arm = limb_points({0.25f * s, 0.03f, 0.45f}, {s, 0.0f, 0.0f}, 0.42f, {0.0f, 0.0f, -1.0f}, 0.2f, 6);
    meshgen::strut_chain(iron, arm, 0.075f, 0.06f, 0.6f);
    meshgen::strut(string, arm.back(), claw, 0.02f, 0.02f, 0.004f);
    meshgen::strut(wood, {0.12f * s, 0.0f, -0.4f}, {0.2f * s, 0.1f, -0.4f}, 0.025f, 0.025f, 0.005f);
  }
  {
    // The lathe turns about y, so the winch drum is made in a builder of its own and laid along x
    // when appended. It takes over the wood's texture scale and colour to match. It reaches 0.13
    // to each side, just past the roots of the handles at 0.12.
    MeshBuilder drum(wood.uv_scale);
    drum.color = wood.color;
    const glm::vec2 profile[] = {{0.07f, -0.13f}, {0.07f, 0.13f}};
    meshgen::lathe(drum, profile, 12, true, true);
    wood.append(drum, {0.0f, 0.0f, -0.4f}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f)));
  }
  append_box(iron, {0.06f, 0.05f, 0.06f}, 0.01f, claw);
  return {std::move(wood).build(), std::move(iron).build(), std::move(string).build()};
}

}  // namespace kestrune::visuals::tower_models
