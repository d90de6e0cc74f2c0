/*
 * Builds gates and keeps from hand-written paths in a bare world and checks their places, facing,
 * meshes and lights. build() records the landmarks into a command queue and applies it, so the
 * returned object already holds the entities. The tests find a gate or a keep by its GateFx or
 * KeepFx component and reach its pieces through their Parent links.
 */
#include "visuals/landmarks/build.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/log.hpp"
#include "engine/render/components.hpp"
#include "engine/render/light.hpp"
#include "visuals/landmarks/components.hpp"

namespace kestrune::visuals::landmarks {
namespace {

using namespace engine::prelude;
using engine::render::Handle;
using engine::render::Mesh;

void expect_near(glm::vec3 actual, glm::vec3 expected, float tolerance, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Keeps the world together with the asset stores its handles point into, so a piece's mesh can
// still be looked up after the build.
struct Built {
  World world;
  engine::assets::Assets<Mesh> meshes;
  engine::assets::Assets<engine::render::StandardMaterial> materials;
  engine::assets::Assets<engine::render::Image> images;

  template <class Fx>
  std::vector<Entity> roots() {
    QueryState<Entity, const Fx&> q(world);
    std::vector<Entity> out;
    for (auto [e, fx] : q.query(world)) out.push_back(e);
    return out;
  }
  // Goes through every Parent link in the world and finds direct children only.
  std::vector<Entity> children(Entity root) {
    std::vector<Entity> out;
    QueryState<Entity, const Parent&> q(world);
    for (auto [e, parent] : q.query(world))
      if (parent.get() == root) out.push_back(e);
    return out;
  }
  // The meshes' vertex positions of the children of `root`, in spawn order.
  std::vector<std::vector<glm::vec3>> shapes(Entity root) {
    // Children without a Mesh3d are passed over, so an index here counts drawn pieces, not
    // children.
    std::vector<std::vector<glm::vec3>> out;
    for (Entity e : children(root))
      if (const auto* mesh = world.get<engine::render::Mesh3d>(e)) out.push_back(meshes.get(mesh->mesh)->positions);
    return out;
  }
};

std::unique_ptr<Built> build(std::vector<std::vector<glm::vec3>> paths) {
  // The level stays raised for the rest of the process, not just for this build.
  engine::log::get("kestrune::visuals::textures")->set_level(spdlog::level::err);
  auto b = std::make_unique<Built>();
  map::MapGrid grid;
  grid.width = 20;
  grid.depth = 20;
  grid.cell_size = 1.0f;
  grid.paths = std::move(paths);
  if (!grid.paths.empty()) grid.main_path = grid.paths[0];
  CommandQueue queue;
  Commands commands(b->world, queue);
  build_landmarks(commands, b->meshes, b->materials, b->images, tower_models::TowerParts{}, grid, landmark_ground,
                  landmark_textures(OV_SOURCE_DIR));
  // Until the queue is applied the world holds no landmark; the calls above only record them.
  queue.apply(b->world);
  return b;
}

TEST(Landmarks, APathAlongZFacesTheGateDownItAndTurnsTheKeepBack) {
  auto b = build({{{0.0f, 0.3f, -6.0f}, {0.0f, 0.3f, 6.0f}}});
  ASSERT_EQ(b->roots<GateFx>().size(), 1u);
  ASSERT_EQ(b->roots<KeepFx>().size(), 1u);
  const Entity gate = b->roots<GateFx>()[0], keep = b->roots<KeepFx>()[0];
  const Transform& g = *b->world.get<Transform>(gate);
  expect_near(g.translation, {0.0f, 0.18f, -6.0f}, 1e-6f, "gate root");
  // The sign of w is left open, since a quaternion and its negation are the same rotation.
  EXPECT_NEAR(std::abs(g.rotation.w), 1.0f, 1e-6f) << "no rotation";
  const Transform& k = *b->world.get<Transform>(keep);
  expect_near(k.rotation * glm::vec3(0.0f, 0.0f, 1.0f), {0.0f, 0.0f, -1.0f}, 1e-6f, "keep looks back along the path");
  // Only the root is a map tile. Clearing a level despawns each tile together with its children,
  // so a tagged child would be despawned twice.
  EXPECT_TRUE(b->world.get<map::MapTile>(gate) && b->world.get<map::MapTile>(keep));
  for (Entity child : b->children(keep)) EXPECT_FALSE(b->world.get<map::MapTile>(child));
  expect_near(b->world.get<GateFx>(gate)->facing, {0.0f, 0.0f, 1.0f}, 1e-6f, "facing");
  EXPECT_EQ(b->world.get<GateFx>(gate)->flash, 0.0f);
}

TEST(Landmarks, AKeepAfterALastSegmentAlongX) {
  auto b = build({{{0.0f, 0.3f, 0.0f}, {10.0f, 0.3f, 0.0f}}});
  const KeepFx& fx = *b->world.get<KeepFx>(b->roots<KeepFx>().at(0));
  ASSERT_EQ(fx.fire_points.size(), 2u);
  // The root stands at (10, 0.18, 0) with its local +Z turned to -X, so a local (x, y, z) lands at
  // (10 - z, 0.18 + y, x). The left brazier's (-0.67, 0.66, 1.31) becomes (8.69, 0.84, -0.67).
  expect_near(fx.fire_points[0], {8.69f, 0.84f, -0.67f}, 1e-5f, "left brazier");
  expect_near(fx.fire_points[1], {8.69f, 0.84f, 0.67f}, 1e-5f, "right brazier");
  expect_near(fx.center, {10.2f, 1.38f, 0.0f}, 1e-5f, "centre");
  // The order matters, because smoke starts at the first points as lives fall: the low ones lead
  // and the central tower comes last.
  ASSERT_EQ(fx.damage_points.size(), 9u);
  const float heights[] = {1.78f, 1.78f, 1.78f, 1.78f, 2.25f, 2.25f, 2.25f, 2.25f, 3.31f};
  for (std::size_t i = 0; i < 9; ++i) EXPECT_NEAR(fx.damage_points[i].y, 0.18f + heights[i], 1e-5f) << i;
  expect_near(fx.damage_points[8], {10.28f, 3.49f, 0.0f}, 1e-5f, "the central tower's apex");
  EXPECT_EQ(fx.hit, 0.0f);
}

TEST(Landmarks, TheGatesPortalStandsAtAFixedHeight) {
  // The path's own height is ignored, so 0.3 and 4.0 both give a portal at 1.23.
  for (const float y : {0.3f, 4.0f}) {
    auto b = build({{{2.0f, y, 0.0f}, {2.0f, y, 5.0f}}});
    expect_near(b->world.get<GateFx>(b->roots<GateFx>().at(0))->position, {2.0f, 1.23f, 0.0f}, 1e-6f, "portal");
  }
}

TEST(Landmarks, GatesVaryByIndexKeepsDoNot) {
  auto b = build({{{-5.0f, 0.3f, -8.0f}, {-5.0f, 0.3f, 8.0f}}, {{5.0f, 0.3f, -8.0f}, {5.0f, 0.3f, 7.0f}}});
  const auto gates = b->roots<GateFx>(), keeps = b->roots<KeepFx>();
  ASSERT_EQ(gates.size(), 2u);
  ASSERT_EQ(keeps.size(), 2u);
  // Vertex positions are local to their piece, so the gates' different places on the map cannot
  // make these lists differ.
  const auto first = b->shapes(gates[0]), second = b->shapes(gates[1]);
  ASSERT_EQ(first.size(), second.size());
  EXPECT_NE(first[0], second[0]) << "dais";
  EXPECT_NE(first[1], second[1]) << "cracks";
  EXPECT_EQ(b->shapes(keeps[0]), b->shapes(keeps[1]));
  // Each gate's light flickers with its index as the phase.
  for (std::size_t g = 0; g < 2; ++g) {
    std::vector<float> phases;
    for (Entity child : b->children(gates[g]))
      if (const auto* flicker = b->world.get<Flicker>(child)) phases.push_back(flicker->phase);
    // Comparing whole lists also proves that each gate has exactly one flickering child.
    EXPECT_EQ(phases, std::vector<float>{static_cast<float>(g)});
  }
}

TEST(Landmarks, IdenticalPiecesShareOneMesh) {
  auto b = build({{{0.0f, 0.3f, -6.0f}, {0.0f, 0.3f, 6.0f}}});
  const Entity keep = b->roots<KeepFx>().at(0);
  std::size_t pieces = 0;
  std::set<std::uint64_t> meshes;
  for (Entity child : b->children(keep)) {
    if (const auto* mesh = b->world.get<engine::render::Mesh3d>(child)) {
      ++pieces;
      // Equal handles hash alike, so the set grows with distinct meshes while the counter grows
      // with pieces.
      meshes.insert(std::hash<Handle<Mesh>>{}(mesh->mesh));
    }
  }
  // 89 pieces; among them nineteen windows in four sizes, nine towers with three roof sizes and
  // one finial, three banners in two sizes and two bowls take 39 meshes.
  EXPECT_EQ(pieces, 89u);
  EXPECT_EQ(meshes.size(), 39u);
  std::vector<float> lights;
  for (Entity child : b->children(keep))
    if (const auto* light = b->world.get<engine::render::PointLight>(child)) lights.push_back(light->intensity);
  EXPECT_EQ(lights, (std::vector<float>{9000.0f, 9000.0f, 14000.0f}));
}

TEST(Landmarks, ALevelWithoutPathsGetsNeither) {
  // A path of one point has no segment to take a heading from, so it is treated like a level with
  // no path.
  for (const auto& paths : {std::vector<std::vector<glm::vec3>>{}, std::vector<std::vector<glm::vec3>>{{{1, 0.3f, 1}}}}) {
    auto b = build(paths);
    EXPECT_TRUE(b->roots<GateFx>().empty());
    EXPECT_TRUE(b->roots<KeepFx>().empty());
    // Looks at the whole world, so a loose piece without a root would be noticed too.
    QueryState<const engine::render::Mesh3d&> drawn(b->world);
    EXPECT_EQ(drawn.query(b->world).count(), 0u);
  }
}

}  // namespace
}  // namespace kestrune::visuals::landmarks
