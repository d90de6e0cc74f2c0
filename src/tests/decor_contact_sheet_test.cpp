// Every scenery builder, three seeds each, drawn offscreen in one picture lit from above.
#include "scenery_catalogue.hpp"

#include "engine/app/headless.hpp"
#include "engine/mesh/shapes.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "engine/transform/transform.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace engine::render;
using engine::transform::Transform;

constexpr std::uint32_t width = 1800;
constexpr std::uint32_t height = 1200;
constexpr int columns = 6;  // two builders of three seeds per row
// Distance between neighbouring centres in a row. Pieces are scaled to at most 1.5, which leaves a
// gap of at least half a unit between centred neighbours.
constexpr float cell = 2.0f;
// The camera looks down at a slant of about 41 degrees, so a tall piece hides some of the ground
// behind it and rows need more room than columns.
constexpr float row_spacing = 2.6f;
// Used both to clear the picture and to decide which pixels are covered, so the two cannot drift
// apart.
const Color background = Color::srgb(0.16f, 0.17f, 0.2f);

// Centres the sheet on the origin and pushes columns 3 to 5 half a unit right, which separates the
// two builders of a row. Index 7 of 4 rows is row 1, column 1, at x = -3 and z = -1.3.
glm::vec3 cell_centre(std::size_t index, int rows) {
  const int row = static_cast<int>(index) / columns;
  const int column = static_cast<int>(index) % columns;
  return {(static_cast<float>(column) - (columns - 1) * 0.5f) * cell + (column >= 3 ? 0.5f : 0.0f), 0.0f,
          (static_cast<float>(row) - (rows - 1) * 0.5f) * row_spacing};
}

TEST(SceneryContactSheet, EveryBuilderDrawsInItsCell) {
  engine::app::App app;
  app.add_plugins(engine::app::HeadlessPlugins{}, RenderPlugin(RenderPlugin::Surface::Offscreen));
  if (!app.world().resource<RenderBackend>()->renderer) GTEST_SKIP() << "no offscreen GPU context";
  const RenderStores stores = *find_render_stores(app.world());
  const Handle<Image> target = stores.images.add(Image::target(width, height));
  StandardMaterial matte;
  matte.perceptual_roughness = 0.85f;
  matte.double_sided = true;  // grass blades and lily pads are seen from both sides
  // One material serves all pieces, so they differ just by their meshes.
  const auto material = stores.materials.add(matte);

  const auto entries = scenery_catalogue::entries();
  // Rounds up to whole rows: 7 builders make 21 pieces, and (21 + 5) / 6 gives 4 rows.
  const int rows = static_cast<int>((entries.size() * 3 + columns - 1) / columns);
  std::vector<glm::vec3> centres;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    for (std::uint32_t k = 0; k < 3; ++k) {
      Mesh mesh = entries[e].build(k + 1);
      // A value here is a complaint about the mesh, so a malformed one ends the test before
      // anything is drawn.
      ASSERT_FALSE(mesh.validate().has_value()) << entries[e].name;
      // Each piece scaled to fit its cell, so pebbles and trees show alike.
      const Aabb box = mesh.bounds();
      const glm::vec3 size = box.max - box.min;
      // The longest side becomes 1.5 units: a tree 3 units high is halved, a pebble 0.1 wide grows
      // fifteenfold.
      const float scale = 1.5f / std::max({size.x, size.y, size.z});
      const glm::vec3 centre = cell_centre(e * 3 + k, rows);
      // Stored in builder and seed order, so index i later leads back to builder i / 3 and seed i
      // % 3 + 1.
      centres.push_back(centre);
      // Scaling works from the mesh origin, so the lowest point ends up at min.y times the scale.
      // Subtracting that stands the piece on the ground plane.
      Transform t = Transform::from_translation(centre - glm::vec3(0.0f, box.min.y * scale, 0.0f));
      t.scale = glm::vec3(scale);
      app.world().spawn(Mesh3d{stores.meshes.add(std::move(mesh))}, MeshMaterial3d{material}, t);
    }
  }
  app.world().resource_mut<ClearColor>()->color = background;
  DirectionalLight sun;
  sun.illuminance = 9000.0f;
  app.world().spawn(sun,
                    Transform::from_xyz(0, 10, 0).looking_at({1.5f, 0, 2.0f}));
  app.world().insert_resource(AmbientLight{Color::srgb(0.75f, 0.8f, 0.9f), 900.0f});
  Camera3d camera;
  camera.target = target;
  // The coverage check reads this angle back from the camera, but repeats the look-at point by
  // hand, so a moved target must be changed in both places.
  camera.projection.fov_y = 0.53f;
  const glm::vec3 eye{0.0f, 24.0f, 30.0f};
  app.world().spawn(camera, Transform::from_translation(eye).looking_at({0, 0, 2.0f}));
  app.update();
  app.update();
  const std::vector<std::uint8_t> px = app.world().resource_mut<RenderBackend>()->renderer->read_pixels(target);
  // Saved before the coverage checks, so the picture exists when one of them fails.
  if (const char* dir = std::getenv("OV_RENDER_TEST_PNG")) {
    std::filesystem::create_directories(dir);
    write_png(std::string(dir) + "/scenery_contact_sheet.png", width, height, px);
  }
  // Every cell shows its piece: some pixels around the cell's centre differ from the background.
  const glm::mat4 view = glm::lookAt(eye, glm::vec3(0, 0, 2.0f), glm::vec3(0, 1, 0));
  const glm::mat4 proj = glm::perspective(camera.projection.fov_y, float(width) / float(height), 0.1f, 100.0f);
  const auto bg = background.to_srgba();
  for (std::size_t i = 0; i < centres.size(); ++i) {
    // Aims 0.4 above the ground, inside the body of a piece and not at its foot.
    const glm::vec4 clip = proj * view * glm::vec4(centres[i] + glm::vec3(0, 0.4f, 0), 1.0f);
    const int cx = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * width);
    // Image rows run downwards while clip y runs upwards, hence the subtraction. A y of 0.5 after
    // the division lands on row 300 of 1200.
    const int cy = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * height);
    int covered = 0;
    // A window of 60 by 60 pixels around the centre, cut off at the picture's edges so no index
    // leaves the buffer.
    for (int y = std::max(cy - 30, 0); y < std::min(cy + 30, int(height)); ++y) {
      for (int x = std::max(cx - 30, 0); x < std::min(cx + 30, int(width)); ++x) {
        const std::uint8_t* p = &px[(std::size_t(y) * width + x) * 4];
        if (std::abs(p[0] - bg[0] * 255.0f) + std::abs(p[1] - bg[1] * 255.0f) + std::abs(p[2] - bg[2] * 255.0f) > 30.0f) {
          ++covered;
        }
      }
    }
    // More than 60 of up to 3,600 pixels must differ, low enough for thin pieces such as grass.
    EXPECT_GT(covered, 60) << entries[i / 3].name << " seed " << i % 3 + 1;
  }
}

}  // namespace
