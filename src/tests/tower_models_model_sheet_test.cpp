// Every tower kind at every model level and in both branch looks, drawn offscreen in one picture.
#include "tower_models_fixture.hpp"

#include "visuals/animate/spin_bob.hpp"
#include "visuals/tower_models/animate_models.hpp"

#include "engine/render/renderer.hpp"

#include <cstdlib>

namespace {

using namespace tower_models_test;
using namespace engine::render;

constexpr std::uint32_t width = 1800;
constexpr std::uint32_t height = 1400;

TEST(TowerModelSheet, EveryKindLevelAndBranchStandsWhole) {
  // Each update counts as half a second. The constructor has already run one update, so the part
  // library exists before the first view is spawned.
  ModelApp m(true, 0.5);
  if (!m.app.world().resource<RenderBackend>()->renderer) GTEST_SKIP() << "no offscreen GPU context";
  // Added after that first update, because the fixture does not register the growth animation
  // itself.
  m.app.add_systems(Update, system(visuals::tower_models::animate_grow, "animate_grow"));
  const RenderStores stores = *find_render_stores(m.app.world());
  // Two pictures, the first four kinds and the last four.
  const Handle<Image> targets[2] = {stores.images.add(Image::target(width, height)),
                                    stores.images.add(Image::target(width, height))};
  struct Look {
    std::uint32_t level;
    std::optional<std::size_t> branch;
  };
  // Levels 1 and 2 have no branch, while levels 3 to 5 appear once for each of the two branches.
  const Look looks[] = {{1, std::nullopt}, {2, std::nullopt}, {3, 0}, {4, 0}, {5, 0}, {3, 1}, {4, 1}, {5, 1}};
  const auto& kinds = game_config()->towers;
  std::vector<glm::vec3> spots;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    for (std::size_t l = 0; l < std::size(looks); ++l) {
      // Looks spread along x from -7.7 to 7.7, kinds along z. Kind 5 has k % 4 = 1 and stands at z
      // = -1.5 + 40 = 38.5. The 80 units between the two groups keep each out of the other's
      // picture.
      const glm::vec3 at{(static_cast<float>(l) - 3.5f) * 2.2f, 0.5f,
                         (static_cast<float>(k % 4) - 1.5f) * 3.0f + (k < 4 ? -40.0f : 40.0f)};
      spots.push_back(at);
      m.view(kinds[k].id, looks[l].level, looks[l].branch, at);
    }
  }
  m.app.world().resource_mut<ClearColor>()->color = Color::srgb(0.12f, 0.3f, 0.4f);
  DirectionalLight sun;
  sun.illuminance = 9000.0f;
  m.app.world().spawn(sun, Transform::from_xyz(0, 10, 0).looking_at({2.0f, 0, 3.0f}));
  m.app.world().insert_resource(AmbientLight{Color::srgb(0.75f, 0.8f, 0.9f), 900.0f});
  for (int half = 0; half < 2; ++half) {
    Camera3d camera;
    camera.target = targets[half];
    camera.projection.fov_y = 0.6f;
    // The order also serves as the index of the camera's picture when the pixels are checked
    // below.
    camera.order = half;
    const float z = half == 0 ? -40.0f : 40.0f;
    m.app.world().spawn(camera, Transform::from_xyz(0.0f, 13.0f, z + 21.0f).looking_at({0, 0.9f, z + 0.3f}));
  }
  for (int i = 0; i < 4; ++i) m.app.update();  // built, grown in
  std::vector<std::uint8_t> pictures[2];
  for (int half = 0; half < 2; ++half) {
    pictures[half] = m.app.world().resource_mut<RenderBackend>()->renderer->read_pixels(targets[half]);
    ASSERT_EQ(pictures[half].size(), std::size_t{width} * height * 4);
    if (const char* dir = std::getenv("OV_RENDER_TEST_PNG")) {
      std::filesystem::create_directories(dir);
      write_png(std::string(dir) + "/tower_models_sheet_" + std::to_string(half + 1) + ".png", width, height, pictures[half]);
    }
  }
  // Every tower covers its spot with something other than the background.
  QueryState<const Camera3d&, const GlobalTransform&> cameras(m.app.world());
  std::size_t empty = 0;
  cameras.query(m.app.world()).for_each([&](const Camera3d& c, const GlobalTransform& g) {
    // Rebuilt from the camera entity's own transform and projection, so spots are projected the
    // way the picture was drawn.
    Camera projected;
    projected.world = g.matrix;
    projected.projection = c.projection;
    const auto& px = pictures[c.order];
    for (std::size_t s = 0; s < spots.size(); ++s) {
      // Spots were stored kind by kind with eight looks each, so s / 8 is the kind and s % 8 the
      // look. Spot 37 is kind 4, look 5, and belongs to the second picture.
      if ((s / std::size(looks) < 4) != (c.order == 0)) continue;
      // Aims 0.3 above the base, at the body of the tower and not at its foot.
      const auto p = world_to_viewport(projected, {width, height}, spots[s] + glm::vec3(0.0f, 0.3f, 0.0f));
      ASSERT_TRUE(p);
      const std::size_t i = (static_cast<std::size_t>(p->y) * width + static_cast<std::size_t>(p->x)) * 4;
      const int r = px[i], g2 = px[i + 1], b = px[i + 2];
      // The top left corner shows the background.
      if (std::abs(r - px[0]) + std::abs(g2 - px[1]) + std::abs(b - px[2]) < 12) {
        ++empty;
        // Not fatal, so one run lists every missing kind and look.
        ADD_FAILURE() << game_config()->towers[s / std::size(looks)].id << ", look " << s % std::size(looks) << " is missing";
      }
    }
  });
  EXPECT_EQ(empty, 0u);
}

}  // namespace
