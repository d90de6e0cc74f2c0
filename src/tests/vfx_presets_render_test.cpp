// Presets drawn offscreen through the real effect meshes and materials over a dark ground.
#include "visuals/vfx/mod/atlas.hpp"
#include "visuals/vfx/mod/build_assets.hpp"
#include "visuals/vfx/mod/build_meshes.hpp"
#include "visuals/vfx/mod/integrate.hpp"
#include "visuals/vfx/mod/mesh_buffers.hpp"
#include "visuals/vfx/presets/ability.hpp"
#include "visuals/vfx/presets/level.hpp"
#include "visuals/vfx/presets/projectile.hpp"
#include "visuals/vfx/presets/tower.hpp"

#include "engine/render/gpu_context.hpp"
#include "engine/render/renderer.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace engine::render;
using namespace kestrune::visuals::vfx;

constexpr std::uint32_t width = 640;
constexpr std::uint32_t height = 360;
// The camera stands on the +z side and looks towards the origin, so negative x appears on the left
// of the image and positive x on the right. The tests place their effects by this.
constexpr glm::vec3 eye{0.0f, 5.0f, 9.0f};

// A square of side 2 x half whose triangles run counter-clockwise seen from above, which agrees
// with the upward normals.
Mesh ground_plane(float half, float y) {
  Mesh m;
  m.positions = {{-half, y, half}, {half, y, half}, {half, y, -half}, {-half, y, -half}};
  m.normals.assign(4, {0, 1, 0});
  m.uv0 = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  m.indices = {0, 1, 2, 0, 2, 3};
  return m;
}

struct Band {
  // Pixels clearly brighter than the ground.
  std::size_t lit = 0;
  // Their mean red minus blue: above 0 reads warm, below cool.
  float warmth = 0.0f;
};

// Measures the columns from x0 up to but not including x1, over the full height. The buffer must
// hold four bytes a pixel for the whole image, as nothing here checks its size.
Band band(const std::vector<std::uint8_t>& rgba, std::uint32_t x0, std::uint32_t x1) {
  Band b;
  double sum = 0.0;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = x0; x < x1; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
      const int r = rgba[i], g = rgba[i + 1], bl = rgba[i + 2];
      // The three channels must average at least 90. A pixel of (200, 120, 60) sums to 380, counts
      // as lit and adds 140 to the warmth, while the ground's 0.12 grey is only about 31 a
      // channel.
      if (r + g + bl < 3 * 90) continue;
      ++b.lit;
      sum += r - bl;
    }
  }
  // A band without lit pixels keeps a warmth of 0, which also avoids a division by zero. The warm
  // and cool limits in the tests exclude 0, so an empty band fails them.
  if (b.lit > 0) b.warmth = static_cast<float>(sum / static_cast<double>(b.lit));
  return b;
}

// Gives each test its own offscreen GPU context, renderer and asset store, and a single draw step
// that turns a filled Vfx into pixels.
class VfxPresetsRender : public ::testing::Test {
 protected:
  // A failed ASSERT here makes GoogleTest skip the test body, so draw never meets a null renderer.
  void SetUp() override {
    std::string error;
    context = GpuContext::create_offscreen(error);
    ASSERT_TRUE(context) << "no offscreen GPU context: " << error;
    renderer = Renderer::create(*context, error);
    ASSERT_TRUE(renderer) << error;
  }

  // Ages the effects by `seconds`, builds both effect meshes and draws them; writes a PNG when
  // OV_RENDER_TEST_PNG names a folder.
  std::vector<std::uint8_t> draw(Vfx& vfx, float seconds, const char* png) {
    // Ages in fixed steps of 1/60 s and drops any fraction: 0.15 s is 9 steps, 0.6 s is 36 and 0 s
    // is none. Only the two particle pools move on; sprites and beams are drawn as the presets
    // wrote them.
    for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
      integrate_particles(vfx.additive_particles, 1.0f / 60.0f);
      integrate_particles(vfx.blended_particles, 1.0f / 60.0f);
    }
    const Handle<Image> atlas = assets.images.add(sprite_atlas());
    const Handle<StandardMaterial> additive = assets.materials.add(additive_effect_material(atlas));
    const Handle<StandardMaterial> blended = assets.materials.add(blended_effect_material(atlas));
    StandardMaterial dark;
    dark.base_color = Color::srgb(0.12f, 0.12f, 0.12f);
    // Unlit, so the ground keeps its dark grey whatever lighting the frame has and stays below the
    // brightness limit in band.
    dark.unlit = true;
    const Handle<StandardMaterial> ground = assets.materials.add(dark);

    // The inverse of the look-at matrix is the camera's placement in the world. Its first two
    // columns are the camera's right and up directions, which the effect quads are built from, and
    // the same matrix is handed to the frame.
    const glm::mat4 view = glm::inverse(glm::lookAt(eye, glm::vec3(0.0f, 0.8f, 0.0f), glm::vec3(0, 1, 0)));
    VfxMeshScratch scratch;
    fill_vfx_buffers(vfx, glm::vec3(view[0]), glm::vec3(view[1]), eye, nullptr, scratch);
    // Catches presets that wrote nothing visible before an all-dark image has to be explained.
    EXPECT_FALSE(scratch.additive.indices.empty());
    const Handle<Mesh> additive_mesh = assets.meshes.add(vfx_mesh_attributes());
    const Handle<Mesh> blended_mesh = assets.meshes.add(vfx_mesh_attributes());
    vfx_mesh(scratch.additive, *assets.meshes.get_mut(additive_mesh));
    vfx_mesh(scratch.blended, *assets.meshes.get_mut(blended_mesh));
    const Handle<Mesh> plane = assets.meshes.add(ground_plane(12.0f, 0.2f));

    const Handle<Image> target = assets.images.add(Image::target(width, height));
    Frame frame;
    frame.camera.world = view;
    frame.camera.clear_color = Color::srgb(0.05f, 0.05f, 0.06f);
    frame.target = target;
    // The frame holds the ground and the two effect meshes and nothing else, so debris requested
    // by a preset does not appear in the image.
    frame.draws.push_back({.mesh = plane, .material = ground});
    frame.draws.push_back(
        {.mesh = blended_mesh, .material = blended, .casts_shadows = false, .frustum_cull = false});
    frame.draws.push_back(
        {.mesh = additive_mesh, .material = additive, .casts_shadows = false, .frustum_cull = false});
    renderer->render(assets, frame);
    std::vector<std::uint8_t> rgba = renderer->read_pixels(target);
    // ASSERT cannot be used in a function that returns a value. The tests therefore repeat this
    // check with ASSERT_EQ before band indexes into the pixels.
    EXPECT_EQ(rgba.size(), std::size_t{width} * height * 4);
    // With the variable unset no file is written; otherwise the folder is created as needed and
    // png gives the name without its extension.
    if (const char* dir = std::getenv("OV_RENDER_TEST_PNG")) {
      std::filesystem::create_directories(dir);
      write_png(std::string(dir) + "/" + png + ".png", width, height, rgba);
    }
    return rgba;
  }

  // Members are destroyed in reverse order, so the renderer goes before the context it was created
  // from. Keep the context declared first.
  std::unique_ptr<GpuContext> context;
  std::unique_ptr<Renderer> renderer;
  RenderAssets assets;
};

TEST_F(VfxPresetsRender, FireAndFrostImpactsShowTheirColours) {
  Vfx vfx;
  projectile_impact(vfx, 4, {-3.0f, 0.8f, 0.0f}, 1.5f, false);
  projectile_impact(vfx, 8, {3.0f, 0.8f, 0.0f}, 1.0f, false);
  // The beam and the holy bolt lie around the middle of the frame, which is not measured; they are
  // there to pass through the same drawing path.
  tower_beam(vfx, 19, {-1.0f, 2.6f, -2.0f}, {1.0f, 0.8f, -1.0f}, 2.5f, 0.0f, 0.0f);
  holy_strike_bolt(vfx, {0.0f, 0.8f, 1.0f});
  // A few frames in, so the bursts have spread and cooled from their white-hot start.
  const std::vector<std::uint8_t> rgba = draw(vfx, 0.15f, "vfx_presets_impacts");
  ASSERT_EQ(rgba.size(), std::size_t{width} * height * 4);

  // The firestorm blast fills the left third, the frostbite shards the right.
  const Band left = band(rgba, 0, width / 3);
  // The thirds use integer division: columns 0 to 212 on the left and 426 to 639 on the right.
  const Band right = band(rgba, 2 * width / 3, width);
  EXPECT_GT(left.lit, 500u);
  EXPECT_GT(right.lit, 200u);
  EXPECT_GT(left.warmth, 20.0f);
  EXPECT_LT(right.warmth, -10.0f);
}

TEST_F(VfxPresetsRender, ChargeGlowsOfFrostAndArcaneCrystalsAreLit) {
  Vfx vfx;
  weapon_charge_glow(vfx, 7, {-3.0f, 1.2f, 0.0f}, 1.2f, 1.0f);   // frost: ice blue
  weapon_charge_glow(vfx, 10, {0.0f, 1.2f, 0.0f}, 1.2f, 1.0f);   // arcane: violet
  weapon_charge_glow(vfx, 18, {3.0f, 1.2f, 0.0f}, 1.2f, 1.0f);   // beam: gold
  weapon_charge_glow(vfx, 14, {0.0f, 2.8f, 0.0f}, 1.2f, 1.0f);   // no glow of its own
  // No ageing here, as the glows are drawn in the state in which they were written.
  const std::vector<std::uint8_t> rgba = draw(vfx, 0.0f, "vfx_presets_charge_glows");
  ASSERT_EQ(rgba.size(), std::size_t{width} * height * 4);
  const Band left = band(rgba, 0, width / 3);
  const Band middle = band(rgba, width / 3, 2 * width / 3);
  const Band right = band(rgba, 2 * width / 3, width);
  EXPECT_GT(left.lit, 200u);
  EXPECT_GT(middle.lit, 200u);
  EXPECT_LT(left.warmth, -10.0f);
  // The limit is looser than for frost because violet contains a good deal of red, which pulls red
  // minus blue towards 0.
  EXPECT_LT(middle.warmth, -5.0f);
  // No separate count of lit pixels is needed on the right, since an empty band would report 0 and
  // fail this.
  EXPECT_GT(right.warmth, 20.0f);
}

TEST_F(VfxPresetsRender, GroundEffectsLieOnTheGround) {
  Vfx vfx;
  time_rift_field(vfx, {-3.0f, 0.18f, 0.5f}, 1.6f, 6.0f);
  meteor_warning(vfx, {3.0f, 0.18f, 0.5f}, 1.6f, 1.0f);
  // The shrine stands in the middle third, between the two measured bands, so its green should not
  // sway either reading.
  shrine_glow(vfx, {0.0f, 0.3f, -2.0f}, 1.6f, {0.5f, 1.0f, 0.7f, 1.0f}, 0.0f, true, 0.0f);
  const std::vector<std::uint8_t> rgba = draw(vfx, 0.6f, "vfx_presets_ground");
  ASSERT_EQ(rgba.size(), std::size_t{width} * height * 4);

  // The rift's violet runes on the left, the meteor's orange warning on the right; both lie flat,
  // so they cover the lower half of the frame, where the ground is.
  const Band left = band(rgba, 0, width / 3);
  const Band right = band(rgba, 2 * width / 3, width);
  EXPECT_GT(left.lit, 300u);
  EXPECT_GT(right.lit, 300u);
  EXPECT_LT(left.warmth, -10.0f);
  EXPECT_GT(right.warmth, 20.0f);
}

}  // namespace
