/*
 * Grows broadleaf trees, shrubs and cacti from a colour and a seed. The three builders take the
 * same path: the colour becomes linear RGB, the seed becomes a hash key, tubes or lumpy blobs are
 * added to a local FloraMesh, and build() turns that into the engine mesh. Random values come from
 * the key XORed with a constant per draw, so one draw can change without shifting the others.
 */
#include "visuals/flora/broadleaf.hpp"

#include "visuals/flora/flora_mesh.hpp"
#include "visuals/flora/linear.hpp"
#include "visuals/flora/shapes.hpp"
#include "visuals/flora/tube.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrune::visuals::flora {
namespace {

constexpr float pi = std::numbers::pi_v<float>;

}  // namespace

// The trunk's end, the branch roots and the crown all derive from d1 and d0, so they have to move
// together when the lean changes. Both offsets lie between -0.1 and 0.1.
engine::render::Mesh broadleaf_tree_mesh(engine::render::Color foliage, std::uint32_t seed) {
  const glm::vec3 a = linear_rgb(foliage);
  const glm::vec3 stem = linear_rgb(engine::render::Color::srgb(0.27f, 0.2f, 0.15f));
  const glm::vec3 light = 1.25f * (0.7f * a + glm::vec3(0.126f, 0.174f, 0.072f));
  const std::uint32_t key = seed * P1;
  const float d0 = 0.2f * (flora_hash(key ^ 0x43CF9E59u) - 0.5f);
  const float d1 = 0.2f * (flora_hash(key ^ 0xCDF3C0C0u) - 0.5f);
  FloraMesh mesh;
  const glm::vec3 trunk[] = {{0.0f, -0.05f, 0.0f}, {0.0f, 0.12f, 0.0f}, {0.4f * d1, 0.55f, 0.4f * d0}, {d1, 1.05f, d0}};
  const float trunk_radii[] = {0.26f, 0.17f, 0.14f, 0.11f};
  tube_mesh(mesh, trunk, trunk_radii, 9, 0, 0.0f, [stem](float along, float) { return stem * (0.6f + 0.4f * along); });
  const float q = 0.9f + 0.2f * flora_hash(key ^ 0x97CF0489u);
  const glm::vec3 crown{1.4f * d1, 1.75f, 1.4f * d0};
  const float turn = static_cast<float>(seed);
  for (int k = 0; k < 3; ++k) {
    const float theta = 2.0f * pi * static_cast<float>(k) / 3.0f + turn;
    const glm::vec3 end{1.4f * d1 + 0.45f * std::cos(theta), 1.55f, 1.4f * d0 + 0.45f * std::sin(theta)};
    // The branch starts at 0.95, below the trunk's end at 1.05, which buries its root in the wood.
    // Its middle point is at 1.35 where a straight line would pass 1.25, so it bows upward.
    const glm::vec3 branch[] = {{d1, 0.95f, d0}, {(d1 + end.x) / 2.0f, 1.35f, (d0 + end.z) / 2.0f}, end};
    const float branch_radii[] = {0.08f, 0.06f, 0.035f};
    tube_mesh(mesh, branch, branch_radii, 6, 0, 0.0f, [stem](float, float) { return stem * 0.8f; });
  }
  const glm::vec3 cluster{q, 0.82f * q, q};
  lumpy_blob(mesh, crown, 0.62f * cluster, crown, cluster, a, light, 31 * seed);
  for (std::uint32_t j = 0; j < 11; ++j) {
    const std::uint32_t u = key ^ (j * P2);
    const float alpha = 2.0f * pi * flora_hash(u ^ 0x66F9136Eu);
    // A height on the unit sphere from -0.45 to 0.85, which keeps lobes off the crown's underside;
    // `ring` is the matching horizontal radius, 0.8 for a height of 0.6.
    const float v = 1.3f * flora_hash(u ^ 0xE60A06E3u) - 0.45f;
    const float ring = std::sqrt(std::max(1.0f - v * v, 0.0f));
    const glm::vec3 centre = crown + 0.62f * glm::vec3(q * ring * std::cos(alpha), 0.82f * q * v, q * ring * std::sin(alpha));
    const float r = 0.36f + 0.16f * flora_hash(u ^ 0xE281B1E2u);
    // Lobe seeds run from 31 * seed to 31 * seed + 11, so trees with neighbouring seeds share
    // none.
    lumpy_blob(mesh, centre, glm::vec3(r), crown, cluster, a, light, 31 * seed + 1 + j);
  }
  return std::move(mesh).build();
}

engine::render::Mesh shrub_mesh(engine::render::Color foliage, std::uint32_t seed) {
  const glm::vec3 a = linear_rgb(foliage);
  const glm::vec3 light = 1.3f * (0.6f * a + glm::vec3(0.2f, 0.24f, 0.08f));
  const std::uint32_t key = seed * P1;
  const float turn = static_cast<float>(seed);
  FloraMesh mesh;
  for (std::uint32_t d = 0; d < 6; ++d) {
    glm::vec3 centre{0.0f, 0.38f, 0.0f};
    if (d > 0) {
      // The five outer lobes take slots 1 to 5 of six, 60 degrees apart, after lobe 0 has filled
      // the middle.
      const float theta = 2.0f * pi * static_cast<float>(d) / 6.0f + turn;
      centre = {0.32f * std::cos(theta), 0.28f, 0.32f * std::sin(theta)};
    }
    const float r = 0.24f + 0.1f * flora_hash(key ^ 0x69A28EA7u ^ (d * P2));
    lumpy_blob(mesh, centre, {r, 0.8f * r, r}, {0.0f, 0.28f, 0.0f}, {0.62f, 0.38f, 0.62f}, a, light, 17 * seed + d);
  }
  return std::move(mesh).build();
}

engine::render::Mesh cactus_mesh(engine::render::Color color, std::uint32_t seed) {
  const glm::vec3 c = linear_rgb(color);
  const std::uint32_t key = seed * P1;
  const float h = 1.5f + 0.4f * flora_hash(key ^ 0xFF8E52EBu);
  FloraMesh mesh;
  glm::vec3 column[9];
  float column_radii[9];
  for (int i = 0; i <= 8; ++i) {
    const float t = static_cast<float>(i) / 8.0f;
    column[i] = {0.0f, static_cast<float>(i) * h / 8.0f - 0.05f, 0.0f};
    // The column keeps its full radius up to i = 6 and then rounds off: about 0.155 at i = 7 and
    // 0.066 at i = 8. The inner floor of 0.15 keeps the last radius above zero.
    column_radii[i] = t <= 0.85f ? 0.17f : 0.17f * std::sqrt(std::max((1.0f - t) / 0.15f, 0.15f));
  }
  tube_mesh(mesh, column, column_radii, 16, 10, c);
  const int arms = flora_hash(key ^ 0xA327444Au) > 0.4f ? 2 : 1;
  for (int arm = 0; arm < arms; ++arm) {
    const std::uint32_t e = key ^ (static_cast<std::uint32_t>(arm) * P2);
    // The second arm starts half a turn from the first, and each swings by up to 0.8 radians.
    const float alpha = (arm == 1 ? pi : 0.0f) + 0.8f * flora_hash(e ^ 0x1EF4503Du);
    const float ca = std::cos(alpha), sa = std::sin(alpha);
    const float l = h * (0.38f + 0.15f * flora_hash(e ^ 0x8E2D22A2u));
    const float l2 = l + 0.45f + 0.3f * flora_hash(e ^ 0xA7B1BAE9u);
    // The first point is 0.08 from the axis, inside the 0.17 column, so the joint is hidden. l2 is
    // at least l + 0.45, so the heights keep rising past l + 0.25.
    const glm::vec3 points[] = {{0.08f * ca, l, 0.08f * sa},          {0.24f * ca, l + 0.02f, 0.24f * sa},
                                {0.36f * ca, l + 0.10f, 0.36f * sa},  {0.39f * ca, l + 0.25f, 0.39f * sa},
                                {0.38f * ca, l2, 0.38f * sa},         {0.38f * ca, l2 + 0.12f, 0.38f * sa}};
    const float radii[] = {0.10f, 0.10f, 0.105f, 0.105f, 0.10f, 0.05f};
    tube_mesh(mesh, points, radii, 12, 8, c);
  }
  return std::move(mesh).build();
}

}  // namespace kestrune::visuals::flora
