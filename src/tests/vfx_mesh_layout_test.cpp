#include "visuals/vfx/mod/mesh_layout.hpp"

#include "visuals/vfx/mod/build_meshes.hpp"
#include "road_grid_fixture.hpp"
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
  // Back to front, equal distances in pool order; keys that are not numbers sort as farthest.
  std::vector<std::pair<float, std::uint32_t>> order;
  for (std::uint32_t i = 0; i < vfx.blended_particles.size(); ++i) {
    const glm::vec3 d = vfx.blended_particles[i].position - camera;
    float key = glm::dot(d, d);
    if (std::isnan(key)) key = std::numeric_limits<float>::infinity();
    order.emplace_back(key, i);
  }
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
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
    // Particles at one distance from the camera keep their pool order.
    EXPECT_GT(frames_with_ties, 50);
    EXPECT_GT(frames_without, 50);
    // Rings and grids follow the ground only when there is one.
    EXPECT_EQ(split_inside_a_piece, with_ground);
  }
}

// Pools with runs of particles at one distance from the camera, below and above the size where
// the radix sort takes over: equal distances come out in pool order whatever sort ran.
TEST(VfxMeshLayout, ParticlesAtOneDistanceKeepTheirPoolOrder) {
  struct Case {
    const char* name;
    std::uint32_t count;
    // Particles i and j tie when tie_of(i) == tie_of(j).
    std::uint32_t tie_every;
  };
  const Case cases[] = {
      {"few, in pairs", 9, 2},
      {"few, all tied", 40, 1000},
      {"many, in runs of five", 300, 5},
      {"many, all tied", 500, 1000},
      {"many, none tied", 500, 1},
  };
  const glm::vec3 camera{0.0f, 5.0f, 0.0f};
  for (const Case& c : cases) {
    std::vector<VfxParticle> pool(c.count);
    for (std::uint32_t i = 0; i < c.count; ++i) {
      // Groups scattered over the pool's order; a group's particles on both sides of the camera.
      const std::uint32_t group = i / c.tie_every;
      const float radius = 1.0f + 0.37f * static_cast<float>((group * 7919u) % 997u);
      pool[i].position = camera + glm::vec3(i % 2 == 0 ? radius : -radius, 0.0f, 0.0f);
    }
    pool[3].position = glm::vec3(std::numeric_limits<float>::quiet_NaN());
    std::vector<std::pair<float, std::uint32_t>> order, spare;
    sort_back_to_front(pool, camera, order, spare);
    ASSERT_EQ(order.size(), c.count) << c.name;
    for (std::size_t k = 1; k < order.size(); ++k) {
      const auto& [far, first] = order[k - 1];
      const auto& [near, second] = order[k];
      ASSERT_TRUE(far > near || (far == near && first < second))
          << c.name << ": " << first << " (" << far << ") before " << second << " (" << near << ")";
    }
    EXPECT_EQ(order.front().second, 3u) << c.name << ": not a number sorts as farthest";
  }
}

// Ground decals across the road's edges, frame after frame: some lie still while their colour
// pulses, one turns, one slides, one grows, one comes and goes (shifting those after it), and
// two share one place.
void decals(Vfx& vfx, int frame) {
  vfx.additive_sprites.clear();
  vfx.blended_sprites.clear();
  const float t = static_cast<float>(frame) / 60.0f;
  const glm::vec4 pulse{1.2f, 0.9f, 0.5f, 0.6f + 0.3f * std::sin(3.0f * t)};
  const auto decal = [&](glm::vec3 at, float size, float rotation, bool blended) {
    (blended ? vfx.blended_sprites : vfx.additive_sprites)
        .push_back(make_sprite(at, 9, size, pulse, rotation, ParticleKind::Ground));
  };
  if (frame % 5 < 2) decal({-3.0f, 0.31f, 2.1f}, 1.4f, 0.0f, false);
  for (int k = 0; k < 6; ++k) {
    const float x = -9.0f + 3.1f * static_cast<float>(k);
    decal({x, 0.31f, -3.8f + 0.25f * static_cast<float>(k)}, 2.2f, 0.4f * static_cast<float>(k), k % 2 == 0);
    decal({x + 0.7f, 0.3f, 1.8f}, 1.6f, 0.0f, false);
  }
  decal({1.0f, 0.31f, 1.9f}, 1.6f, 0.0f, false);
  decal({1.0f, 0.31f, 1.9f}, 1.6f, 0.0f, false);
  decal({-6.0f, 0.31f, -4.1f}, 2.0f, 0.5f * t, false);
  decal({-8.0f + 0.05f * static_cast<float>(frame), 0.31f, 2.0f}, 1.5f, 0.0f, true);
  decal({5.0f, 0.31f, -3.9f}, 1.0f + 0.02f * static_cast<float>(frame % 40), 0.0f, false);
}

std::size_t kept_grids(const MeshLayout& layout) {
  std::size_t n = 0;
  for (const MeshPiece& piece : layout.pieces) n += piece.kept_from != GridCache::none ? 1 : 0;
  return n;
}

// The road moved by one row: the same decals lie over other heights.
TerrainShape moved_road_ground() {
  kestrune::map::MapGrid grid = kestrune::tests::road_grid();
  for (auto& column : grid.cells) {
    column[3] = 0;
    column[6] = 1;
  }
  return kestrune::visuals::terrain::build_terrain_shape(grid, 1);
}

TEST(VfxMeshLayout, GroundGridsKeptFromLastFrameEqualAFreshBuildBitForBit) {
  const TerrainShape shapes[2] = {BusyScene::ground(), moved_road_ground()};
  HeightLookup grounds[2];
  for (int g = 0; g < 2; ++g) grounds[g].assign(shapes[g]);
  struct Case {
    const char* name;
    std::size_t threads;
    // The ground of each frame, as an index into shapes.
    int (*ground_at)(int frame);
  };
  const Case cases[] = {
      {"one ground, one thread", 1, [](int) { return 0; }},
      {"one ground, three threads", 3, [](int) { return 0; }},
      {"ground swapped now and then", 3, [](int frame) { return frame / 25 % 2; }},
  };
  for (const Case& c : cases) {
    Vfx vfx;
    VfxMeshScratch scratch;
    VfxMeshBuffers want_a, want_b, other_a, other_b;
    std::size_t kept = 0;
    bool grounds_differ = false;
    for (int frame = 0; frame < 120; ++frame) {
      decals(vfx, frame);
      const int g = c.ground_at(frame);
      reference_fill(vfx, BusyScene::right, BusyScene::up, BusyScene::camera, &grounds[g], want_a, want_b);
      reference_fill(vfx, BusyScene::right, BusyScene::up, BusyScene::camera, &grounds[1 - g], other_a, other_b);
      grounds_differ = grounds_differ || !difference(want_a, other_a).empty();
      fill_vfx_buffers(vfx, BusyScene::right, BusyScene::up, BusyScene::camera, &shapes[g], scratch, c.threads);
      ASSERT_EQ(difference(want_a, scratch.additive), "") << c.name << ", additive, frame " << frame;
      ASSERT_EQ(difference(want_b, scratch.blended), "") << c.name << ", blended, frame " << frame;
      kept += kept_grids(scratch.layout);
    }
    // Most decals lie still, so most grids come from last frame; the test means something only
    // if the grounds give the decals other heights.
    EXPECT_GT(kept, 120u * 8) << c.name;
    EXPECT_TRUE(grounds_differ) << c.name;
  }
}

}  // namespace
