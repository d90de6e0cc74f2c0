/*
 * Tests the six-step tutorial in a bare World, where resources are set by hand, and then in the
 * whole game played by pointer and keys. In the bare World one system decides the step, the next
 * shows its panel and the last pulses the card or button it points at. Tutorial::step holds the
 * progress and becomes not_running at the end, while SaveData remembers that the tutorial is done.
 * Timers follow real time, which a test moves only through step() and wait().
 */
#include "ui/tutorial/tutorial.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/hierarchy/hierarchy.hpp"
#include "player_driver.hpp"
#include "ui_game_fixture.hpp"

namespace kestrune::ui::tutorial {
namespace {

using namespace engine::prelude;
using state::GameState;

constexpr float dt = 1.0f / 60.0f;

// Only what the tutorial reads: scripted resources, a camera, two build cards and the start-wave
// button; each step() is one frame of the two systems.
class TutorialWorld : public ::testing::Test {
 public:
  TutorialWorld() {
    world.insert_resource(engine::time::RealTime{});
    world.insert_resource(Tutorial{});
    world.insert_resource(save::SaveData{});
    world.insert_resource(State<GameState>(GameState::Gameplay));
    world.insert_resource(state::LevelState{});
    world.insert_resource(visuals::environment::LevelLoading{});
    world.insert_resource(visuals::cinematics::Cinematics{});
    world.insert_resource(state::Autopilot{});
    world.insert_resource(theme::UiAssets{});
    world.insert_resource(state::LaunchModes{});
    // A real simulation with the shipped config, so that placing a tower and starting a wave go
    // through the game's own rules.
    world.insert_resource(kr_sim::sim::Sim::create(testing::shipped_config(), 0, 1));
    world.insert_resource(state::SelectedBuild{});
    world.insert_resource(state::SelectedEntity{});
    world.insert_resource(field_guide::FieldGuide{});
    camera = world.spawn(input::MainCamera{});
    arbalest_card = world.spawn(hud::BuildCard{"arbalest"}, engine::ui::Outline{2, 2, engine::render::Color::transparent()});
    world.spawn(hud::BuildCard{"catapult"}, engine::ui::Outline{2, 2, engine::render::Color::transparent()});
    // Spawned without an outline, unlike the cards, so that the tests cover a highlight that has
    // to bring its own.
    start_wave = world.spawn(hud::StartWaveButton{});
    run = engine::ecs::make_system(run_tutorial);
    show = engine::ecs::make_system(show_tutorial_panel);
    pulse = engine::ecs::make_system(pulse_tutorial_highlight);
    // The systems are initialised against this world once, before the first step() runs them.
    run->initialize(world);
    show->initialize(world);
    pulse->initialize(world);
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      // Real time is the only clock the fixture moves, so every time limit in these tests is
      // counted in it.
      world.resource_mut<engine::time::RealTime>()->update_by(engine::time::seconds(dt));
      // The order matters: the step is settled before the panel shows it and the highlight pulses.
      // Applying the deferred commands after each system lets the next one see added or removed
      // entities and components within the same frame.
      for (auto* s : {run.get(), show.get(), pulse.get()}) {
        s->run(world);
        s->apply_deferred(world);
      }
    }
  }
  // Rounds up to whole frames, so that no part of a frame is missing from the time asked for; 0
  // runs no frame. The tests keep at least 0.1 s away from a limit, which leaves room for the
  // rounding.
  void wait(float seconds) { step(static_cast<int>(std::ceil(seconds / dt))); }
  template <class T>
  T& res() {
    // The resource has to be in the world, since the pointer is used without a check.
    return *world.resource_mut<T>();
  }
  kr_sim::sim::Sim& sim() { return res<kr_sim::sim::Sim>(); }
  input::MainCamera& rig() { return *world.get_mut<input::MainCamera>(camera); }
  std::uint8_t current() { return world.resource<Tutorial>()->step; }
  bool highlighted(Entity e) { return world.get<hud::TutorialHighlight>(e) != nullptr; }
  // Null when the entity has no outline, which is why the first look at the start-wave button's
  // outline asserts the pointer.
  const engine::ui::Outline* outline(Entity e) { return world.get<engine::ui::Outline>(e); }
  // Comparing the result with a vector of one text also shows that no older text is left beside
  // the current one.
  std::vector<std::string> panel_texts() {
    QueryState<const engine::ui::Text&, With<TutorialText>> q(world);
    std::vector<std::string> out;
    for (const auto& t : q.query(world)) out.push_back(t.value);
    return out;
  }
  std::size_t panels() {
    QueryState<Entity, With<TutorialPanel>> q(world);
    std::size_t n = 0;
    for ([[maybe_unused]] Entity e : q.query(world)) ++n;
    return n;
  }
  void build_tower() {
    // Plenty of gold, so that the price cannot make the placement fail.
    sim().gold = 10000;
    // A failed ASSERT leaves only this helper; the calling test goes on and fails at its next
    // check of the step.
    ASSERT_TRUE(sim().apply(kr_sim::sim::command::PlaceTower{0, sim().grid.free_cells().at(0)}).id());
  }
  // A view with a level and no simulation tower behind it, which is enough to stand for an
  // upgraded or selected tower.
  Entity tower_view(std::uint32_t level) {
    towers::Tower view;
    view.level = level;
    return world.spawn(view);
  }

  World world;
  Entity camera, arbalest_card, start_wave;
  // Names no living entity until a case spawns a second camera, so the cleanup asks the world
  // before it despawns.
  Entity extra_camera = Entity::placeholder();
  std::unique_ptr<engine::ecs::System> run, show, pulse;
};

TEST_F(TutorialWorld, TheFirstStepEndsWithAPanAZoomOrNineSecondsButNotATurn) {
  struct Case {
    const char* what;
    float after;  // seconds into the step when the camera moves
    std::function<void(input::MainCamera&)> move;
    float wait;  // further seconds before looking
    std::uint8_t expected;
  };
  // The rows sit close on both sides of each limit: the pan that ends the step lies between 1.4
  // and 1.6, the zoom between 1.9 and 2.1 and the timeout between 8.9 and 9.1 s. A pan made in the
  // first 0.6 s does not count later either: a second afterwards the step is still 0.
  const std::vector<Case> cases = {
      {"pan of 1.6", 1.0f, [](auto& c) { c.focus.x += 1.6f; }, 0.0f, 1},
      {"pan of 1.4", 1.0f, [](auto& c) { c.focus.z += 1.4f; }, 0.0f, 0},
      {"zoom by 2.1", 1.0f, [](auto& c) { c.distance -= 2.1f; }, 0.0f, 1},
      {"zoom by 1.9", 1.0f, [](auto& c) { c.distance += 1.9f; }, 0.0f, 0},
      {"turn and tilt", 1.0f, [](auto& c) { c.yaw += 2.0f, c.pitch -= 0.4f; }, 0.0f, 0},
      {"pan within the first 0.6 s", 0.3f, [](auto& c) { c.focus.x += 5.0f; }, 1.0f, 0},
      {"nothing for 8.9 s", 0.0f, [](auto&) {}, 8.9f, 0},
      {"nothing for 9.1 s", 0.0f, [](auto&) {}, 9.1f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row begins with a new tutorial and a default camera. The step() that follows is the
    // frame in which the tutorial starts, before the row's own time runs.
    res<Tutorial>() = Tutorial{};
    rig() = input::MainCamera{};
    step();
    ASSERT_EQ(current(), 0);
    wait(c.after);
    c.move(rig());
    step();
    wait(c.wait);
    EXPECT_EQ(current(), c.expected);
  }
}

TEST_F(TutorialWorld, StepsFollowTheBattleAndPointAtTheirCardAndButton) {
  step();
  ASSERT_EQ(panels(), 1u);
  EXPECT_EQ(panel_texts(), std::vector<std::string>{step_text(0)});
  // With the camera untouched, only the nine-second limit can end the first step here.
  wait(9.1f);
  ASSERT_EQ(current(), 1);
  EXPECT_EQ(panel_texts(), std::vector<std::string>{step_text(1)});
  ASSERT_TRUE(highlighted(arbalest_card));
  // The card keeps its own 2 px outline; only its colour pulses between 0.45 and 1 opaque.
  step();
  EXPECT_FLOAT_EQ(outline(arbalest_card)->width, 2.0f);
  const float alpha = outline(arbalest_card)->color.a;
  EXPECT_GE(alpha, 0.45f);
  EXPECT_LE(alpha, 1.0f);
  // A few frames later the alpha has to differ, which tells a pulse from a fixed colour.
  step(5);
  EXPECT_NE(outline(arbalest_card)->color.a, alpha);

  res<state::SelectedBuild>().tower = "arbalest";
  step();
  EXPECT_EQ(current(), 2);
  EXPECT_FALSE(highlighted(arbalest_card));
  // The card keeps its outline when the highlight goes; it only turns transparent again.
  EXPECT_EQ(outline(arbalest_card)->color.a, 0.0f);
  // Steps can go back: with the card no longer selected and no tower built, step 2 returns to step
  // 1.
  res<state::SelectedBuild>().tower.reset();
  step(2);
  EXPECT_EQ(current(), 1);
  EXPECT_TRUE(highlighted(arbalest_card));

  // A tower in the simulation leads on to step 3 even though no card is selected at this point.
  build_tower();
  step(2);
  EXPECT_EQ(current(), 3);
  ASSERT_TRUE(highlighted(start_wave));
  // The outline the highlight gives the button is 3 px wide with an offset of 3, in contrast to
  // the card, which keeps its own 2 px.
  ASSERT_TRUE(outline(start_wave));
  EXPECT_FLOAT_EQ(outline(start_wave)->width, 3.0f);
  EXPECT_FLOAT_EQ(outline(start_wave)->offset, 3.0f);

  sim().start_wave(0);
  step(2);
  EXPECT_EQ(current(), 4);
  EXPECT_FALSE(highlighted(start_wave));
  EXPECT_EQ(outline(start_wave)->color.a, 0.0f);
  EXPECT_EQ(panel_texts(), std::vector<std::string>{step_text(4)});
}

TEST_F(TutorialWorld, TheFifthStepComesWithAnUpgradeALateSelectionOrTheThirdWave) {
  struct Case {
    const char* what;
    std::function<void(TutorialWorld&)> act;
    float wait;
    std::uint8_t expected;
  };
  // An upgraded tower and the third wave end step 4 at once. A selection needs 4 s in the step,
  // but it may have been made earlier and held, as in the third row. wave_index counts from 0, so
  // 2 is the third wave.
  const std::vector<Case> cases = {
      {"an upgraded tower", [](TutorialWorld& w) { w.tower_view(2); }, 0.1f, 5},
      {"a selection before 4 s", [](TutorialWorld& w) { w.res<state::SelectedEntity>().entity = w.tower_view(1); }, 3.5f, 4},
      {"a selection after 4 s", [](TutorialWorld& w) { w.res<state::SelectedEntity>().entity = w.tower_view(1); }, 4.2f, 5},
      {"the second wave", [](TutorialWorld& w) { w.sim().wave_index = 1; }, 0.1f, 4},
      {"the third wave", [](TutorialWorld& w) { w.sim().wave_index = 2; }, 0.1f, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TutorialWorld& w = *this;
    std::vector<Entity> old;
    QueryState<Entity, With<towers::Tower>> views(world);
    // The views are gathered first and despawned afterwards, so the world does not change while
    // the query walks it.
    for (Entity e : views.query(world)) old.push_back(e);
    for (Entity e : old) world.despawn(e);
    // The selection may still name a view that has just been despawned.
    res<state::SelectedEntity>() = {};
    // A new simulation undoes the wave_index of the rows before; wave_active alone then makes the
    // tutorial begin at step 4.
    sim() = kr_sim::sim::Sim::create(testing::shipped_config(), 0, 1);
    sim().wave_active = true;
    res<Tutorial>() = Tutorial{};
    step();
    ASSERT_EQ(current(), 4) << "a running wave starts at step 4";
    c.act(w);
    wait(c.wait);
    EXPECT_EQ(current(), c.expected);
  }
}

TEST_F(TutorialWorld, TheLastStepEndsWithTheGuideOrAfterTenSecondsAndIsSaved) {
  for (const bool guide : {true, false}) {
    SCOPED_TRACE(guide ? "the field guide" : "ten seconds");
    // The first round leaves the save marked as done and the guide open. Without this reset the
    // second round would not start, or would not have to wait its ten seconds.
    res<save::SaveData>().tutorial_done = false;
    res<field_guide::FieldGuide>().open = false;
    sim().wave_active = true;
    // A running third wave starts the tutorial at step 4 and also meets the condition for step 5,
    // hence the two frames below.
    sim().wave_index = 2;
    res<Tutorial>() = Tutorial{};
    step(2);
    ASSERT_EQ(current(), 5);
    EXPECT_EQ(panel_texts(), std::vector<std::string>{step_text(5)});
    if (guide) {
      res<field_guide::FieldGuide>().open = true;
      step();
    } else {
      // 9.9 s and then 0.2 s more lie on both sides of the ten-second limit, so an early end is
      // noticed as well as a late one.
      wait(9.9f);
      EXPECT_EQ(current(), 5);
      wait(0.2f);
    }
    EXPECT_EQ(current(), not_running);
    EXPECT_TRUE(world.resource<save::SaveData>()->tutorial_done);
    EXPECT_EQ(panels(), 0u);
  }
}

TEST_F(TutorialWorld, ABattleUnderWayStartsLaterWithoutAHighlight) {
  // The tower stands before the tutorial's first frame, so it begins at step 3 and skips the steps
  // about looking around and building.
  build_tower();
  step();
  EXPECT_EQ(current(), 3);
  // Beginning at step 3 leaves the button without a highlight, whereas arriving there from step 1
  // gives it one.
  EXPECT_FALSE(highlighted(start_wave));
  EXPECT_EQ(panel_texts(), std::vector<std::string>{step_text(3)});
  // Replacing the resource does not take down the panel on screen, so the old one is despawned
  // with its children before the second start.
  res<Tutorial>() = Tutorial{};
  std::vector<Entity> shown;
  QueryState<Entity, With<TutorialPanel>> q(world);
  for (Entity e : q.query(world)) shown.push_back(e);
  for (Entity e : shown) engine::hierarchy::despawn_recursive(world, e);
  sim().wave_active = true;
  step();
  EXPECT_EQ(current(), 4);
  EXPECT_FALSE(highlighted(start_wave));
}

TEST_F(TutorialWorld, ItRunsOnlyInTheFirstLevelOfANewSaveWhenNothingElseHoldsTheScreen) {
  struct Case {
    const char* what;
    std::function<void(TutorialWorld&)> set;
    bool runs;  // or waits: the panel and the step stay
  };
  // Each row changes one condition from a state in which the tutorial runs, so a failure points at
  // that condition. Capture mode takes two rows: alone it keeps the tutorial away, and with
  // capture_tutorial it lets it run.
  const std::vector<Case> cases = {
      {"a new save in Gameplay", [](auto&) {}, true},
      {"paused", [](TutorialWorld& w) { w.res<State<GameState>>().set(GameState::Paused); }, true},
      {"done", [](TutorialWorld& w) { w.res<save::SaveData>().tutorial_done = true; }, false},
      {"two levels unlocked", [](TutorialWorld& w) { w.res<save::SaveData>().unlocked_levels = 2; }, false},
      {"the second level", [](TutorialWorld& w) { w.res<state::LevelState>().level = 1; }, false},
      {"the menu", [](TutorialWorld& w) { w.res<State<GameState>>().set(GameState::MainMenu); }, false},
      {"the result screen", [](TutorialWorld& w) { w.res<State<GameState>>().set(GameState::Victory); }, false},
      {"the world loading", [](TutorialWorld& w) { w.res<visuals::environment::LevelLoading>().active = true; }, false},
      {"the intro flying", [](TutorialWorld& w) { w.res<visuals::cinematics::Cinematics>().flight.emplace(); }, false},
      {"the intro pending", [](TutorialWorld& w) { w.res<visuals::cinematics::Cinematics>().intro_pending = true; }, false},
      {"the autopilot", [](TutorialWorld& w) { w.res<state::Autopilot>().active = true; }, false},
      {"capture mode", [](TutorialWorld& w) { w.res<state::LaunchModes>().capture = true; }, false},
      {"capture mode asking for it",
       [](TutorialWorld& w) { w.res<state::LaunchModes>() = {.capture = true, .capture_tutorial = true}; }, true},
      {"no fonts, waiting", [](TutorialWorld& w) { w.world.remove_resource<theme::UiAssets>(); }, true},
      {"two cameras, waiting", [](TutorialWorld& w) { w.extra_camera = w.world.spawn(input::MainCamera{}); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Running first, so that leaving the conditions is seen to take the panel away.
    step();
    ASSERT_EQ(panels(), 1u);
    c.set(*this);
    step();
    EXPECT_EQ(panels(), c.runs ? 1u : 0u);
    // Losing a condition ends the tutorial and does not merely hide its panel, so the step is
    // checked as well.
    EXPECT_EQ(current() != not_running, c.runs);
    // Back to the start.
    res<save::SaveData>() = {};
    // The Tutorial resource is left as it is, so the next row's first check also shows that the
    // tutorial starts again from not_running once its conditions hold.
    res<State<GameState>>().set(GameState::Gameplay);
    res<state::LevelState>().level = 0;
    res<visuals::environment::LevelLoading>() = {};
    res<visuals::cinematics::Cinematics>() = {};
    res<state::Autopilot>() = {};
    res<state::LaunchModes>() = {};
    // Inserted anew, as one of the rows removes the resource altogether.
    world.insert_resource(theme::UiAssets{});
    if (world.contains(extra_camera)) world.despawn(extra_camera);
  }
}

TEST(TutorialLaunchMode, CaptureAsksForTheTutorialWithItsOwnVariable) {
  // Builds a lookup in place of the real environment. KR_CAPTURE_DIR is set in both variants,
  // KR_CAPTURE_TUTORIAL only for `tutorial`, and any other name comes back as unset.
  const auto env = [](bool tutorial) {
    return [tutorial](const char* name) -> std::optional<std::string> {
      if (std::string(name) == "KR_CAPTURE_DIR" || (tutorial && std::string(name) == "KR_CAPTURE_TUTORIAL"))
        return "";
      return std::nullopt;
    };
  };
  // The capture folder alone does not bring the tutorial; the second variable has to be set too.
  EXPECT_FALSE(state::LaunchModes::from_env(env(false)).capture_tutorial);
  EXPECT_TRUE(state::LaunchModes::from_env(env(true)).capture_tutorial);
  EXPECT_TRUE(state::LaunchModes::from_env(env(true)).capture);
}

TEST_F(TutorialWorld, SkippingTakesThePanelAndTheHighlightAway) {
  step();
  wait(9.1f);
  ASSERT_TRUE(highlighted(arbalest_card));
  // The flag in the save is enough to end the tutorial in mid-step. One frame then has to clear
  // the panel, the highlight and the step together.
  res<save::SaveData>().tutorial_done = true;
  step();
  EXPECT_EQ(panels(), 0u);
  EXPECT_FALSE(highlighted(arbalest_card));
  EXPECT_EQ(outline(arbalest_card)->color.a, 0.0f);
  EXPECT_EQ(current(), not_running);
}


// The pause menu and the settings lie below the panel's stacking order, so it hides while paused
// and comes back on the same step, its timer having run on.
TEST_F(TutorialWorld, ThePanelHidesWhilePausedAndKeepsItsStep) {
  // Gives one display value per panel, so the comparisons also require that the panel is hidden
  // and not despawned, and that no second one appears.
  const auto shown = [&] {
    QueryState<const engine::ui::Node&, With<TutorialPanel>> q(world);
    std::vector<engine::ui::Display> out;
    for (const auto& node : q.query(world)) out.push_back(node.display);
    return out;
  };
  step();
  ASSERT_EQ(shown(), std::vector{engine::ui::Display::Flex});
  res<State<GameState>>() = State<GameState>(GameState::Paused);
  wait(9.1f);
  EXPECT_EQ(shown(), std::vector{engine::ui::Display::None});
  EXPECT_EQ(current(), 1);  // the nine seconds of the first step ran on under the pause
  res<State<GameState>>() = State<GameState>(GameState::Gameplay);
  step();
  EXPECT_EQ(shown(), std::vector{engine::ui::Display::Flex});
  EXPECT_EQ(current(), 1);
}

// --- the whole game, played by pointer and keys on a new save ---

std::uint8_t step_of(testing::Player& p) { return p.read<Tutorial>().step; }

// An empty result means that no tutorial text exists at that moment.
std::vector<std::string> shown_texts(testing::Player& p) {
  QueryState<const engine::ui::Text&, With<TutorialText>> q(p.world());
  std::vector<std::string> out;
  for (const auto& t : q.query(p.world())) out.push_back(t.value);
  return out;
}

// Looks only at highlighted entities that are build cards, so a highlight on the start-wave button
// does not count.
bool card_pulses(testing::Player& p, const std::string& tower) {
  QueryState<const hud::BuildCard&, With<hud::TutorialHighlight>> q(p.world());
  for (const auto& card : q.query(p.world()))
    if (card.tower == tower) return true;
  return false;
}

// A buildable cell whose centre shows well inside the battlefield, clear of the HUD's bars.
std::optional<input::GridCell> cell_in_view(testing::Player& p) {
  const auto& sim = p.read<kr_sim::sim::Sim>();
  for (std::size_t x = 0; x < sim.grid.width; ++x)
    for (std::size_t z = 0; z < sim.grid.depth; ++z) {
      // The simulation's own rule is asked first, so that a cell the game would refuse is not
      // projected at all.
      if (!sim.grid.can_build({x, z})) continue;
      const auto at = p.cell_on_screen({x, z});
      // The bounds are in pixels and fit the 1280 x 720 window the test opens. A cell without a
      // place on the screen is passed over, and the first one that fits is returned.
      if (at && at->x > 320 && at->x < 960 && at->y > 260 && at->y < 500) return input::GridCell{x, z};
    }
  return std::nullopt;
}

TEST(TutorialGame, ANewSavesFirstBattleTeachesTheSixStepsAfterTheIntroAndSavesItsEnd) {
  // The game keeps its save in this folder, which the last check reads back from disk.
  const auto folder = testing::scratch_folder("tutorial");
  testing::Player p(folder, {1280, 720});
  p.keep_shots_in(testing::shots_folder("tutorial"));
  ASSERT_TRUE(p.wait_until([&] { return p.shows(UiAction{UiAction::OpenLevelSelect{}}); }, 600));
  ASSERT_TRUE(p.click(UiAction{UiAction::OpenLevelSelect{}}));
  ASSERT_TRUE(p.wait_until([&] { return p.shows(UiAction{UiAction::PlayLevel{0}}); }, 60));
  ASSERT_TRUE(p.click(UiAction{UiAction::PlayLevel{0}}));

  // The world's build and then the intro flight hold the screen: no tutorial until the flight ends.
  bool early = false;
  ASSERT_TRUE(p.wait_until(
      [&] {
        // The flag is gathered during the wait, because a tutorial that showed briefly and went
        // away again would escape a check made afterwards.
        early = early || step_of(p) != not_running;
        return p.read<visuals::cinematics::Cinematics>().flight.has_value();
      },
      8000));
  p.frames(120);  // the loading card has lifted and the title shows
  EXPECT_FALSE(early) << "the tutorial showed before the intro";
  EXPECT_EQ(step_of(p), not_running);
  EXPECT_TRUE(shown_texts(p).empty());
  p.shot("01_intro");
  testing::skip_the_intro(p);
  ASSERT_EQ(step_of(p), 0);
  EXPECT_EQ(shown_texts(p), std::vector<std::string>{step_text(0)});
  p.shot("02_look_around");

  // A pan with W, after the step's first 0.6 s.
  p.frames(40);
  // The step must still be 0 here, so that the pan below is what ends it and not the time already
  // spent.
  ASSERT_EQ(step_of(p), 0);
  p.input->keys.press(engine::input::KeyCode::W);
  p.frames(12);
  p.input->keys.release(engine::input::KeyCode::W);
  p.frames(2);
  ASSERT_EQ(step_of(p), 1);
  // Read from the loaded config, so the test does not depend on the name of the tower that comes
  // first.
  const std::string first = p.read<kr_sim::sim::Sim>().config->towers.front().id;
  EXPECT_TRUE(card_pulses(p, first));
  EXPECT_EQ(shown_texts(p), std::vector<std::string>{step_text(1)});
  p.frames(6);
  p.shot("03_choose_a_tower");

  // 1 arms the card, Escape disarms it and the card pulses again, a click arms it.
  p.press_key(engine::input::KeyCode::Digit1);
  EXPECT_EQ(step_of(p), 2);
  EXPECT_FALSE(card_pulses(p, first));
  p.press_key(engine::input::KeyCode::Escape);
  EXPECT_EQ(step_of(p), 1);
  EXPECT_TRUE(card_pulses(p, first));
  ASSERT_TRUE(p.click(UiAction{UiAction::SelectBuild{first}}));
  EXPECT_EQ(step_of(p), 2);
  // Looked up only now, because the pan has moved the camera and with it the places of the cells
  // on the screen.
  const auto cell = cell_in_view(p);
  ASSERT_TRUE(cell);
  p.click_at(*p.cell_on_screen(*cell));
  // Asks the simulation and not the screen, so a click that missed the cell or landed on the HUD
  // fails here.
  ASSERT_TRUE(p.read<kr_sim::sim::Sim>().tower_at({cell->first, cell->second}));
  p.frames(2);
  ASSERT_EQ(step_of(p), 3);
  {
    QueryState<const engine::ui::Outline&, With<hud::StartWaveButton>, With<hud::TutorialHighlight>> q(p.world());
    std::size_t pulsing = 0;
    // A highlighted button whose outline is not 3 px wide adds 0, so the expected 1 checks the
    // highlight and the width together.
    for (const auto& outline : q.query(p.world())) pulsing += outline.width == 3.0f;
    EXPECT_EQ(pulsing, 1u) << "the start-wave button pulses with a 3 px outline";
  }
  p.shot("04_start_the_wave");

  ASSERT_TRUE(p.click(UiAction{UiAction::StartWave{}}));
  p.frames(2);
  ASSERT_EQ(step_of(p), 4);
  // The tower selected, and 4 s of the step gone.
  p.click_at(*p.cell_on_screen(*cell));
  // The click comes soon after step 4 began, so the wait has to cover nearly the whole 4 s before
  // the selection counts.
  p.frames(250);
  ASSERT_EQ(step_of(p), 5);
  EXPECT_EQ(shown_texts(p), std::vector<std::string>{step_text(5)});
  p.shot("05_field_guide");

  // The last step has only just begun, so its end must come from this key and not from the
  // ten-second limit.
  p.press_key(engine::input::KeyCode::B);
  EXPECT_EQ(step_of(p), not_running);
  EXPECT_TRUE(shown_texts(p).empty());
  EXPECT_TRUE(p.read<save::SaveData>().tutorial_done);
  // The check before this one reads the running game's copy; this one shows that the flag was also
  // written to the file while the game was still running.
  EXPECT_TRUE(save::open_save(testing::scratch_save_dirs(folder)).data.tutorial_done) << "save.json on disk";
  // Reached only when the ASSERTs above have passed; a failed one returns early and leaves the
  // folder behind.
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kestrune::ui::tutorial
