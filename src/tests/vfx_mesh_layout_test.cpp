#include "visuals/vfx/mod/mesh_layout.hpp"

#include "visuals/vfx/mod/build_meshes.hpp"
#include "vfx_busy_scene.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace kestrune::visuals::vfx;
using kestrune::tests::BusyScene;
using kestrune::visuals::terrain::HeightLookup;
using kestrune::visuals::terrain::TerrainShape;

// The one-thread build as it was before the work was split: every piece appended in draw order.
void reference_fill(const Vfx& vfx, glm::vec3 right, glm::vec3 up, glm::vec3 camera, const HeightLookup* ground,
                    VfxMeshBuffers& a, VfxMeshBuffers& b) {
  a.clear();
  b.clear();
  for (const VfxParticle& p : vfx.additive_particles) push_particle_quad(a, p, right, up, camera, ground);
  for (const VfxParticle& p : vfx.additive_sprites) push_particle_quad(a, p, right, up, camera, ground);
  for (const VfxParticle& p : vfx.blended_sprites) push_particle_quad(b, p, right, up, camera, ground);
  // Back to front by std::sort; keys that are not numbers sort as farthest.
  std::vector<std::pair<float, std::uint32_t>> order;
  for (std::uint32_t i = 0; i < vfx.blended_particles.size(); ++i) {
    const glm::vec3 d = vfx.blended_particles[i].position - camera;
    float key = glm::dot(d, d);
    if (std::isnan(key)) key = std::numeric_limits<float>::infinity();
    order.emplace_back(key, i);
  }
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [distance, index] : order) {
    push_particle_quad(b, vfx.blended_particles[index], right, up, camera, ground);
  }
  for (const VfxBeam& beam : vfx.beams) push_beam_quad(a, beam, camera);
  for (const auto& [id, trail] : vfx.trails) push_trail_ribbon(trail.blended ? b : a, trail, camera);
}

template <class T>
bool same_bytes(const std::vector<T>& x, const std::vector<T>& y) {
  return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(T)) == 0);
}

// The first list that differs, or nothing.
std::string difference(const VfxMeshBuffers& want, const VfxMeshBuffers& got) {
  if (!same_bytes(want.positions, got.positions)) return "positions";
  if (!same_bytes(want.normals, got.normals)) return "normals";
  if (!same_bytes(want.uvs, got.uvs)) return "uvs";
  if (!same_bytes(want.colors, got.colors)) return "colors";
  if (!same_bytes(want.indices, got.indices)) return "indices";
  return {};
}

bool has_ties(const std::vector<std::pair<float, std::uint32_t>>& order) {
  for (std::size_t k = 1; k < order.size(); ++k) {
    if (order[k - 1].first == order[k].first) return true;
  }
  return false;
}

// Whether some range starts inside a piece, between two of its rows.
bool splits_a_piece(const MeshLayout& layout) {
  for (const RowCursor& cut : layout.cuts) {
    if (cut.row > 0 && cut.piece < layout.pieces.size() && cut.row < layout.pieces[cut.piece].rows) return true;
  }
  return false;
}

TEST(VfxMeshLayout, SplitBuildsEqualTheOneThreadBuildBitForBitFrameAfterFrame) {
  const TerrainShape shape = BusyScene::ground();
  for (const bool with_ground : {true, false}) {
    BusyScene scene;
    HeightLookup ground;
    ground.assign(shape);
    VfxMeshBuffers want_a, want_b;
    VfxMeshScratch split[3];
    const std::size_t threads[3] = {1, 3, 16};
    bool split_inside_a_piece = false;
    int frames_with_ties = 0, frames_without = 0;
    std::size_t most_vertices = 0;
    for (int frame = 0; frame < 300; ++frame) {
      scene.step();
      reference_fill(scene.vfx, BusyScene::right, BusyScene::up, BusyScene::camera, with_ground ? &ground : nullptr,
                     want_a, want_b);
      most_vertices = std::max<std::size_t>(most_vertices, want_a.positions.size() + want_b.positions.size());
      for (int k = 0; k < 3; ++k) {
        fill_vfx_buffers(scene.vfx, BusyScene::right, BusyScene::up, BusyScene::camera, with_ground ? &shape : nullptr,
                         split[k], threads[k]);
        ASSERT_EQ(difference(want_a, split[k].additive), "")
            << "additive, frame " << frame << ", " << threads[k] << " threads, ground " << with_ground;
        ASSERT_EQ(difference(want_b, split[k].blended), "")
            << "blended, frame " << frame << ", " << threads[k] << " threads, ground " << with_ground;
      }
      split_inside_a_piece = split_inside_a_piece || splits_a_piece(split[2].layout);
      ++(has_ties(split[0].layout.order) ? frames_with_ties : frames_without);
    }
    // The scene is busy enough to be worth splitting, down to the rows of its rings and grids.
    EXPECT_GT(most_vertices, 10000u);
    // Particles at one distance from the camera keep the order std::sort gives them.
    EXPECT_GT(frames_with_ties, 50);
    EXPECT_GT(frames_without, 50);
    // Rings and grids follow the ground only when there is one.
    EXPECT_EQ(split_inside_a_piece, with_ground);
  }
}

}  // namespace
