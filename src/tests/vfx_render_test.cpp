/*
 * Renders one scene of particles, a trail, sprites and a beam into an offscreen image and checks
 * the brightness of chosen pixels. RenderFixture builds the app, emit_scene fills the long-lived
 * pools once, and draw_each_frame adds the one-frame entries between the tick and the mesh build.
 * The test then reads the image back, uses project to find where a world point landed and
 * brightest to read a channel around it. Without a renderer the test is skipped.
 */
#include "input/main_camera.hpp"
#include "visuals/terrain/shape.hpp"
#include "visuals/vfx/mod/build_meshes.hpp"
#include "visuals/vfx/mod/register.hpp"
#include "visuals/vfx/mod/tick.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include "engine/app/headless.hpp"
#include "engine/app/schedules.hpp"
#include "engine/mesh/shapes.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace kestrune::visuals::vfx;
using namespace engine::render;
using engine::transform::Transform;

constexpr std::uint32_t width = 320;
constexpr std::uint32_t height = 200;
const glm::vec3 eye{0.0f, 5.0f, 9.0f};

// Offscreen app with the effect systems, a dark ground and the main camera drawing into an image.
struct RenderFixture {
  engine::app::App app;
  Handle<Image> target;
  // Stays false when no renderer could be made. The constructor then returns early, before
  // register_vfx, so vfx() and pixels() may be used only after this has been checked.
  bool ready = false;
  RenderFixture() {
    app.add_plugins(engine::app::HeadlessPlugins{}, RenderPlugin(RenderPlugin::Surface::Offscreen));
    if (!app.world().resource<RenderBackend>()->renderer) return;
    ready = true;
    app.insert_resource(engine::time::TimeUpdateStrategy::manual_duration(engine::time::seconds(1.0 / 60)));
    register_vfx(app);
    const RenderStores stores = *find_render_stores(app.world());
    target = stores.images.add(Image::target(width, height));
    StandardMaterial ground;
    ground.base_color = Color::srgb(0.12f, 0.14f, 0.12f);
    // No light is spawned in this scene; unlit keeps the ground at its own dark colour.
    ground.unlit = true;
    app.world().spawn(Mesh3d{stores.meshes.add(engine::mesh::plane(8.0f, 8.0f))},
                      MeshMaterial3d{stores.materials.add(ground)}, Transform{});
    app.world().resource_mut<ClearColor>()->color = Color::black();
    Camera3d camera;
    camera.target = target;
    // Without tone mapping the thresholds in the test compare with the colours as they were drawn,
    // not with a remapped curve.
    camera.tonemapping = Tonemapping::None;
    app.world().spawn(camera, Transform::from_translation(eye).looking_at(glm::vec3(0)),
                      kestrune::input::MainCamera{});
    // Spends the first frame, whose clock step is 0, before the test emits anything.
    app.update();
  }
  Vfx& vfx() { return *app.world().resource_mut<Vfx>(); }
  std::vector<std::uint8_t> pixels() {
    return app.world().resource_mut<RenderBackend>()->renderer->read_pixels(target);
  }
};

// Where a world point lands in the image (pixels, rows from the top).
glm::ivec2 project(glm::vec3 world) {
  // Must repeat the fixture's camera: the same eye, looking at the origin. The origin itself
  // therefore lands in the middle of the image, at (160, 100).
  const glm::mat4 view = glm::lookAt(eye, glm::vec3(0), glm::vec3(0, 1, 0));
  // The near and far planes affect depth alone, so their values do not move the projected pixel.
  // The field of view does, and is taken from the default Perspective.
  const glm::mat4 proj = glm::perspective(Perspective{}.fov_y, float(width) / float(height), 0.1f, 100.0f);
  const glm::vec4 clip = proj * view * glm::vec4(world, 1.0f);
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  // Rows count downwards while ndc y points up, hence the minus: ndc y = 1 is row 0.
  return {static_cast<int>((ndc.x * 0.5f + 0.5f) * width), static_cast<int>((0.5f - ndc.y * 0.5f) * height)};
}

// The brightest value of a channel in a small window around a pixel.
int brightest(const std::vector<std::uint8_t>& px, glm::ivec2 at, int channel) {
  int best = 0;
  // The window of 9 by 9 pixels absorbs rounding and is cut at the image borders. A point well
  // outside the image leaves the loops empty and yields 0.
  for (int y = std::max(at.y - 4, 0); y <= std::min(at.y + 4, int(height) - 1); ++y) {
    for (int x = std::max(at.x - 4, 0); x <= std::min(at.x + 4, int(width) - 1); ++x) {
      // Four bytes per pixel, row after row: channel 0 at (8, 192) is byte (192 x 320 + 8) x 4 =
      // 245792.
      best = std::max<int>(best, px[(std::size_t(y) * width + x) * 4 + channel]);
    }
  }
  return best;
}

void emit_scene(Vfx& vfx) {
  EmitterSpec fire;
  fire.count = 60;
  fire.ramp = ColorRamp{{2.0f, 0.9f, 0.2f, 1.0f}, {1.5f, 0.4f, 0.05f, 0.9f}, {0.5f, 0.1f, 0.0f, 0.0f}, 0.4f};
  // Thirty seconds against frames of 1/60 s: the particles are still close to their starting
  // colour when the image is read.
  fire.lifetime = {30.0f, 30.0f};
  fire.size = {0.4f, 0.7f};
  fire.radius = 0.5f;
  fire.cell = 0;
  vfx.emit_burst(fire, {-3.0f, 1.0f, 0.0f}, {0, 1, 0});

  // Copies fire and overrides what differs, so lifetime and radius carry over. A change to fire
  // changes the smoke and the flare too.
  EmitterSpec smoke = fire;
  smoke.count = 25;
  smoke.ramp =
      ColorRamp{{0.5f, 0.5f, 0.55f, 0.9f}, {0.4f, 0.4f, 0.45f, 0.8f}, {0.3f, 0.3f, 0.3f, 0.0f}, 0.5f};
  smoke.size = {0.9f, 1.3f};
  smoke.cell = 4;
  // Sends the burst to the blended pool. The flare below copies fire, not smoke, and so stays
  // additive.
  smoke.blended = true;
  vfx.emit_burst(smoke, {0.0f, 1.2f, 0.0f}, {0, 1, 0});

  EmitterSpec flare = fire;
  flare.count = 1;
  // A radius of 0 together with a count of 1 puts the flare where the test looks for it.
  flare.radius = 0.0f;
  flare.size = {1.6f, 1.6f};
  flare.cell = 1;
  flare.ramp = ColorRamp{{0.6f, 0.9f, 2.0f, 1.0f}, {0.6f, 0.9f, 2.0f, 1.0f}, {0.6f, 0.9f, 2.0f, 0.0f}, 0.5f};
  vfx.emit_burst(flare, {3.0f, 1.5f, 0.0f}, {0, 1, 0});

  const std::uint32_t trail =
      vfx.start_trail(TrailStyle{{2.0f, 1.8f, 0.4f, 1.0f}, {1.0f, 0.3f, 0.0f, 1.0f}, 0.3f, 30.0f, false},
                      {-4.0f, 0.5f, 2.5f});
  // Steps of 0.5 along x are long enough to lay a new point each time instead of dragging the
  // head, so the trail ends with 17 points.
  for (int k = 1; k <= 16; ++k) {
    const float s = static_cast<float>(k) / 16.0f;
    vfx.extend_trail(trail, {-4.0f + 8.0f * s, 0.5f + 2.0f * s * (1.0f - s) * 2.0f, 2.5f});
  }
}

// Sprites and beams last one frame: drawn again in every frame.
void draw_each_frame(engine::ecs::ResMut<Vfx> vfx) {
  vfx->push_sprite({0.0f, 0.05f, 3.0f}, 9, 2.4f, {0.4f, 1.6f, 1.2f, 0.9f}, 0.0f);
  vfx->push_sprite({3.0f, 0.05f, 0.0f}, 3, 2.0f, {1.8f, 0.5f, 1.6f, 1.0f}, 0.0f);
  // A selection ring: on a level's terrain it follows the ground.
  vfx->push_sprite({-2.5f, 0.3f, 2.8f}, 17, 2.0f, {0.4f, 1.2f, 2.0f, 1.0f}, 0.0f);
  vfx->beams.push_back(VfxBeam{{1.5f, 0.3f, 2.0f, 1.0f}, {-4.0f, 0.4f, -2.0f}, {4.0f, 0.4f, -2.0f}, 0.25f});
}

TEST(VfxRender, AFrameOfParticlesTrailsSpritesAndBeamsDrawsOffscreen) {
  RenderFixture f;
  if (!f.ready) GTEST_SKIP() << "no offscreen GPU context";
  // Both bounds matter: before the tick these entries would be cleared again, and after the mesh
  // build they would miss the frame.
  f.app.add_systems(engine::app::Update,
                    engine::ecs::system(draw_each_frame).after(tick_vfx).before(build_vfx_meshes));
  // Open play ground around the scene, flat at the play height.
  kestrune::visuals::terrain::TerrainShape field;
  // 40 cells over a half extent of 20 make cells of one unit, centred on the origin. Both masks
  // are zero throughout, so no cell is path or blocked.
  field.width = field.depth = 40;
  field.half_width = field.half_depth = 20.0f;
  field.path_mask.assign(40 * 40, 0);
  field.blocked_mask.assign(40 * 40, 0);
  f.app.insert_resource(std::move(field));
  emit_scene(f.vfx());
  f.app.update();
  f.app.update();
  const std::vector<std::uint8_t> px = f.pixels();
  // With the variable set, the frame is saved ahead of the checks, so the image can be looked at
  // when one of them fails.
  if (const char* dir = std::getenv("OV_RENDER_TEST_PNG")) {
    std::filesystem::create_directories(dir);
    write_png(std::string(dir) + "/vfx_frame.png", width, height, px);
  }
  // Additive fire is bright orange, the flare bright blue, smoke grey over the ground.
  EXPECT_GT(brightest(px, project({-3.0f, 1.0f, 0.0f}), 0), 200);
  EXPECT_GT(brightest(px, project({3.0f, 1.5f, 0.0f}), 2), 200);
  const glm::ivec2 smoke = project({0.0f, 1.2f, 0.0f});
  EXPECT_GT(brightest(px, smoke, 1), 90);
  // The rune on the ground, the beam and the trail's middle.
  EXPECT_GT(brightest(px, project({1.08f, 0.05f, 3.0f}), 1), 150);
  EXPECT_GT(brightest(px, project({0.0f, 0.4f, -2.0f}), 0), 200);
  EXPECT_GT(brightest(px, project({0.0f, 2.5f, 2.5f}), 1), 150);
  // The ground ring's line, lifted just above the ground.
  EXPECT_GT(brightest(px, project({-2.5f + 0.97f, 0.34f, 2.8f}), 2), 120);
  // Far from every effect only the ground shows.
  EXPECT_LT(brightest(px, {8, height - 8}, 0), 80);
}

}  // namespace
