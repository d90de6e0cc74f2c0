/*
 * Checks the short-lived texts that rise from a point in the scene, from their pure helpers up to
 * their place on the screen. Rounding, rise and fade are called directly with tables of values.
 * The other tests build a headless app whose clock moves 0.1 s a frame, queue the spawners through
 * with_commands, step the app and read the components back. A new text has 0.8 s to live, and the
 * frame counts in the tests are chosen against that life.
 */
#include "visuals/feedback/damage_numbers.hpp"

#include "engine/app/headless.hpp"
#include "engine/app/schedules.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_plugin.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace kestrune::visuals::feedback;
using engine::render::Color;
using engine::transform::Transform;

TEST(DamageNumbers, AmountsRoundToSignedWholeNumbers) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // A half goes away from zero, so 12.5 reads 13. Amounts beyond a 32-bit int stop at its ends,
  // and NaN reads 0. 2147483520 is the largest float below 2^31, so it must come through
  // unclamped.
  struct Case {
    float amount;
    const char* text;
  } cases[] = {{12.5f, "13"}, {0.4f, "0"},        {-3.6f, "-4"},          {nan, "0"},
               {3e9f, "2147483647"}, {-3e9f, "-2147483648"}, {inf, "2147483647"}, {2147483520.0f, "2147483520"}};
  for (const Case& c : cases) EXPECT_EQ(damage_text(c.amount), c.text) << c.amount;
}

TEST(DamageNumbers, TheyRiseAndFadeOverTheirLife) {
  // The lifetime is the time left, counting down from 0.8 to 0. The rise grows by 1.75 per second:
  // with 0.4 left it is 1.6 + 1.75 * 0.4 = 2.3. Alpha stays at 1 until 0.4 is left and is then
  // lifetime / 0.4, so 0.3 gives 0.75.
  struct Case {
    float lifetime, rise, alpha;
  } cases[] = {{0.8f, 1.6f, 1.0f}, {0.4f, 2.3f, 1.0f}, {0.3f, 2.475f, 0.75f}, {0.0f, 3.0f, 0.0f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(damage_number_rise(c.lifetime), c.rise, 1e-5f) << c.lifetime;
    EXPECT_NEAR(damage_number_alpha(c.lifetime), c.alpha, 1e-5f) << c.lifetime;
  }
}

// A headless app with the interface, a main camera and a 1280 x 720 window.
struct TextFixture {
  engine::app::App app;
  engine::ecs::Entity camera;
  explicit TextFixture(float render_scale) {
    app.add_plugins(engine::app::HeadlessPlugins{}, engine::ui::UiPlugin{});
    engine::render::init_render_assets(app);
    // A fixed step ties a text's age to the number of updates: five frames are 0.5 s on a machine
    // of any speed.
    app.insert_resource(engine::time::TimeUpdateStrategy::manual_duration(engine::time::seconds(0.1)));
    engine::window::PrimaryWindow window;
    window.physical_size = {1280, 720};
    app.insert_resource(window);
    app.world().resource_mut<engine::ui::UiTarget>()->physical_size = {1280, 720};
    engine::render::Camera3d camera3d;
    // Below 1 the camera draws into an image of its own, about 896 x 504 for a scale of 0.7, while
    // the window and the interface stay at 1280 x 720.
    if (render_scale < 1.0f) {
      auto& images = *app.world().resource_mut<engine::assets::Assets<engine::render::Image>>();
      camera3d.target = images.add(engine::render::Image::target(static_cast<std::uint32_t>(1280 * render_scale),
                                                                 static_cast<std::uint32_t>(720 * render_scale)));
    }
    camera = app.world().spawn(camera3d, Transform::from_xyz(0, 6, 10).looking_at(glm::vec3(0)),
                               kestrune::input::MainCamera{});
    app.add_systems(engine::app::Update, animate_damage_numbers);
    // One frame passes before a test spawns anything, so it takes nothing from a text's life.
    app.update();
  }
  void spawn(void (*spawner)(engine::ecs::World&)) {
    spawner(app.world());
  }
  template <class F>
  void with_commands(F f) {
    engine::ecs::CommandQueue queue;
    engine::ecs::Commands commands(app.world(), queue);
    f(commands);
    // The spawns are only queued until here; after this the caller can query the new entities.
    queue.apply(app.world());
  }
  std::vector<engine::ecs::Entity> texts() {
    std::vector<engine::ecs::Entity> out;
    engine::ecs::QueryState<engine::ecs::Entity, const DamageNumber&> q(app.world());
    for (auto [e, n] : q.query(app.world())) out.push_back(e);
    return out;
  }
};

TEST(DamageNumbers, SizesAndJitterOfTheSpawners) {
  TextFixture f(1.0f);
  f.with_commands([](engine::ecs::Commands& c) {
    spawn_floating_text(c, {1.0f, 2.0f, 3.0f}, "Miss", Color::white());
    spawn_damage_number(c, {1.0f, 2.0f, 3.0f}, 5.0f, Color::white(), false);
    spawn_damage_number(c, {1.0f, 2.0f, 3.0f}, 5.0f, Color::white(), true);
  });
  std::vector<float> sizes;
  std::vector<glm::vec3> anchors;
  for (auto e : f.texts()) {
    sizes.push_back(f.app.world().get<engine::ui::TextFont>(e)->font_size);
    anchors.push_back(f.app.world().get<DamageNumber>(e)->anchor);
    // No update has run since the spawn, so the texts have not been placed yet and must not show.
    EXPECT_EQ(*f.app.world().get<engine::transform::Visibility>(e), engine::transform::Visibility::hidden);
    EXPECT_EQ(f.app.world().get<engine::ui::GlobalZIndex>(e)->value, -10);
  }
  // Plain text, normal number and the number spawned with true, in the order they were spawned.
  EXPECT_EQ(sizes, (std::vector<float>{12.0f, 15.0f, 20.0f}));
  EXPECT_EQ(anchors[0], glm::vec3(1.0f, 2.0f, 3.0f));
  // Only the two damage numbers are shifted, by at most 0.2 along x and z; their height stays
  // exact.
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(anchors[i].y, 2.0f);
    EXPECT_LE(std::abs(anchors[i].x - 1.0f), 0.2f);
    EXPECT_LE(std::abs(anchors[i].z - 3.0f), 0.2f);
  }
  // Both were spawned at the same point, so only the jitter can set them apart.
  EXPECT_NE(anchors[1], anchors[2]);
}

// Where a text of the fixture stands after `frames` of 0.1 s: its left, top and alpha.
glm::vec3 placed(float render_scale, int frames) {
  TextFixture f(render_scale);
  f.with_commands([](engine::ecs::Commands& c) {
    spawn_floating_text(c, {1.0f, 0.0f, -1.0f}, "Miss", Color::linear(0.5f, 1.0f, 0.5f, 1.0f));
  });
  for (int i = 0; i < frames; ++i) f.app.update();
  const auto texts = f.texts();
  // The negative result fails the caller's checks on alpha, so a missing text can't pass for a
  // placed one.
  if (texts.size() != 1) return glm::vec3(-1.0f);
  const auto& node = *f.app.world().get<engine::ui::Node>(texts[0]);
  return {node.left.value, node.top.value, f.app.world().get<engine::ui::TextColor>(texts[0])->color.a};
}

TEST(DamageNumbers, AtHalfASecondTheTextIsThreeQuartersOpaqueWhereverTheSceneIsDrawn) {
  // Five frames leave 0.8 - 0.5 = 0.3 s of life, hence an alpha of 0.3 / 0.4 = 0.75. The spawned
  // colour has alpha 1, so what is read is the fade alone.
  const glm::vec3 full = placed(1.0f, 5);
  const glm::vec3 scaled = placed(0.7f, 5);
  EXPECT_NEAR(full.z, 0.75f, 1e-4f);
  EXPECT_GT(full.x, 0.0f);
  // Left and top are in the interface's space, so the smaller render image may move them by a
  // pixel at most.
  EXPECT_NEAR(scaled.x, full.x, 1.0f);
  EXPECT_NEAR(scaled.y, full.y, 1.0f);
  EXPECT_NEAR(scaled.z, 0.75f, 1e-4f);
}

TEST(DamageNumbers, TextsGoWhenTheirLifeRunsOutAndWaitWithoutACamera) {
  TextFixture f(1.0f);
  f.with_commands([](engine::ecs::Commands& c) { spawn_floating_text(c, {0, 0, 0}, "Miss", Color::white()); });
  // Nine frames make 0.9 s, one frame more than the life of 0.8 s.
  for (int i = 0; i < 9; ++i) f.app.update();
  EXPECT_EQ(f.texts().size(), 0u);
  f.app.world().despawn(f.camera);
  f.with_commands([](engine::ecs::Commands& c) { spawn_floating_text(c, {0, 0, 0}, "Miss", Color::white()); });
  for (int i = 0; i < 20; ++i) f.app.update();
  ASSERT_EQ(f.texts().size(), 1u);
  // Two seconds have passed without a camera, yet the countdown has not begun.
  EXPECT_FLOAT_EQ(f.app.world().get<DamageNumber>(f.texts()[0])->lifetime, 0.8f);
}

}  // namespace
