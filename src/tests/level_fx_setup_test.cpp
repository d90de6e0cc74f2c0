/*
 * Checks what build_level_fx makes of a level's config: the LevelFxState it returns and the
 * entities and assets it creates. The build helper runs it against a bare World, applies the
 * queued commands and hands back everything in one Built, which the tests then query. Graves come
 * from wave groups that spawn part-way along a path, while decals, shrines and flood assets come
 * from the level's modifiers. place_along and decal_style are also called directly for their edge
 * cases.
 */
#include "visuals/level_fx/setup.hpp"

#include <gtest/gtest.h>

#include "engine/render/components.hpp"
#include "visuals/props/prop_material.hpp"

namespace kestrune::visuals::level_fx {
namespace {

using namespace engine::prelude;
namespace kind = kr_sim::config::modifier_kind;

map::MapGrid grid_of_paths(std::vector<std::vector<glm::vec3>> paths) {
  map::MapGrid grid;
  grid.width = 10;
  grid.depth = 6;
  grid.cell_size = 2.0f;
  grid.cells.assign(10, std::vector<std::uint8_t>(6, 0));
  for (auto& column : grid.cells) column[2] = 1;
  grid.paths = std::move(paths);
  // main_path repeats the first path and keeps its default when there are no paths, since paths[0]
  // would then be out of range.
  if (!grid.paths.empty()) grid.main_path = grid.paths[0];
  // The grid has shrine cells in every test here, so it is the Shrines modifier that decides
  // whether the state lists any.
  grid.shrines = {{1, 1}, {4, 4}};
  return grid;
}

// spawn_at is a fraction of the path's length, and without it the group gets no grave. A group
// with no path counts for each path of the grid.
kr_sim::config::WaveEnemyGroup group(std::optional<float> spawn_at, std::optional<std::size_t> path = {}) {
  kr_sim::config::WaveEnemyGroup g;
  g.spawn_at = spawn_at;
  g.path = path;
  return g;
}

struct Built {
  World world;
  engine::assets::Assets<engine::render::Mesh> meshes;
  engine::assets::Assets<engine::render::StandardMaterial> materials;
  engine::assets::Assets<engine::render::Image> images;
  LevelFxState state;
  // Counts spawned entities instead of reading state.graves, so a test can tell that the list and
  // the world agree.
  std::size_t graves() {
    QueryState<const props::PropSurface&> q(world);
    return q.query(world).count();
  }
};

std::unique_ptr<Built> build(const kr_sim::config::LevelConfig& level, const map::MapGrid& grid,
                             std::string_view theme = "desert") {
  auto b = std::make_unique<Built>();
  // Spawns are only recorded in this queue and reach the world in apply, so a query made before
  // that would find nothing.
  CommandQueue queue;
  Commands commands(b->world, queue);
  b->state = build_level_fx(commands, b->meshes, b->materials, b->images, level, grid,
                            terrain::build_terrain_shape(grid, 0), theme_palette(theme), theme);
  queue.apply(b->world);
  return b;
}

const std::vector<glm::vec3> straight = {{-9, 0.3f, -1}, {9, 0.3f, -1}};  // 18 long

TEST(LevelFxSetup, ALevelWithoutModifiersOrMidPathGroupsSpawnsNothing) {
  kr_sim::config::LevelConfig level;
  level.waves = {kr_sim::config::WaveConfig{}};
  level.waves[0].groups = {group(std::nullopt)};
  auto b = build(level, grid_of_paths({straight}));
  EXPECT_TRUE(b->state.shrines.empty()) << "shrine cells without the modifier";
  EXPECT_TRUE(b->state.terrain_cells.empty());
  EXPECT_TRUE(b->state.graves.empty());
  EXPECT_FALSE(b->state.flood_assets);
  EXPECT_EQ(b->state.theme, "desert");
  EXPECT_EQ(b->state.cell_size, 2.0f);
  EXPECT_EQ(b->meshes.size(), 0u);
}

TEST(LevelFxSetup, GravesOnePerPathAndFraction) {
  struct Case {
    const char* name;
    std::vector<kr_sim::config::WaveEnemyGroup> groups;
    // The number of copies of the straight path. The copies coincide, so three graves from one
    // group show that graves are kept apart by path and not by position.
    std::size_t paths;
    std::size_t graves;
  } cases[] = {
      {"0.400 and 0.405 are one", {group(0.4f, 0), group(0.405f, 0)}, 1, 1},
      {"0.40 and 0.42 are two", {group(0.4f, 0), group(0.42f, 0)}, 1, 2},
      {"no path named: one per path", {group(0.5f)}, 3, 3},
      {"a path past the last is the last", {group(0.5f, 7)}, 3, 1},
      {"no paths, no graves", {group(0.5f)}, 0, 0},
  };
  for (const Case& c : cases) {
    kr_sim::config::LevelConfig level;
    level.waves = {kr_sim::config::WaveConfig{}};
    level.waves[0].groups = c.groups;
    auto b = build(level, grid_of_paths(std::vector<std::vector<glm::vec3>>(c.paths, straight)));
    EXPECT_EQ(b->state.graves.size(), c.graves) << c.name;
    EXPECT_EQ(b->graves(), c.graves) << c.name;
  }
}

TEST(LevelFxSetup, GravePlacesAlongThePath) {
  // Fractions are held between 0 and 0.95. On the 18-unit path, 1.0 becomes 0.95 x 18 = 17.1
  // units, so x = -9 + 17.1 = 8.1, while -0.2 becomes the path's start.
  struct Case {
    std::vector<glm::vec3> path;
    float fraction;
    glm::vec3 point;
    float distance;
  } cases[] = {
      {straight, 1.0f, {-9 + 0.95f * 18, 0.3f, -1}, 0.95f * 18},
      {straight, -0.2f, {-9, 0.3f, -1}, 0.0f},
      {straight, 0.5f, {0, 0.3f, -1}, 9.0f},
      // A repeated waypoint is walked past: the grave lies on the next segment.
      {{{0, 0.3f, 0}, {0, 0.3f, 0}, {0, 0.3f, 10}}, 0.5f, {0, 0.3f, 5}, 5.0f},
      {{{2, 0.3f, 3}}, 0.5f, {2, 0.3f, 3}, 0.0f},
  };
  for (const Case& c : cases) {
    const PathPlace place = place_along(c.path, c.fraction);
    EXPECT_NEAR(place.point.x, c.point.x, 1e-4f) << c.fraction;
    EXPECT_NEAR(place.point.z, c.point.z, 1e-4f) << c.fraction;
    EXPECT_NEAR(place.distance, c.distance, 1e-4f) << c.fraction;
  }
  // A zero-length segment has no direction of its own, so the next segment supplies it. When all
  // waypoints coincide, the result falls back to +x instead of a normalised zero vector.
  EXPECT_EQ(place_along({{{0, 0.3f, 0}, {0, 0.3f, 0}, {0, 0.3f, 10}}}, 0.5f).direction, glm::vec3(0, 0, 1));
  EXPECT_EQ(place_along({{{1, 0.3f, 1}, {1, 0.3f, 1}}}, 0.5f).direction, glm::vec3(1, 0, 0));
}

TEST(LevelFxSetup, FourGravesUseTheMeshesInTurn) {
  kr_sim::config::LevelConfig level;
  level.waves = {kr_sim::config::WaveConfig{}};
  // On the straight path these fractions lie at x = -7.2, -3.6, 0 and 3.6, so sorting by x
  // restores the order of the groups whatever order the query yields.
  level.waves[0].groups = {group(0.1f, 0), group(0.3f, 0), group(0.5f, 0), group(0.7f, 0)};
  auto b = build(level, grid_of_paths({straight}));
  ASSERT_EQ(b->state.graves.size(), 4u);
  QueryState<const engine::render::Mesh3d&, const Transform&, const props::PropSurface&> q(b->world);
  std::vector<std::pair<float, engine::render::Handle<engine::render::Mesh>>> by_x;
  for (auto [mesh, t, surface] : q.query(b->world)) {
    by_x.emplace_back(t.translation.x, mesh.mesh);
    EXPECT_FLOAT_EQ(t.translation.y, 0.19f);
    EXPECT_FLOAT_EQ(t.scale.x, 1.0f);
    EXPECT_EQ(surface.value, 0);
  }
  std::sort(by_x.begin(), by_x.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The first and fourth share a mesh while neighbours differ, which fits a cycle of three and
  // rules out a cycle of two.
  EXPECT_EQ(by_x[0].second, by_x[3].second);
  EXPECT_NE(by_x[0].second, by_x[1].second);
  EXPECT_NE(by_x[1].second, by_x[2].second);
}

TEST(LevelFxSetup, ModifiersGiveDecalsShrinesAndTheFlood) {
  kr_sim::config::LevelConfig level;
  kr_sim::config::LevelModifier bog, ice, shrines, flood;
  // The repeated cell stays in the state's list, so bog takes indices 0 to 2 and the ice cell
  // index 3.
  bog.kind.value = kind::Terrain{{{2, 2}, {3, 2}, {3, 2}}, 0.5f};
  ice.kind.value = kind::Terrain{{{6, 2}}, 1.0f};
  shrines.kind.value = kind::Shrines{1.5f, 1.2f};
  flood.kind.value = kind::Flood{{{{1, 2}}}};
  level.modifiers = {bog, ice, shrines, flood};
  auto b = build(level, grid_of_paths({straight}));
  ASSERT_EQ(b->state.terrain_cells.size(), 4u) << "duplicates kept";
  EXPECT_TRUE(b->state.terrain_cells[0].slowing);
  EXPECT_FALSE(b->state.terrain_cells[3].slowing) << "speed 1.0 is ice";
  // The grid is centred on the origin, so the centre of cell (2, 2) is x = 2.5 x 2 - 10 = -5 and z
  // = 2.5 x 2 - 6 = -1.
  EXPECT_EQ(b->state.terrain_cells[0].position, glm::vec3(-5.0f, 0.3f, -1.0f));
  ASSERT_EQ(b->state.shrines.size(), 2u);
  EXPECT_EQ(b->state.shrines[1].position, glm::vec3(-1.0f, 0.3f, 3.0f));
  ASSERT_TRUE(b->state.flood_assets);
  const auto& water = *b->materials.get(b->state.flood_assets->second);
  EXPECT_EQ(water.base_color, engine::render::Color::srgb(0.12f, 0.33f, 0.35f, 0.82f));
  EXPECT_FLOAT_EQ(water.uv_transform[0][0], 2.0f / 6.0f);
  QueryState<const engine::render::NotShadowCaster&, const map::MapTile&> decals(b->world);
  // One decal for each Terrain modifier, however many cells it lists. The flood adds no such
  // entity at setup, only its assets.
  EXPECT_EQ(decals.query(b->world).count(), 2u);
  // Roots on "ruins" list no cells.
  kr_sim::config::LevelConfig ruins;
  // The cells and speed are those that gave three entries above, so the theme alone empties the
  // list.
  ruins.modifiers = {bog};
  EXPECT_TRUE(build(ruins, grid_of_paths({straight}), "ruins")->state.terrain_cells.empty());
  // Ordered comparisons with NaN are false, so this pins down which style an unusable speed ends
  // up with.
  EXPECT_EQ(decal_style(std::nanf(""), "desert"), TerrainDecalStyle::Ice);
}

}  // namespace
}  // namespace kestrune::visuals::level_fx
