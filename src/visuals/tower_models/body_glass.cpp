/*
 * Lays out the frost body's icicles and gem clusters as named parts with placements, then bakes
 * them into one mesh for each of the five levels. The layout is computed from fixed formulas, so a
 * level gives the same pieces each time. Merging looks the parts up by name, so they must be
 * registered and in the store beforehand.
 */
#include "visuals/tower_models/body_glass.hpp"

#include "visuals/meshgen/expect.hpp"
#include "visuals/tower_models/custom_meshes.hpp"
#include "visuals/tower_models/weapon_rig.hpp"

#include "engine/mesh/ops.hpp"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace kestrune::visuals::tower_models {
namespace {

constexpr glm::vec3 x_axis{1.0f, 0.0f, 0.0f}, y_axis{0.0f, 1.0f, 0.0f}, z_axis{0.0f, 0.0f, 1.0f};
constexpr float pi = 3.14159265f;

}  // namespace

std::vector<GlassPiece> frost_glass_pieces(std::uint32_t level) {
  std::vector<GlassPiece> out;
  // Only the anchors are wanted; the mesh itself is the library's.
  static const std::array<TierAnchor, 3> anchors = obelisk_mesh(engine::render::Color::white()).anchors;
  const glm::quat tip_down = turn(x_axis, pi);
  for (int t = 0; t < 3; ++t) {
    const float s = anchors[t].half_width;
    for (int u = 0; u < 4; ++u) {
      const float theta = pi / 4.0f + static_cast<float>(u) * pi / 2.0f;
      for (int i = 0; i < 3; ++i) {
        // Length factors run from 0.7 to 1.2 in four steps: t = 0, u = 1, i = 2 gives 5 % 4 = 1,
        // hence about 0.87.
        const float a = static_cast<float>((3 * (u + t) + i) % 4) / 3.0f * 0.5f + 0.7f;
        const float o = static_cast<float>(i - 1) * s * 0.6f + static_cast<float>((u + t + i) % 3) * 0.04f;
        const glm::vec3 at = anchors[t].point + turn(y_axis, theta) * glm::vec3(o, -0.05f * a, s - 0.015f);
        out.push_back({"icicle", {at, tip_down, {1.0f, a, 1.0f}}});
      }
    }
  }
  const std::uint32_t clusters = level + 2;
  for (std::uint32_t j = 0; j < clusters; ++j) {
    const float a = static_cast<float>(j) / static_cast<float>(clusters) * 2.0f * pi + 0.4f;
    // The tilt about z applies first and leans the cluster towards +x; the turn by -a then points
    // that lean outwards at angle a.
    out.push_back({"gem_cluster",
                   {{0.44f * std::cos(a), 0.3f, 0.44f * std::sin(a)}, turn(y_axis, -a) * turn(z_axis, -0.3f), glm::vec3(1.3f)}});
  }
  return out;
}

std::array<MeshHandle, 5> merge_frost_glass(const PartMeshes& meshes, engine::assets::Assets<engine::render::Mesh>& store) {
  std::array<MeshHandle, 5> out;
  for (std::uint32_t level = 1; level <= 5; ++level) {
    engine::render::Mesh merged;
    for (const GlassPiece& piece : frost_glass_pieces(level)) {
      const auto found = meshes.find(piece.part);
      expect(found != meshes.end(), "the frost glass parts are registered");
      // A copy, because transform_mesh changes it in place and the stored part is needed again for
      // other pieces and levels.
      engine::render::Mesh part = *store.get(found->second);
      // The icicle has no vertex colours, the gems have: no colours draw as white.
      if (part.colors.empty()) part.colors.assign(part.positions.size(), glm::vec4(1.0f));
      const engine::transform::Transform& t = piece.placement;
      engine::mesh::transform_mesh(part, t.translation, t.rotation, t.scale);
      // The first piece is moved in whole, since an empty mesh has no attributes for the merge to
      // match.
      if (merged.positions.empty()) {
        merged = std::move(part);
      } else {
        expect(!engine::mesh::merge(merged, part).has_value(), "the frost glass parts share their attributes");
      }
    }
    out[level - 1] = store.add(std::move(merged));
  }
  return out;
}

}  // namespace kestrune::visuals::tower_models
