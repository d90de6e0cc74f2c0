// The level intro: its decision, flight path, title, and the key or click that ends it.
#include "visuals/cinematics/intro.hpp"

#include "visuals/cinematics/arm.hpp"
#include "visuals/cinematics/stage.hpp"
#include "visuals/terrain/shape.hpp"
#include "ui_game_fixture.hpp"

#include <glm/geometric.hpp>
#include <chrono>
#include <thread>
#include <glm/gtc/constants.hpp>

namespace {

using kestrune::input::MainCamera;
using kestrune::state::GameState;
using kestrune::state::LaunchModes;
using kestrune::visuals::cinematics::Cinematics;
using kestrune::visuals::cinematics::IntroTitle;
namespace cinematics = kestrune::visuals::cinematics;

// Covers the intro from its parts to the whole game. The first tests call the decision, path,
// angle and title functions directly. IntroApp then runs the arming, menu battle and camera
// systems in that order on a small map, with 0.1 s frames and input pressed by hand. The last
// fixture plays the full game, where the press that ends a flight must not also pause, call a wave
// or build. The tests share one sequence: enter the level, let its world be built, and the flight
// starts.
TEST(IntroDecision, CaptureWaveAndRepeatDecideBeforeTheIntro) {
  struct Row {
    bool capture, capture_intro, wave_active;
    // The level whose intro was last shown; empty when there is none to remember. The rows all ask
    // about level 3.
    std::optional<std::size_t> intro_level;
    bool intro;
  };
  const Row rows[] = {
      {false, false, false, std::nullopt, true},
      {true, false, false, std::nullopt, false},  // capture runs start at the overview
      {true, true, false, std::nullopt, true},
      {false, false, true, std::nullopt, false},  // a wave already runs
      {false, false, false, 3, false},            // the same level again
      {false, false, false, 2, true},
  };
  for (const Row& row : rows) {
    LaunchModes modes;
    modes.capture = row.capture;
    modes.capture_intro = row.capture_intro;
    EXPECT_EQ(cinematics::wants_intro(modes, row.wave_active, row.intro_level, 3), row.intro)
        << row.capture << row.capture_intro << row.wave_active;
  }
}

TEST(IntroDecision, CaptureIntroIsReadFromTheEnvironment) {
  // Answers for two variables only, so the flags that come out can be traced to them.
  const kestrune::app::Env env = [](const char* name) -> std::optional<std::string> {
    if (std::string_view(name) == "KR_CAPTURE_INTRO" || std::string_view(name) == "KR_CAPTURE_DIR") return "1";
    return std::nullopt;
  };
  const LaunchModes modes = LaunchModes::from_env(env);
  EXPECT_TRUE(modes.capture);
  EXPECT_TRUE(modes.capture_intro);
  // With an empty environment the flag stays off.
  EXPECT_FALSE(LaunchModes::from_env([](const char*) -> std::optional<std::string> { return std::nullopt; })
                   .capture_intro);
}

TEST(IntroFlight, ATwoPointPathStillGivesASmoothFlight) {
  const std::vector<glm::vec3> path{{0.0f, 0.3f, -5.0f}, {0.0f, 0.3f, 5.0f}};
  const auto flight = cinematics::flight_path(path);
  // A lead-in point joins the two given ones, and each of the four rounds of corner cutting
  // doubles the count: 3 * 16 = 48.
  ASSERT_EQ(flight.points.size(), 48u) << "three points, doubled four times";
  EXPECT_EQ(flight.points.front(), glm::vec3(0.0f, 0.4f, -7.0f)) << "begun 2 units before the path";
  EXPECT_EQ(flight.points.back(), glm::vec3(0.0f, 0.4f, 5.0f));
  for (const auto& p : flight.points) EXPECT_FLOAT_EQ(p.y, 0.4f);
  // The yaw is atan2 of the negated direction, here (0, 1) in x and z. The sign of the zero
  // matters: atan2(-0, -1) is -pi, while +0 would give +pi and fail the comparison.
  EXPECT_FLOAT_EQ(flight.start_yaw, std::atan2(-0.0f, -1.0f));
  // The path runs from z = -7 to 5, 12 units in all, so halfway is 6 units on, at -1.
  const glm::vec3 half = cinematics::point_along(flight.points, 0.5f);
  EXPECT_NEAR(half.z, -1.0f, 1e-4f);
}

TEST(IntroFlight, CornersAreCutAndTheHeadingLooksAlongThePath) {
  const std::vector<glm::vec3> path{{0, 0.3f, 0}, {4, 0.3f, 0}, {4, 0.3f, 4}};
  const auto flight = cinematics::flight_path(path);
  // Three path points and the lead-in make four, and 4 * 16 = 64.
  EXPECT_EQ(flight.points.size(), 64u);
  EXPECT_FLOAT_EQ(flight.start_yaw, std::atan2(-1.0f, -0.0f));
  float nearest = 1e9f;
  // Measured at the flight's height of 0.4, 0.1 above the path, so that only the distance across
  // the ground counts.
  for (const auto& p : flight.points) nearest = std::min(nearest, glm::distance(p, glm::vec3(4, 0.4f, 0)));
  EXPECT_GT(nearest, 0.3f) << "the corner is rounded off";
}

TEST(IntroFlight, AnglesWrapOntoTheShorterArc) {
  const float pi = glm::pi<float>();
  struct Row {
    float in, out;
  };
  // The result lies from -pi up to but not including pi, which is why pi itself comes back as -pi.
  // 3.5 becomes 3.5 - 6.283 = -2.783.
  for (const Row row : {Row{0.0f, 0.0f}, Row{1.0f, 1.0f}, Row{3.5f, 3.5f - 2 * pi}, Row{-3.5f, 2 * pi - 3.5f},
                        Row{pi, -pi}, Row{7.0f, 7.0f - 2 * pi}}) {
    EXPECT_NEAR(cinematics::wrap_angle(row.in), row.out, 1e-5f) << row.in;
  }
}

TEST(IntroTitle, FadesInAndOut) {
  struct Row {
    float at, alpha;
  };
  // Hidden until 0.4 s, then up over 0.6 s, held from 1.0 to 3.6 s and down over 0.9 s. At 0.7 s
  // that is 0.3 / 0.6 = 0.5, and at 4.05 s one minus 0.45 / 0.9, also 0.5.
  for (const Row row : {Row{0.0f, 0.0f}, Row{0.4f, 0.0f}, Row{0.7f, 0.5f}, Row{1.0f, 1.0f}, Row{3.6f, 1.0f},
                        Row{4.05f, 0.5f}, Row{4.5f, 0.0f}, Row{6.0f, 0.0f}}) {
    EXPECT_NEAR(cinematics::title_alpha(row.at), row.alpha, 1e-5f) << row.at;
  }
}

TEST(IntroTitle, ShowsThePartOfTheNameAfterItsFirstColon) {
  EXPECT_EQ(cinematics::level_title("Borderlands: Millbrook Ford"), "Millbrook Ford");
  EXPECT_EQ(cinematics::level_title("The Long Night"), "The Long Night");
  // Later colons belong to the title, and the space after the first one is dropped. A name without
  // a colon is shown whole.
  EXPECT_EQ(cinematics::level_title("A: B: C"), "B: C");
  EXPECT_EQ(cinematics::level_title(""), "");
}

// The cinematics chain alone, over a hand-made map in Gameplay.
struct IntroApp {
  engine::app::App app;
  // Points at the resource inside the app's world, which owns it; set once in the constructor and
  // used for presses between frames.
  engine::input::InputState* input = nullptr;
  engine::ecs::Entity camera;

  explicit IntroApp(LaunchModes modes = {}) {
    app.add_plugins(engine::app::HeadlessPlugins{});
    app.insert_resource(engine::time::TimeUpdateStrategy::manual_duration(engine::time::seconds(0.1)));
    app.init_state(GameState::MainMenu);
    auto config = kestrune::testing::shipped_config();
    app.insert_resource(kestrune::state::LoadedConfig{config});
    app.insert_resource(kr_sim::sim::Sim::create(config, 0, 1));
    app.insert_resource(kestrune::state::LevelState{});
    app.insert_resource(modes);
    app.init_resource<kestrune::visuals::environment::LevelLoading>();
    app.init_resource<kestrune::sim_bridge::SimEntities>();
    app.init_resource<Cinematics>();
    // The loading card has lifted; a test that needs it up clears this.
    app.insert_resource(kestrune::ui::loading::WorldReady{true});
    app.insert_resource(kestrune::ui::theme::UiAssets{});
    kestrune::map::MapGrid map;
    // An L of two 6-unit legs, first along x and then along z, so a test can tell from the focus
    // which leg the camera is on.
    map.main_path = {{-6.0f, 0.3f, 0.0f}, {0.0f, 0.3f, 0.0f}, {0.0f, 0.3f, 6.0f}};
    map.width = 20;
    map.depth = 10;
    map.cell_size = 2.0f;
    app.insert_resource(map);
    input = &app.world().insert_resource(engine::input::InputState{});
    using engine::ecs::system;
    // The chain fixes the order, so flags armed by a new world can be acted on in the same frame.
    app.add_systems(engine::app::Update,
                    engine::ecs::chain(system(cinematics::arm_cinematics, "arm_cinematics"),
                                       system(cinematics::stage_menu_battle, "stage_menu_battle"),
                                       system(cinematics::run_intro_camera, "run_intro_camera")));
    camera = app.world().spawn(MainCamera{});
    frame();
  }
  engine::ecs::World& world() { return app.world(); }
  void frame() {
    app.update();
    // Ends the freshness of presses after the update has seen them. A key pressed before a frame
    // is therefore new in that frame and merely held in the next, until it is released.
    input->begin_frame();
  }
  void enter(GameState s) {
    world().resource_mut<engine::ecs::NextState<GameState>>()->set(s);
    frame();
  }
  // A finished world build, as the world assembly leaves it.
  void world_built() { app.insert_resource(kestrune::visuals::terrain::TerrainShape{}); }
  // A level entered from the menu: its world is built and its intro starts.
  void start_level() {
    // The state changes before the world arrives, so when the flags are armed the game is already
    // in Gameplay and not in the menu.
    enter(GameState::Gameplay);
    world_built();
    frame();
  }
  const Cinematics& cine() { return *world().resource<Cinematics>(); }
  const MainCamera& rig() { return *world().get<MainCamera>(camera); }
  std::vector<std::string> title_texts() {
    std::vector<std::string> out;
    engine::ecs::QueryState<const engine::ui::Text&, engine::ecs::With<IntroTitle>> q(world());
    // Gives the texts of the title entities in query order; an empty list means the title has been
    // removed.
    for (const auto& t : q.query(world())) out.push_back(t.value);
    return out;
  }
  std::vector<float> title_alphas() {
    std::vector<float> out;
    engine::ecs::QueryState<const engine::ui::TextColor&, engine::ecs::With<IntroTitle>> q(world());
    for (const auto& c : q.query(world())) out.push_back(c.color.a);
    return out;
  }
};

bool at_overview(const MainCamera& rig) {
  // The map is 20 cells of 2 units wide, 40 in all, so the overview distance is 40 * 0.72 = 28.8.
  return rig.focus == glm::vec3(0.0f) && std::abs(rig.distance - 40.0f * 0.72f) < 1e-4f && rig.pitch == 0.9f &&
         rig.yaw == 0.0f;
}

TEST(IntroRun, AStartedLevelFliesItsPathUnderItsTitleAndEndsAtTheOverview) {
  IntroApp a;
  a.start_level();
  ASSERT_TRUE(a.cine().flight.has_value());
  EXPECT_FALSE(a.cine().intro_pending);
  EXPECT_EQ(a.cine().intro_level, std::optional<std::size_t>(0));
  // The flight stood at 0.1 s after start_level and is now at 0.2 s, before the title begins to
  // fade in at 0.4 s.
  a.frame();
  EXPECT_EQ(a.title_texts(), (std::vector<std::string>{"LEVEL 1", "Millbrook Ford"}));
  EXPECT_NEAR(a.rig().distance, 6.5f, 1e-4f) << "low over the path";
  EXPECT_NEAR(a.rig().pitch, 0.32f, 1e-4f);
  // The path starts at x = -6 and the lead-in begins 2 units before that, so early on the focus is
  // still close to that end.
  EXPECT_LT(a.rig().focus.x, -5.0f) << "where the enemies come in";
  for (float alpha : a.title_alphas()) EXPECT_EQ(alpha, 0.0f);
  for (int i = 0; i < 8; ++i) a.frame();  // 1.0 s
  for (float alpha : a.title_alphas()) EXPECT_NEAR(alpha, 1.0f, 1e-5f);
  for (int i = 0; i < 25; ++i) a.frame();  // 3.5 s
  EXPECT_GT(a.rig().focus.z, 0.5f) << "on along the path towards the keep";
  // Takes the time to 7.0 s at most. The loop leaves as soon as the flight ends, so the checks
  // below see that very frame.
  for (int i = 0; i < 35 && a.cine().flight; ++i) a.frame();
  EXPECT_FALSE(a.cine().flight.has_value());
  EXPECT_TRUE(at_overview(a.rig()));
  EXPECT_FALSE(a.cine().input_taken) << "ended by time, not by a press";
  a.frame();
  EXPECT_TRUE(a.title_texts().empty());
}

TEST(IntroRun, TheFlightWaitsUnderTheLoadingCardUntilTheWorldIsReady) {
  IntroApp a;
  // Has to be cleared before the level starts, as the constructor marks the world ready.
  a.world().resource_mut<kestrune::ui::loading::WorldReady>()->ready = false;
  const MainCamera before = a.rig();
  a.start_level();  // the build's flag is down, the card is still up
  for (int i = 0; i < 3; ++i) a.frame();
  EXPECT_FALSE(a.cine().flight.has_value());
  EXPECT_TRUE(a.cine().intro_pending) << "the decision waits too";
  EXPECT_EQ(a.rig(), before);
  EXPECT_TRUE(a.title_texts().empty());

  a.world().resource_mut<kestrune::ui::loading::WorldReady>()->ready = true;
  a.frame();
  ASSERT_TRUE(a.cine().flight.has_value());
  // One frame's worth of time, though several frames went by while the card was up.
  EXPECT_NEAR(a.cine().elapsed, 0.1f, 1e-5f) << "from its first second, none of it spent under the card";
  EXPECT_NEAR(a.rig().distance, 6.5f, 1e-4f);
}

TEST(IntroRun, AHeldKeyDoesNotEndItButAFreshPressDoesAndIsSwallowed) {
  IntroApp a;
  // Pressed before the level is entered, so by the time the flight starts the key is held but no
  // longer fresh.
  a.input->keys.press(engine::input::KeyCode::Space);
  a.start_level();
  a.frame();
  ASSERT_TRUE(a.cine().flight.has_value()) << "held from before";
  a.input->mouse_buttons.press(engine::input::MouseButton::Left);
  a.frame();
  EXPECT_FALSE(a.cine().flight.has_value());
  EXPECT_TRUE(a.cine().input_taken);
  // A press jumps straight to the overview, the same end as a flight that runs its full time.
  EXPECT_TRUE(at_overview(a.rig()));
  a.frame();
  EXPECT_FALSE(a.cine().input_taken) << "only the frame of the press";
  EXPECT_TRUE(a.title_texts().empty());
}

TEST(IntroRun, TheSameLevelAgainOrACaptureRunGoesStraightToTheOverview) {
  {
    IntroApp a;
    a.start_level();
    // Ends the first intro early; the level stays remembered as shown, which is what rules out a
    // second one.
    a.input->keys.press(engine::input::KeyCode::Escape);
    a.frame();
    a.world_built();  // a restart builds the world again
    a.frame();
    EXPECT_FALSE(a.cine().flight.has_value());
    EXPECT_TRUE(at_overview(a.rig()));
  }
  LaunchModes capture;
  capture.capture = true;
  IntroApp b(capture);
  b.start_level();
  EXPECT_FALSE(b.cine().flight.has_value());
  // The flag is used up even though no flight came of it, so the decision is not taken again in
  // later frames.
  EXPECT_FALSE(b.cine().intro_pending);
  EXPECT_TRUE(at_overview(b.rig()));
}

TEST(IntroRun, TheMenuForgetsTheLastIntroSoTheNextLevelGetsOne) {
  IntroApp a;
  a.start_level();
  a.input->keys.press(engine::input::KeyCode::Escape);
  a.frame();
  a.enter(GameState::MainMenu);
  // The menu gets a world of its own, which arms the flags as well; no intro may come of it there.
  a.world_built();
  a.frame();
  // Without this reset, level 0 would count as shown and the next start would skip its intro.
  EXPECT_FALSE(a.cine().intro_level.has_value());
  a.start_level();
  EXPECT_TRUE(a.cine().flight.has_value());
}

TEST(IntroRun, APausedGameHoldsTheFlightAndANewWorldBuildEndsItWhereItIs) {
  IntroApp a;
  a.start_level();
  a.frame();
  a.enter(GameState::Paused);
  // Read after the frame that entered the pause, so the two frames below must leave both values
  // untouched.
  const float elapsed = a.cine().elapsed;
  const MainCamera held = a.rig();
  a.frame();
  a.frame();
  EXPECT_EQ(a.cine().elapsed, elapsed);
  EXPECT_EQ(a.rig(), held);
  EXPECT_TRUE(a.cine().flight.has_value());

  a.world().resource_mut<kestrune::visuals::environment::LevelLoading>()->active = true;
  a.frame();
  EXPECT_FALSE(a.cine().flight.has_value()) << "the old level's flight is over";
  // Unlike a press, this end does not set the overview; the rig stays where the flight had it.
  EXPECT_EQ(a.rig(), held) << "without moving the rig";
}

TEST(IntroRun, TheRigTurnsToTheOverviewHeadingTheShortWay) {
  IntroApp a;
  a.start_level();
  auto& c = *a.world().resource_mut<Cinematics>();
  // Moves the flight close to its end, where the rig turns towards the overview, without running
  // sixty frames.
  c.elapsed = 6.0f;
  c.yaw = 5.9f;  // just short of a full turn: the way to 0 is forwards
  a.frame();
  ASSERT_TRUE(a.cine().flight.has_value());
  // From 5.9 the way to 0 is -5.9 backwards but only 2 * pi - 5.9, about 0.38, forwards. The yaw
  // must therefore grow, and stop short of passing a full turn.
  EXPECT_GT(a.rig().yaw, a.cine().yaw);
  EXPECT_LT(a.rig().yaw, 2.0f * glm::pi<float>() + 1e-4f);
}

}  // namespace

namespace {

// The whole game: the press that ends the intro does nothing else in its frame.
class IntroGame : public kestrune::testing::GameFixture {
 protected:
  const Cinematics& cine() { return *world().resource<Cinematics>(); }
  // Plays level 0 and waits until its intro flies.
  // The world is built on a background task: frames until `done`, for up to two minutes.
  template <class F>
  bool frames_until(F done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Limited by wall time rather than a frame count, because the background build takes real time
    // however fast the frames run. The short sleep between frames leaves the processor to it.
    while (std::chrono::steady_clock::now() < give_up) {
      frame();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  bool start_flight() {
    // Waits for the first world, the one behind the menu, before asking for the level. False means
    // that either wait ran out of time, so callers must assert the result.
    if (!frames_until([&] { return world().contains_resource<kestrune::visuals::terrain::TerrainShape>(); }))
      return false;
    apply(kestrune::ui::UiAction::PlayLevel{0});
    return frames_until([&] { return cine().flight.has_value(); });
  }
  void press(engine::input::KeyCode key) {
    input->keys.press(key);
    frame();
    // Released after the frame, so that a later call with the same key counts as a fresh press.
    input->keys.release(key);
  }
};

TEST_F(IntroGame, EscapeEndsTheFlightWithoutPausing) {
  ASSERT_TRUE(start_flight());
  press(engine::input::KeyCode::Escape);
  EXPECT_FALSE(cine().flight.has_value());
  // One more frame, so that a pause requested during the press would have taken effect by the time
  // the state is read.
  frame();
  EXPECT_EQ(game_state(), GameState::Gameplay);
  press(engine::input::KeyCode::Escape);
  frame();
  EXPECT_EQ(game_state(), GameState::Paused) << "the next Escape pauses";
}

TEST_F(IntroGame, SpaceEndsTheFlightWithoutCallingTheWave) {
  ASSERT_TRUE(start_flight());
  press(engine::input::KeyCode::Space);
  EXPECT_FALSE(cine().flight.has_value());
  EXPECT_FALSE(sim().wave_active);
  press(engine::input::KeyCode::Space);
  // The same key works once the flight is over, so the quiet first press was the intro's doing and
  // not a wave that could not start.
  EXPECT_TRUE(sim().wave_active) << "the next Space calls it";
}

TEST_F(IntroGame, AClickEndsTheFlightWithoutBuilding) {
  ASSERT_TRUE(start_flight());
  // Everything a build needs is prepared: a free cell, a chosen tower and the pointer over that
  // cell. If the intro did not swallow the click, a tower could go up here.
  const auto cell = free_cell();
  const auto centre = sim().grid.cell_center(cell);
  res<kestrune::state::SelectedBuild>().tower = sim().config->towers[0].id;
  res<kestrune::state::HoverCell>() = {std::pair{cell.x, cell.z}, glm::vec3(centre.x, 0.3f, centre.z), true};
  input->mouse_buttons.press(engine::input::MouseButton::Left);
  frame();
  input->mouse_buttons.release(engine::input::MouseButton::Left);
  EXPECT_FALSE(cine().flight.has_value());
  EXPECT_TRUE(sim().towers.empty());
}

}  // namespace
