/*
 * Runs build_vfx_meshes in a headless app and reads the two meshes it fills. A test puts
 * particles, sprites, beams or trails into the Vfx resource and runs a frame; the system turns
 * each into a quad of four vertices in the additive or the blended mesh, using the one main
 * camera. The tests cover the order of the quads, the placeholder for an empty list, the reuse of
 * vertex storage, the normals, and rings that follow the terrain.
 */
#include "visuals/vfx/mod/build_meshes.hpp"

#include "road_grid_fixture.hpp"
#include "visuals/terrain/height.hpp"
#include "visuals/vfx/mod/build_assets.hpp"
#include "visuals/vfx/mod/particle_quad.hpp"

#include "engine/app/app.hpp"
#include "engine/app/headless.hpp"
#include "engine/app/schedules.hpp"
#include "engine/transform/transform.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace {

using namespace kestrune::visuals::vfx;
using engine::render::Mesh;
using MeshStore = engine::assets::Assets<Mesh>;
using engine::transform::Transform;

// A headless app with the effect assets built and a main camera at (0, 0, 10) looking at the
// origin; each frame builds the meshes.
struct MeshFixture {
  engine::app::App app;
  MeshFixture() {
    app.add_plugins(engine::app::HeadlessPlugins{});
    app.insert_resource(engine::assets::Assets<engine::render::Image>{});
    app.insert_resource(MeshStore{});
    app.insert_resource(engine::assets::Assets<engine::render::StandardMaterial>{});
    app.add_systems(engine::app::Startup, build_vfx_assets);
    app.add_systems(engine::app::Update, build_vfx_meshes);
    // Runs the startup system, which creates the resources that vfx() and mesh() dereference.
    // There is no camera yet at this point.
    app.update();
  }
  // Its global transform is propagated by the frame run here.
  engine::ecs::Entity spawn_camera() {
    // Each call adds another camera. Looking from +z at the origin, the view has +x to the right,
    // which the expected vertex positions rely on.
    const engine::ecs::Entity camera = app.world().spawn(
        Transform::from_xyz(0, 0, 10).looking_at(glm::vec3(0)), kestrune::input::MainCamera{});
    app.update();
    return camera;
  }
  Vfx& vfx() { return *app.world().resource_mut<Vfx>(); }
  const Mesh& mesh(bool blended) {
    const VfxAssets& assets = *app.world().resource<VfxAssets>();
    return *app.world().resource<MeshStore>()->get(blended ? assets.blended_mesh : assets.additive_mesh);
  }
};

VfxParticle dot_at(glm::vec3 position, std::uint8_t cell) {
  VfxParticle p;
  p.position = position;
  p.lifetime = 1.0f;
  p.cell = cell;
  return p;
}

// Three vertices cannot come from effects, which add four per quad, so the count alone tells the
// placeholder from real content.
bool is_placeholder(const Mesh& m) {
  return m.positions.size() == 3 && m.indices == std::vector<std::uint32_t>{0, 1, 2};
}

TEST(VfxBuildMeshes, WithoutEffectsBothMeshesHoldThePlaceholder) {
  MeshFixture f;
  f.spawn_camera();
  f.app.update();
  EXPECT_TRUE(is_placeholder(f.mesh(false)));
  EXPECT_TRUE(is_placeholder(f.mesh(true)));
  // With all colour channels and alpha at zero, the placeholder triangle adds nothing to the
  // picture.
  for (const glm::vec4& c : f.mesh(false).colors) EXPECT_EQ(c, glm::vec4(0.0f));
}

TEST(VfxBuildMeshes, FillsAdditiveAndBlendedInDrawOrder) {
  MeshFixture f;
  f.spawn_camera();
  Vfx& vfx = f.vfx();
  vfx.additive_particles.push_back(dot_at({0, 0, 0}, 0));
  vfx.additive_sprites.push_back(
      make_sprite({1, 0, 0}, 1, 1.0f, glm::vec4(1), 0.0f, ParticleKind::Billboard));
  vfx.blended_sprites.push_back(make_sprite({0, 0, 0}, 2, 1.0f, glm::vec4(1), 0.0f, ParticleKind::Billboard));
  // Near, far, middle: drawn far, middle, near.
  vfx.blended_particles = {dot_at({0, 0, 5}, 3), dot_at({0, 0, -5}, 4), dot_at({0, 0, 0}, 5)};
  vfx.beams.push_back(VfxBeam{glm::vec4(1), {0, 0, 0}, {1, 0, 0}, 0.1f});
  const std::uint32_t trail =
      vfx.start_trail(TrailStyle{glm::vec4(1), glm::vec4(1), 0.2f, 1.0f, true}, {0, 0, 0});
  vfx.extend_trail(trail, {1, 0, 0});
  f.app.update();

  const Mesh& additive = f.mesh(false);
  ASSERT_EQ(additive.positions.size(), 3u * 4u);
  // A quad of size 1 begins half a unit left of its centre: the particle at x 0 gives -0.5 and the
  // sprite at x 1 gives 0.5.
  EXPECT_NEAR(additive.positions[0].x, -0.5f, 1e-5f);  // the particle first, then the sprite
  EXPECT_NEAR(additive.positions[4].x, 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(additive.uv0[8].x, strip_u);  // the beam last

  const Mesh& blended = f.mesh(true);
  // One sprite, three particles and one trail segment. Seen from z 10, the particles with cells 4,
  // 5 and 3 are 15, 10 and 5 away, so they are drawn in that order; the sprite comes before them
  // although it is not the farthest.
  ASSERT_EQ(blended.positions.size(), 5u * 4u);
  // The atlas has five columns, each 0.2 wide in u, so the whole part of the division is the
  // column of the cell.
  const auto cell_column = [&](std::size_t quad) { return static_cast<int>(blended.uv0[quad * 4].x / 0.2f); };
  EXPECT_EQ(cell_column(0), 2);                 // the sprite
  EXPECT_EQ(cell_column(1), 4);                 // far
  EXPECT_EQ(cell_column(2), 0);                 // middle: cell 5 is column 0
  EXPECT_EQ(cell_column(3), 3);                 // near
  EXPECT_FLOAT_EQ(blended.uv0[16].x, strip_u);  // the blended trail
  EXPECT_FALSE(blended.validate().has_value());
}

TEST(VfxBuildMeshes, WithoutExactlyOneMainCameraTheMeshesKeepTheirContent) {
  MeshFixture f;
  const engine::ecs::Entity camera = f.spawn_camera();
  f.vfx().additive_particles.push_back(dot_at({0, 0, 0}, 0));
  f.app.update();
  ASSERT_EQ(f.mesh(false).positions.size(), 4u);
  f.vfx().additive_particles.clear();
  // spawn_camera runs a frame itself, now with two cameras. Had the system picked either of them,
  // the emptied list would have turned the mesh into the placeholder.
  f.spawn_camera();
  f.app.update();
  EXPECT_EQ(f.mesh(false).positions.size(), 4u);
  // With one camera left the mesh is built again, and only now does the emptied list show.
  f.app.world().despawn(camera);
  f.app.update();
  EXPECT_TRUE(is_placeholder(f.mesh(false)));
}

TEST(VfxBuildMeshes, ASteadyLoadReusesTheSameStorage) {
  MeshFixture f;
  f.spawn_camera();
  for (int i = 0; i < 100; ++i) f.vfx().additive_particles.push_back(dot_at({0.01f * i, 0, 0}, 0));
  // Two frames to warm both sets of lists; they then take turns.
  f.app.update();
  f.app.update();
  // Only the addresses are compared: two sets of lists alternate, so every other frame must come
  // back to the same memory, with no new allocation.
  const glm::vec3* first = f.mesh(false).positions.data();
  f.app.update();
  const glm::vec3* second = f.mesh(false).positions.data();
  f.app.update();
  EXPECT_EQ(f.mesh(false).positions.data(), first);
  f.app.update();
  EXPECT_EQ(f.mesh(false).positions.data(), second);
}

// Normals are not rewritten each frame: the lists the meshes hand back must keep holding them
// as the load grows, shrinks, empties to the placeholder and grows again.
TEST(VfxBuildMeshes, EveryVertexKeepsTheEffectNormalAsTheLoadChanges) {
  MeshFixture f;
  f.spawn_camera();
  // The repeated loads 0 and 650 let both alternating sets of lists go through the same size, and
  // 900 straight after empty frames makes the lists grow beyond their earlier peak of 400.
  const int loads[] = {40, 400, 7, 0, 0, 900, 3, 650, 650, 1};
  for (const int load : loads) {
    f.vfx().additive_particles.clear();
    f.vfx().blended_particles.clear();
    for (int i = 0; i < load; ++i) {
      f.vfx().additive_particles.push_back(dot_at({0.01f * i, 0, 0}, 0));
      // Every third particle also goes into the blended mesh, so the two meshes differ in size: a
      // load of 40 gives 40 and 14 quads.
      if (i % 3 == 0) f.vfx().blended_particles.push_back(dot_at({0, 0.01f * i, 0}, 4));
    }
    f.app.update();
    for (const bool blended : {false, true}) {
      const Mesh& m = f.mesh(blended);
      ASSERT_EQ(m.normals.size(), m.positions.size()) << "load " << load;
      for (const glm::vec3& n : m.normals) ASSERT_EQ(n, effect_normal) << "load " << load << ", blended " << blended;
    }
  }
}

// The ground of a ring on a field cell, before and after that cell is sunk in place.
TEST(VfxBuildMeshes, GroundRingsFollowTheLevelsShapeAfterItChangesInPlace) {
  using kestrune::visuals::terrain::TerrainShape;
  using kestrune::visuals::terrain::terrain_height;
  MeshFixture f;
  f.spawn_camera();
  f.app.world().insert_resource(kestrune::visuals::terrain::build_terrain_shape(kestrune::tests::road_grid(), 1));
  VfxParticle ring = dot_at({-9.0f, 0.3f, -7.0f}, ring_cell);
  ring.kind = ParticleKind::Ground;
  f.vfx().additive_particles.push_back(ring);
  const auto heights = [&] {
    std::vector<float> y;
    const TerrainShape& shape = *f.app.world().resource<TerrainShape>();
    for (const glm::vec3& p : f.mesh(false).positions) {
      // The ring ignores the particle's own height of 0.3: each vertex takes the ground below it,
      // at least 0.16, plus 0.04, so none lies under 0.2. The comparison is exact because both
      // sides do the same arithmetic.
      EXPECT_EQ(p.y, std::max(terrain_height(shape, p.x, p.z), 0.16f) + 0.04f) << p.x << ", " << p.z;
      y.push_back(p.y);
    }
    return y;
  };
  f.app.update();
  const std::vector<float> before = heights();
  f.app.update();
  EXPECT_EQ(heights(), before);
  // Index 11 is column 1 of row 1 in a grid ten cells wide. The resource is edited, not replaced,
  // so heights remembered from earlier frames must be dropped when its contents change.
  f.app.world().resource_mut<TerrainShape>()->blocked_mask[1 * 10 + 1] = 1;
  f.app.update();
  EXPECT_NE(heights(), before);
}

}  // namespace
