// Still casters' shadows are kept from frame to frame; anything that moves, appears or changes
// shows in the next frame as if nothing were kept.
#include "render_fixture.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

using namespace render_test;

namespace {

// Public, so that the table of changes below can reach the scene.
class ShadowCacheTest : public RenderFixture {
 public:
  using RenderFixture::assets;
  using RenderFixture::draw;

  void SetUp() override {
    RenderFixture::SetUp();
    frame = basic_frame({0, 8, 8});
    SunLight sun;
    sun.direction = glm::normalize(glm::vec3(0.0f, -1.0f, 0.0001f));
    sun.light.illuminance = 10000.0f;
    sun.light.shadows_enabled = true;
    sun.light.cascades = build_cascades(2, 0.1f, 60.0f, 15.0f, 0.2f);
    frame.suns.push_back(sun);
    grey = material(Color::srgb(0.7f, 0.7f, 0.7f));
    cube = assets.meshes.add(cube_mesh());
    frame.draws.push_back({assets.meshes.add(plane_mesh(6)), grey, glm::mat4(1.0f)});
    frame.draws.push_back({cube, grey, at(2.5f)});
  }

  static glm::mat4 at(float x) { return glm::translate(glm::mat4(1.0f), glm::vec3(x, 2.0f, 0.0f)); }

  // Luma of the ground below x, in the last image drawn.
  float ground(const Pixels& p, float x) const {
    const auto px = world_to_viewport(frame.camera, glm::vec2(160, 90), {x, 0, 0});
    return p.luma(static_cast<std::uint32_t>(px->x), static_cast<std::uint32_t>(px->y));
  }
  bool shadowed(const Pixels& p, float x) const { return ground(p, x) < ground(p, 0.0f) - 40.0f; }

  void set_cache(bool on) {
    RendererSettings s = renderer->settings();
    s.shadow_cache = on;
    renderer->set_settings(s);
  }

  Frame frame;
  Handle<StandardMaterial> grey;
  Handle<Mesh> cube;
};

TEST_F(ShadowCacheTest, AStillSceneDrawsItsCascadesOnceAndTheSamePixels) {
  set_cache(false);
  const Pixels uncached = draw(frame);
  set_cache(true);
  draw(frame);
  EXPECT_EQ(last_stats.shadow_cascades_drawn, 2u);
  const Pixels cached = draw(frame);
  EXPECT_EQ(last_stats.shadow_cascades_drawn, 0u) << "nothing changed, nothing drawn again";
  EXPECT_EQ(last_stats.shadow_vertices, 0u);
  int differing = 0;
  for (std::size_t i = 0; i < cached.rgba.size(); ++i) differing += cached.rgba[i] != uncached.rgba[i];
  EXPECT_EQ(differing, 0);
  EXPECT_TRUE(shadowed(cached, 2.5f));
}

TEST_F(ShadowCacheTest, ACasterThatMovesCastsWhereItIsNow) {
  draw(frame);
  draw(frame);
  // Moving this frame: drawn over the kept still depth.
  const glm::mat4 before = frame.draws[1].world;
  frame.draws[1].previous_world = &before;
  frame.draws[1].world = at(-2.5f);
  Pixels p = draw(frame, 160, 90, "shadow_cache_moving");
  EXPECT_TRUE(shadowed(p, -2.5f));
  EXPECT_FALSE(shadowed(p, 2.5f)) << "the shadow left the old place";
  EXPECT_GT(last_stats.shadow_vertices, 0u);
  // Stopped there: a still caster again, at its new place.
  frame.draws[1].previous_world = nullptr;
  p = draw(frame);
  EXPECT_TRUE(shadowed(p, -2.5f));
  EXPECT_FALSE(shadowed(p, 2.5f));
  // Put somewhere else without being reported as moving.
  frame.draws[1].world = at(2.5f);
  p = draw(frame);
  EXPECT_TRUE(shadowed(p, 2.5f));
  EXPECT_FALSE(shadowed(p, -2.5f));
}

TEST_F(ShadowCacheTest, MovingCastersOverTheKeptDepthShadeAsAnUncachedFrame) {
  // A still cube far enough for the second cascade alone, and a cube moving every frame.
  const glm::vec3 far_place(-3.0f, 2.0f, -5.0f);
  frame.draws.push_back({cube, grey, glm::translate(glm::mat4(1.0f), far_place)});
  frame.draws.push_back({assets.meshes.add(cube_mesh()), grey, at(-2.5f)});
  draw(frame);
  draw(frame);
  glm::mat4 before;
  Pixels cached;
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    before = frame.draws[3].world;
    frame.draws[3].previous_world = &before;
    frame.draws[3].world = at(-2.5f + 0.1f * static_cast<float>(i));
    cached = draw(frame, 160, 90, i == 3 ? "shadow_cache_moving_over_kept" : nullptr);
    // Its first move takes it out of the still casters; from then on they are kept.
    if (i > 1) {
      EXPECT_EQ(last_stats.shadow_cascades_drawn, 0u);
    }
    EXPECT_GT(last_stats.shadow_vertices, 0u);
  }
  EXPECT_TRUE(shadowed(cached, 2.5f)) << "the still cube's kept shadow";
  EXPECT_TRUE(shadowed(cached, -2.2f)) << "the moving cube's";
  EXPECT_FALSE(shadowed(cached, -2.9f)) << "not where it was";
  const auto far_ground = world_to_viewport(frame.camera, glm::vec2(160, 90), far_place * glm::vec3(1, 0, 1));
  ASSERT_TRUE(far_ground && far_ground->x >= 0 && far_ground->y >= 0 && far_ground->x < 160 &&
              far_ground->y < 90);
  const auto far_luma =
      cached.luma(static_cast<std::uint32_t>(far_ground->x), static_cast<std::uint32_t>(far_ground->y));
  EXPECT_LT(far_luma, ground(cached, 0.0f) - 40.0f) << "the far cube's kept shadow, from the second cascade";
  set_cache(false);
  const Pixels uncached = draw(frame);
  int differing = 0;
  for (std::size_t i = 0; i < cached.rgba.size(); ++i) differing += cached.rgba[i] != uncached.rgba[i];
  EXPECT_EQ(differing, 0);
}

// A caster with its own shadow placement (a piece swaying in the wind) casts from there: a still
// caster, however its drawn placement moves.
TEST_F(ShadowCacheTest, AShadowPlacementCastsFromThereAndKeepsTheCache) {
  // Drawn elsewhere from the first frame on.
  const glm::mat4 shadow_place = at(2.5f);
  frame.draws[1].shadow_world = &shadow_place;
  frame.draws[1].world = at(-2.5f);
  draw(frame);
  draw(frame);
  glm::mat4 before;
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    before = frame.draws[1].world;
    frame.draws[1].previous_world = &before;
    frame.draws[1].moved = true;
    frame.draws[1].world = at(-2.5f - 0.1f * static_cast<float>(i));
    const Pixels p = draw(frame, 160, 90, i == 3 ? "shadow_cache_placement" : nullptr);
    EXPECT_EQ(last_stats.shadow_cascades_drawn, 0u);
    EXPECT_EQ(last_stats.shadow_vertices, 0u);
    EXPECT_TRUE(shadowed(p, 2.5f)) << "cast from its shadow placement";
    EXPECT_FALSE(shadowed(p, -2.5f)) << "not from where it is drawn";
  }
}

TEST_F(ShadowCacheTest, ANewCasterAndARewrittenMeshShowNextFrame) {
  draw(frame);
  Pixels p = draw(frame);
  EXPECT_FALSE(shadowed(p, -2.5f));
  frame.draws.push_back({cube, grey, at(-2.5f)});  // a tower is built
  p = draw(frame);
  EXPECT_TRUE(shadowed(p, -2.5f));
  EXPECT_TRUE(shadowed(p, 2.5f));
  // The same mesh handle with other geometry: a cube far too small to shade the probes.
  *assets.meshes.get_mut(cube) = cube_mesh(0.01f);
  p = draw(frame);
  EXPECT_FALSE(shadowed(p, -2.5f));
  EXPECT_FALSE(shadowed(p, 2.5f));
}

TEST_F(ShadowCacheTest, ATurningCameraKeepsItsCascadesAndShadowsAsARefitWould) {
  // A camera circling the cube, a little further each frame.
  auto turned = [&](int step) {
    Frame f = frame;
    const float yaw = 0.1f * static_cast<float>(step);
    f.camera.world = look_at({std::sin(yaw) * 8.0f, 8.0f, std::cos(yaw) * 8.0f}, {0, 0, 0});
    return f;
  };
  constexpr int steps = 12;
  std::vector<Pixels> cached, refitted;
  std::uint32_t cascades_drawn = 0;
  for (int i = 0; i < steps; ++i) {
    cached.push_back(draw(turned(i), 160, 90, i == steps - 1 ? "shadow_cache_turned" : nullptr));
    if (i > 0) cascades_drawn += last_stats.shadow_cascades_drawn;
  }
  EXPECT_LT(cascades_drawn, 2u * (steps - 1) / 2) << "most frames keep their cascades";
  set_cache(false);
  for (int i = 0; i < steps; ++i) refitted.push_back(draw(turned(i)));
  for (int i = 0; i < steps; ++i) {
    SCOPED_TRACE(i);
    const Pixels& a = cached[static_cast<std::size_t>(i)];
    const Pixels& b = refitted[static_cast<std::size_t>(i)];
    // The shadow is where a tight fit puts it; only its edge may fall a texel apart.
    int differing = 0;
    for (std::uint32_t y = 0; y < a.height; ++y)
      for (std::uint32_t x = 0; x < a.width; ++x) differing += std::abs(a.luma(x, y) - b.luma(x, y)) > 24.0f;
    EXPECT_LT(differing, static_cast<int>(a.width * a.height / 100));
    const Frame f = turned(i);
    const auto probe = [&](const Pixels& p, glm::vec3 at) {
      const auto px = world_to_viewport(f.camera, glm::vec2(160, 90), at);
      return p.luma(static_cast<std::uint32_t>(px->x), static_cast<std::uint32_t>(px->y));
    };
    EXPECT_LT(probe(a, {2.5f, 0, 0}), probe(a, {-2.5f, 0, 0}) - 40.0f) << "the cube's shadow";
    EXPECT_NEAR(probe(a, {2.5f, 0, 0}), probe(b, {2.5f, 0, 0}), 8.0f);
  }
}

// What changes between two frames of a still scene, and whether the kept cascades must be
// drawn again for it. Every row that redraws takes the cube's shadow away.
class ShadowCacheChangeTest;
struct StillChange {
  const char* name;
  // Once, before the cache is warm.
  std::function<void(ShadowCacheChangeTest&)> set_up;
  // Before each of the measured frames.
  std::function<void(ShadowCacheChangeTest&, int frame)> change;
  bool redraws;
};

void PrintTo(const StillChange& change, std::ostream* out) { *out << change.name; }

class ShadowCacheChangeTest : public ShadowCacheTest, public ::testing::WithParamInterface<StillChange> {
 public:
  // A second mesh, drawn or not as the row says.
  Handle<Mesh> other;
};

TEST_P(ShadowCacheChangeTest, RedrawsOnlyForWhatTheStillCastersDrew) {
  const StillChange& row = GetParam();
  other = assets.meshes.add(quad_mesh(0.5f));
  if (row.set_up) row.set_up(*this);
  draw(frame);
  draw(frame);
  Pixels cached;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    row.change(*this, i);
    cached = draw(frame, 160, 90, i == 2 ? row.name : nullptr);
    if (!row.redraws) {
      EXPECT_EQ(last_stats.shadow_cascades_drawn, 0u) << "nothing the still casters drew changed";
    } else if (i == 0) {
      EXPECT_GT(last_stats.shadow_cascades_drawn, 0u);
    }
  }
  EXPECT_EQ(shadowed(cached, 2.5f), !row.redraws);
  set_cache(false);
  const Pixels uncached = draw(frame);
  int differing = 0;
  for (std::size_t i = 0; i < cached.rgba.size(); ++i) differing += cached.rgba[i] != uncached.rgba[i];
  EXPECT_EQ(differing, 0) << "the kept shadows are those an uncached frame draws";
}

// An effect's mesh: a quad above the ground, rewritten every frame, casting nothing.
void draw_other_without_shadow(ShadowCacheChangeTest& t) {
  DrawItem effect{t.other, t.grey, glm::translate(glm::mat4(1.0f), glm::vec3(-1.5f, 1.0f, 1.0f))};
  effect.casts_shadows = false;
  t.frame.draws.push_back(effect);
}

// A cut-out material on the cube, whose alpha the row may change.
void cut_out_cube(ShadowCacheChangeTest& t, std::optional<Handle<Image>> image) {
  StandardMaterial m;
  m.alpha_mode = AlphaMode::Mask;
  m.base_color_texture = image;
  t.frame.draws[1].material = t.assets.materials.add(m);
}

const StillChange still_changes[] = {
    {"effect_mesh_rewritten", [](ShadowCacheChangeTest& t) { draw_other_without_shadow(t); },
     [](ShadowCacheChangeTest& t, int i) {
       *t.assets.meshes.get_mut(t.other) = quad_mesh(0.3f + 0.1f * static_cast<float>(i));
     },
     false},
    {"unused_mesh_rewritten", nullptr,
     [](ShadowCacheChangeTest& t, int i) {
       *t.assets.meshes.get_mut(t.other) = cube_mesh(0.2f * static_cast<float>(i + 1));
     },
     false},
    {"non_caster_removed", [](ShadowCacheChangeTest& t) { draw_other_without_shadow(t); },
     [](ShadowCacheChangeTest& t, int i) {
       if (i != 0) return;
       t.frame.draws.pop_back();
       t.assets.meshes.remove(t.other.id());
     },
     false},
    // It cast in the frames before the cache was warm: what the cascades drew last counts.
    {"former_caster_rewritten",
     [](ShadowCacheChangeTest& t) {
       *t.assets.meshes.get_mut(t.other) = cube_mesh(0.5f);
       t.frame.draws.push_back({t.other, t.grey, ShadowCacheTest::at(-2.5f)});
       t.draw(t.frame);
       t.frame.draws.back().casts_shadows = false;
     },
     [](ShadowCacheChangeTest& t, int i) {
       *t.assets.meshes.get_mut(t.other) = cube_mesh(0.5f - 0.1f * static_cast<float>(i));
     },
     false},
    {"caster_mesh_rewritten", nullptr,
     [](ShadowCacheChangeTest& t, int i) {
       *t.assets.meshes.get_mut(t.cube) = cube_mesh(0.01f / static_cast<float>(i + 1));
     },
     true},
    {"caster_mesh_removed", nullptr,
     [](ShadowCacheChangeTest& t, int i) {
       if (i == 0) t.assets.meshes.remove(t.cube.id());
     },
     true},
    {"mask_material_cut_out", [](ShadowCacheChangeTest& t) { cut_out_cube(t, std::nullopt); },
     [](ShadowCacheChangeTest& t, int i) {
       if (i == 0) t.assets.materials.get_mut(std::get<0>(t.frame.draws[1].material))->base_color.a = 0.0f;
     },
     true},
    {"mask_image_cut_out",
     [](ShadowCacheChangeTest& t) {
       cut_out_cube(t, t.assets.images.add(Image::solid(2, 2, Color::white(), ImageFormat::Rgba8Unorm)));
     },
     [](ShadowCacheChangeTest& t, int i) {
       if (i != 0) return;
       const auto& m = *t.assets.materials.get(std::get<0>(t.frame.draws[1].material));
       *t.assets.images.get_mut(*m.base_color_texture) =
           Image::solid(2, 2, Color::linear(1.0f, 1.0f, 1.0f, 0.0f), ImageFormat::Rgba8Unorm);
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Rows, ShadowCacheChangeTest, ::testing::ValuesIn(still_changes),
                         [](const ::testing::TestParamInfo<StillChange>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
