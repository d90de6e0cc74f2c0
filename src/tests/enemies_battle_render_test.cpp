// A scripted battle drawn offscreen: a group walking with bars, damage numbers and auras, a flyer
// shot down, a body dissolving, and a frozen and a void-bound tower.
#include "enemies/effects.hpp"

#include "app/interface_surface.hpp"
#include "enemies_fixture.hpp"
#include "input/main_camera.hpp"
#include "visuals/feedback/damage_numbers.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include "engine/mesh/shapes.hpp"
#include "engine/window/window_plugin.hpp"

namespace {

using namespace kestrune::enemies;
using namespace kr_sim::sim::event;
using engine::transform::Transform;

// The image, the window, the interface and the written picture share this size.
constexpr std::uint32_t width = 1280, height = 720;

EnemyDamaged damaged(std::uint32_t id, float amount, bool area) {
  EnemyDamaged e;
  e.enemy = id;
  e.amount = amount;
  e.area = area;
  return e;
}

TowerDisabled disabled_event(std::uint32_t tower, float duration, float x, float z) {
  TowerDisabled e;
  e.tower = tower;
  e.duration = duration;
  e.source = {x, z};
  return e;
}

// Ground, sun, sky, the main camera into an image, and the interface drawn over it.
engine::render::Handle<engine::render::Image> stage(enemies_test::Fixture& f, Transform camera_at) {
  using namespace engine;
  // The result is dereferenced unchecked, so a test calls this only after it has seen that the
  // fixture can render.
  const render::RenderStores stores = *render::find_render_stores(f.world());
  const auto target = stores.images.add(render::Image::target(width, height));
  render::StandardMaterial ground;
  ground.base_color = render::Color::srgb(0.36f, 0.44f, 0.28f);
  f.world().spawn(render::Mesh3d{stores.meshes.add(mesh::plane(30.0f, 30.0f))},
                  render::MeshMaterial3d{stores.materials.add(ground)}, Transform::from_xyz(0, 0.18f, 0));
  render::Camera3d camera;
  // The camera draws into the image instead of a window, which is what lets capture read the
  // pixels back.
  camera.target = target;
  f.world().spawn(camera, camera_at, kestrune::input::MainCamera{});
  render::DirectionalLight sun;
  sun.illuminance = 9000.0f;
  sun.shadows_enabled = true;
  f.world().spawn(sun, Transform::from_xyz(0, 0, 0).looking_at(glm::vec3(-0.4f, -1.0f, -0.6f)));
  f.world().resource_mut<render::AmbientLight>()->brightness = 700.0f;
  f.world().resource_mut<render::ClearColor>()->color = render::Color::srgb(0.55f, 0.68f, 0.82f);
  window::PrimaryWindow window;
  window.physical_size = {width, height};
  f.app.insert_resource(window);
  // The interface is laid out in the same pixels as the image, so bars and numbers land over the
  // enemies they belong to.
  f.world().resource_mut<ui::UiTarget>()->physical_size = {width, height};
  kestrune::app::attach_interface(f.world());
  return target;
}

// Reads the image back and returns its pixels. If the environment variable names a directory, the
// picture is also written there, and the directory is created when it doesn't exist.
std::vector<std::uint8_t> capture(enemies_test::Fixture& f, const engine::render::Handle<engine::render::Image>& target,
                                  const char* name) {
  auto px = f.world().resource_mut<engine::render::RenderBackend>()->renderer->read_pixels(target);
  if (const char* dir = std::getenv("OV_RENDER_TEST_PNG")) {
    std::filesystem::create_directories(dir);
    engine::render::write_png(std::string(dir) + "/" + name + ".png", width, height, px);
  }
  return px;
}

TEST(EnemyBattleRender, AGroupWalksWithBarsNumbersAurasAndDisabledTowers) {
  enemies_test::Fixture f(true);
  // The skip leaves the test at once, so nothing below runs without a renderer.
  if (!f.rendering) GTEST_SKIP() << "no offscreen GPU context";
  using namespace engine;
  const auto target = stage(f, Transform::from_xyz(0.0f, 6.5f, 9.5f).looking_at(glm::vec3(0.0f, 0.6f, 0.0f)));
  const render::RenderStores stores = *render::find_render_stores(f.world());

  // Two towers, boxes standing in for their models, one frozen and one bound by the void.
  render::StandardMaterial stone;
  stone.base_color = render::Color::srgb(0.6f, 0.58f, 0.55f);
  const auto box = stores.meshes.add(mesh::box({0.45f, 0.7f, 0.45f}));
  const auto stone_material = stores.materials.add(stone);
  // Maps a tower's simulation id to its entity. The test spawns the towers itself, so it fills the
  // map by hand; the disabling events below name towers by these ids.
  auto& towers = f.world().resource_mut<kestrune::sim_bridge::SimEntities>()->towers;
  for (std::uint32_t id : {1u, 2u}) {
    const float x = id == 1 ? -4.0f : 4.0f;
    kr_sim::sim::SimTower t;
    t.id = id;
    t.position = {x, -2.5f};
    // The tower is needed on both sides: in the simulation for its state and in the world for the
    // entity that carries the overlay.
    f.sim().towers.push_back(t);
    towers[id] = f.world().spawn(render::Mesh3d{box}, render::MeshMaterial3d{stone_material},
                                 Transform::from_xyz(x, 0.5f, -2.5f));
  }
  // The walking group along +X, and a stalker by the second tower whose bind it is.
  const char* types[] = {"raider", "wolf_rider", "shieldbearer", "berserker", "hedge_witch", "ember_fiend",
                         "wraith", "frost_revenant", "spiderling"};
  // The nine types get ids 10 to 18 in list order, which the loops below rely on. They stand 1.3
  // apart from x = -5.5 to 4.9, and odd ids are moved 0.6 along z.
  std::uint32_t id = 10;
  for (const char* type : types) {
    f.spawn(id, type, -5.5f + 1.3f * static_cast<float>(id - 10), 0.6f * static_cast<float>(id % 2));
    f.enemy(id).direction = {1.0f, 0.0f};
    ++id;
  }
  f.spawn(30, "void_stalker", 4.6f, -1.9f);
  f.spawn(31, "bog_bat", 1.0f, -3.0f);
  f.spawn(32, "grave_knight", -1.5f, 2.6f);
  f.frames(4);
  // Health falls from 95% for id 10 to 15% for id 18, so the bars show all three fill colours:
  // above 60%, above 30%, and the rest. The ids start at 10, so the unsigned subtraction can't
  // wrap.
  for (std::uint32_t e = 10; e < 19; ++e) f.enemy(e).health = f.enemy(e).max_health * (0.95f - 0.1f * (e - 10));
  // Counting from 10, id 12 is the shieldbearer and id 16 the wraith.
  f.enemy(12).is_enraged = true;
  f.enemy(16).is_ethereal = true;
  // The second source is the exact spot where the void stalker stands, and that tower ends up with
  // style 1. Five seconds outlast the roughly 100 frames that follow, so both overlays are still
  // there at the end.
  f.frame({disabled_event(1, 5.0f, -4.0f, -2.5f), disabled_event(2, 5.0f, 4.6f, -1.9f)});
  // The bat is shot down, the knight falls.
  f.remove_enemy(31);
  // The enemies leave the simulation before their kill events arrive, so the death effects have to
  // work without a living enemy to look up.
  f.remove_enemy(32);
  f.frame({EnemyKilled{.enemy = 31}, EnemyKilled{.enemy = 32}});
  for (int frame = 0; frame < 100; ++frame) {
    // Moves each enemy at half its speed in steps of a sixtieth of a second: a speed of 2 gives
    // about 0.017 a frame.
    for (std::uint32_t e = 10; e < 19; ++e) f.enemy(e).position.x += f.enemy(e).speed / 60.0f * 0.5f;
    std::vector<kr_sim::sim::SimEvent> events;
    // A hit lands on frames 0, 9, 18 and so on up to 99. The target is 10 + frame % 7, which stays
    // within the walking group: frame 9 hits id 12 for 16.5 as area damage, frame 18 hits id 14
    // for 25.5 as a single hit. The last hit falls on the final frame, so a number is fresh when
    // the picture is taken.
    if (frame % 9 == 0) events.push_back(damaged(10 + static_cast<std::uint32_t>(frame % 7), 7.5f + frame, frame % 2));
    f.frame(std::move(events));
  }
  const auto px = capture(f, target, "enemy_battle");
  // Four bytes for each pixel.
  ASSERT_EQ(px.size(), std::size_t(width) * height * 4);
  engine::ecs::QueryState<const kestrune::visuals::feedback::DamageNumber&, const engine::transform::Visibility&,
                          const engine::ui::Node&>
      numbers(f.world());
  std::size_t shown = 0;
  // A number entity can exist while hidden, so only the visible ones count.
  for (auto [n, v, node] : numbers.query(f.world())) shown += v == engine::transform::Visibility::inherited;
  EXPECT_GT(shown, 0u);
  // Both towers still show their overlay.
  EXPECT_TRUE(f.world().has<DisabledFx>(towers.at(1)));
  EXPECT_EQ(f.world().get<DisabledFx>(towers.at(2))->style, 1);
}

TEST(EnemyBattleRender, EveryAuraKindOnALine) {
  enemies_test::Fixture f(true);
  if (!f.rendering) GTEST_SKIP() << "no offscreen GPU context";
  const auto target = stage(f, Transform::from_xyz(0.0f, 4.0f, 8.0f).looking_at(glm::vec3(0.0f, 0.8f, 0.0f)));
  const char* types[] = {"berserker", "broodmother", "ember_fiend", "wraith", "hedge_witch", "wolf_rider",
                         "frost_revenant", "void_stalker", "warlord", "withered_king", "hexer"};
  // Ids 1 to 11 stand 1.2 apart from x = -6 to 6, facing the camera along +z.
  std::uint32_t id = 1;
  for (const char* type : types) {
    f.spawn(id, type, -6.0f + 1.2f * static_cast<float>(id - 1), 0.0f);
    f.enemy(id).direction = {0.0f, 1.0f};
    ++id;
  }
  // Ids follow the list: 1 is the berserker, 4 the wraith and 6 the wolf rider. Their auras are
  // tied to these states, so the flags are set before the auras are collected.
  f.enemy(1).is_enraged = true;
  f.enemy(4).is_ethereal = true;
  f.enemy(6).is_burrowed = true;  // the dust of a burrowing rider, its view hidden
  std::size_t auras = 0;
  engine::ecs::QueryState<const EnemyAuraFx&> q(f.world());
  // One bit for each aura kind, so the order of enemies and repeated kinds make no difference.
  for (const auto& a : q.query(f.world())) auras |= std::size_t{1} << a.kind;
  // The lowest 11 bits, 2047, mean that kinds 0 to 10 have all been seen.
  EXPECT_EQ(auras, (std::size_t{1} << 11) - 1);
  // Gives the effects time to build up before the picture is written.
  for (int frame = 0; frame < 40; ++frame) f.frame();
  capture(f, target, "enemy_auras");
}

}  // namespace
