/*
 * Checks the loading card and the curtain over the world, from the plain helper functions up to
 * the assembled game. The LoadingCard tests run the spawn, update and fade systems over plain
 * resources and play the world build by hand: finish_world removes the request and spawns a
 * terrain, start_level does the reverse, and frames steps a fixed clock of 1/60 s. start_level
 * despawns the terrain that finish_world made, so it must come after it. The LoadingGame tests
 * then check two key moments in the running game.
 */
#include "ui/loading/loading_screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/headless.hpp"
#include "ui/hud/twists.hpp"
#include "ui_game_fixture.hpp"

namespace kestrune::ui::loading {
namespace {

using namespace engine::prelude;
using visuals::environment::LevelLoading;

TEST(LoadingProgress, SmoothsTowardsItsTargetAndNeverFalls) {
  // About 11.7 % of the gap a frame at 60 fps.
  EXPECT_NEAR(smoothed_progress(0.0f, 0.92f, 1.0f / 60), 0.92f * 7.0f / 60, 1e-6f);
  // A 2 s frame counts as 0.1 s: 70 % of the way.
  EXPECT_NEAR(smoothed_progress(0.2f, 1.0f, 2.0f), 0.2f + 0.7f * 0.8f, 1e-6f);
  // A target below the current value leaves the value as it is, so the bar can't run backwards.
  EXPECT_EQ(smoothed_progress(0.6f, 0.3f, 1.0f / 60), 0.6f);
  // The result is what gets capped at 1, not the target: 0.99 + 0.7 * (5 - 0.99) is far past 1,
  // while a target cut to 1 first would give just 0.997.
  EXPECT_EQ(smoothed_progress(0.99f, 5.0f, 0.1f), 1.0f);
}

// The flag picks between the single menu wording and the wordings by phase. The sampled values
// fall one in each phase, so the exact limits between phases are not pinned here.
TEST(LoadingStatus, WordsByModeAndProgress) {
  EXPECT_EQ(loading_status(false, 0.5f), "Loading\u2026   50%");
  EXPECT_EQ(loading_status(true, 0.1f), "Raising the land\u2026   10%");
  EXPECT_EQ(loading_status(true, 0.3f), "Carving the paths\u2026   30%");
  EXPECT_EQ(loading_status(true, 0.75f), "Painting the wilds\u2026   75%");
  EXPECT_EQ(loading_status(true, 0.92f), "The horde gathers\u2026   92%");
}

// The second argument counts open world requests and the third counts terrains. Each failing case
// breaks one of the three conditions and leaves the other two met.
TEST(WorldBuilt, NeedsNoLoadNoRequestAndATerrain) {
  LevelLoading idle;
  EXPECT_TRUE(world_built(idle, 0, 1));
  EXPECT_FALSE(world_built(idle, 1, 1));
  EXPECT_FALSE(world_built(idle, 0, 0));
  LevelLoading busy;
  busy.active = true;
  EXPECT_FALSE(world_built(busy, 0, 1));
}

// The shipped campaign with two more levels: a 17th campaign level and a gauntlet floor.
std::shared_ptr<const kr_sim::config::GameConfig> campaign_and_floor() {
  // A copy, because the shipped config is shared and must not gain these levels for other tests.
  auto config = std::make_shared<kr_sim::config::GameConfig>(*testing::shipped_config());
  auto beyond = config->levels.front();
  // Two colons, to show that the title is what follows the last one: "The Last Road".
  beyond.name = "Far Reaches: Outer: The Last Road";
  config->levels.push_back(beyond);
  auto floor = config->levels.front();
  // The floor number comes from the id, and 1002 is expected to read as floor 3. LevelTextsByIndex
  // finds the two added levels at indices 16 and 17, so it relies on 16 shipped levels.
  floor.level_id = 1002;
  config->levels.push_back(floor);
  return config;
}

// The two systems alone over plain resources, so the test decides when the world is built.
class LoadingCard : public ::testing::Test {
 protected:
  LoadingCard() {
    app.add_plugins(HeadlessPlugins{});
    app.init_state(state::GameState::MainMenu);
    // A fixed step makes frame counts exact: 0.4 s is 24 frames and 6 s is 360, however fast the
    // machine runs.
    app.insert_resource(TimeUpdateStrategy::manual_duration(seconds(1.0 / 60)));
    app.insert_resource(state::LoadedConfig{config});
    app.insert_resource(theme::UiAssets{});
    app.insert_resource(LevelLoading{});
    app.insert_resource(WorldReady{});
    app.add_systems(Startup, spawn_loading_screen);
    app.add_systems(Update, update_loading_screen);
    app.add_systems(PostUpdate, fade_world_curtain);
    // The request must exist before the first update, so that the first frame already finds a
    // world still to be built.
    pending = world().spawn(visuals::environment::PendingEnvironment{});
    // Runs Startup and one Update, so each test body begins with the card spawned and one frame
    // shown.
    app.update();
  }
  World& world() { return app.world(); }
  LevelLoading& loading() { return *world().resource_mut<LevelLoading>(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) app.update();
  }
  // The world build ends: the request is gone and a terrain stands.
  void finish_world() {
    // Needs a live request in pending: the one from the constructor or from the latest
    // start_level.
    world().despawn(pending);
    terrain = world().spawn(visuals::terrain::TerrainMaterial{});
    loading().active = false;
    loading().progress = 1.0f;
  }
  // A level start: the old world goes and a new one is asked for.
  void start_level(std::size_t level) {
    // Needs the terrain from an earlier finish_world. The active flag and the progress are left to
    // the caller, which sets them before the next frame.
    world().despawn(terrain);
    pending = world().spawn(visuals::environment::PendingEnvironment{level});
    loading().level = level;
  }
  template <class Marker>
  Entity only() {
    // Expects one entity with the marker. With several the last one visited wins, and with none a
    // default Entity comes back, which the callers don't check for.
    QueryState<Entity, With<Marker>> q(world());
    Entity found{};
    for (Entity e : q.query(world())) found = e;
    return found;
  }
  template <class Marker>
  std::string text() {
    return world().get<engine::ui::Text>(only<Marker>())->value;
  }
  bool card_shown() { return world().get<engine::ui::Node>(only<LoadingRoot>())->display == engine::ui::Display::Flex; }
  bool curtain_shown() {
    return world().get<engine::ui::Node>(only<WorldCurtain>())->display == engine::ui::Display::Flex;
  }
  float curtain_alpha() { return world().get<engine::ui::BackgroundColor>(only<WorldCurtain>())->color.a; }
  float fill_px() { return world().get<engine::ui::Node>(only<LoadingFill>())->width.value; }
  bool ready() { return world().resource<WorldReady>()->ready; }
  // Queues the change; the state itself switches during the next update, so a call to frames has
  // to follow.
  void go_to(state::GameState s) { world().resource_mut<NextState<state::GameState>>()->set(s); }

  // Kept in the fixture so that LevelTextsByIndex can work out its expected twists from the same
  // levels the app shows.
  std::shared_ptr<const kr_sim::config::GameConfig> config = campaign_and_floor();
  App app;
  Entity pending{};
  Entity terrain{};
};

TEST_F(LoadingCard, FirstFrameShowsTheGameNameOverAnOpaqueCurtain) {
  EXPECT_TRUE(card_shown());
  EXPECT_EQ(text<LoadingTitle>(), "Ostra Vane");
  EXPECT_EQ(text<LoadingAct>(), "");
  EXPECT_EQ(text<LoadingTwist>(), "");
  // rfind with position 0 tests for a prefix, which leaves the percentage at the end free.
  EXPECT_EQ(text<LoadingStatus>().rfind("Loading\u2026   ", 0), 0u);
  EXPECT_EQ(curtain_alpha(), 1.0f);
  EXPECT_FALSE(ready());
}

TEST_F(LoadingCard, TheCurtainLiftsEightQuietFramesAfterTheWorldStandsThenTheCardGoes) {
  frames(30);
  // Half a second in, the bar may have reached 97 % of its width at most, since the last part is
  // kept for a world that stands.
  EXPECT_LE(fill_px(), 0.97f * loading_bar_width + 1e-3f) << "waiting for the build, the bar stops short";
  finish_world();
  // Seven quiet frames are one too few; the eighth, stepped below, turns the world ready.
  frames(7);
  EXPECT_FALSE(ready());
  EXPECT_EQ(curtain_alpha(), 1.0f);
  frames(1);
  EXPECT_TRUE(ready());

  // Frames counted from the one that turned ready: the curtain fades in 0.4 s; the card runs its
  // bar to full and hides 0.35 s after the bar passes 0.995.
  int curtain_gone = -1, bar_full = -1, card_gone = -1;
  // The checks come before the step, so i = 0 is the frame that turned ready. The limit of 600
  // frames, 10 s, ends the loop if the card never hides; card_gone then stays -1 and the checks
  // below fail.
  for (int i = 0; i < 600 && card_gone < 0; ++i) {
    if (curtain_gone < 0 && !curtain_shown()) curtain_gone = i;
    if (bar_full < 0 && fill_px() > 0.995f * loading_bar_width) bar_full = i;
    if (!card_shown()) card_gone = i;
    frames(1);
  }
  // 0.4 s at 60 frames a second is 24 frames, with one frame of slack for where the count starts.
  EXPECT_TRUE(curtain_gone == 23 || curtain_gone == 24) << curtain_gone;
  ASSERT_GE(bar_full, 0);
  // 0.35 s is 21 frames; the range of 20 to 23 leaves room for rounding at both ends.
  EXPECT_GE(card_gone - bar_full, 20);
  EXPECT_LE(card_gone - bar_full, 23);
  // Smoothing closes a share of the gap per frame, so the bar comes close to its full width
  // without having to meet it exactly.
  EXPECT_NEAR(fill_px(), loading_bar_width, 2.0f);
  frames(60);
  EXPECT_FALSE(card_shown()) << "a ready world brings nothing back";

  // A restart: the curtain is opaque in the same frame, and the card opens with its bar from 0.
  start_level(0);
  // State, request and loading flags all change before the single frame below, so that one frame
  // has to show the whole restart.
  go_to(state::GameState::Gameplay);
  loading().active = true;
  loading().progress = 0.0f;
  frames(1);
  EXPECT_FALSE(ready());
  EXPECT_TRUE(curtain_shown());
  EXPECT_EQ(curtain_alpha(), 1.0f);
  EXPECT_TRUE(card_shown());
  // Exactly 0: a new episode drops the old full bar instead of smoothing on from it.
  EXPECT_EQ(fill_px(), 0.0f);
  EXPECT_EQ(text<LoadingTitle>(), "Millbrook Ford");
}

TEST_F(LoadingCard, ABusyRendererDelaysReadinessBySixSecondsAtMost) {
  RenderReadyProbe probe;
  // The count stays at 3 for the whole test, so the time limit alone can end the wait.
  probe.count->store(3);
  world().insert_resource(probe);
  finish_world();
  // The limit of 6 s is 360 frames. The checks at 355 and 365 frames bracket it with five frames
  // on either side.
  frames(355);
  EXPECT_FALSE(ready()) << "the probe holds it back";
  frames(10);
  EXPECT_TRUE(ready()) << "6 s after the world stands";
  // One frame more than the 24 that the curtain needs to fade.
  frames(25);
  EXPECT_FALSE(curtain_shown());
}

TEST_F(LoadingCard, ALoadDuringTheHoldKeepsTheBarFullAndWritesTheNewLevel) {
  go_to(state::GameState::Gameplay);
  finish_world();
  while (fill_px() < 0.996f * loading_bar_width) frames(1);
  // The bar has passed 0.995, so the hold of 0.35 s is running while the card is still up.
  ASSERT_TRUE(card_shown());
  start_level(4);
  loading().active = true;
  // Progress of 0.1 lies far below the bar, which would fall here if it followed the new load.
  loading().progress = 0.1f;
  frames(1);
  EXPECT_GE(fill_px(), 0.996f * loading_bar_width) << "the bar never falls within an episode";
  EXPECT_EQ(text<LoadingTitle>(), "Fenmire");
  // 2 s is much longer than the hold, so a card that is still up shows that the hold can't run out
  // during a load.
  frames(120);
  EXPECT_TRUE(card_shown()) << "still loading";
  finish_world();
  // Eight quiet frames until the world is ready, then at most the 21 frames of the hold.
  frames(8 + 21);
  EXPECT_FALSE(card_shown()) << "the rest of the hold after the load";
}

TEST_F(LoadingCard, BackToTheMenuWhileLoadingSwitchesToTheMenuTexts) {
  go_to(state::GameState::Gameplay);
  loading().level = 3;
  loading().active = true;
  frames(2);
  EXPECT_EQ(text<LoadingTitle>(), "The Broken Keep");
  // The load stays active with level 3 set, so it is the game state that has to switch the texts,
  // not the end of the load.
  go_to(state::GameState::MainMenu);
  frames(1);
  EXPECT_EQ(text<LoadingTitle>(), "Ostra Vane");
  EXPECT_EQ(text<LoadingAct>(), "");
  EXPECT_EQ(text<LoadingStatus>().rfind("Loading\u2026", 0), 0u);
}

TEST_F(LoadingCard, LevelTextsByIndex) {
  // Builds the expected text from the level's first modifier, so it must be called just for levels
  // that have one.
  const auto twist_of = [&](std::size_t level) {
    const auto& l = config->levels[level];
    return hud::twist_descriptions(l.modifiers.front().kind, l.map.theme);
  };
  struct Case {
    std::size_t level;
    std::string act, title, twist;
  };
  // The numeral is the index plus one: 5 gives VI and 12 gives XIII. Index 16 lies past the
  // campaign's acts, so the act line keeps its separators with nothing between them.
  const std::vector<Case> cases = {
      {0, "ACT I  \u00b7  THE BORDERLANDS  \u00b7  I", "Millbrook Ford", ""},
      {5, "ACT II  \u00b7  THE CURSED LANDS  \u00b7  VI", "The Drowned Abbey", twist_of(5)},
      {12, "ACT IV  \u00b7  THE WITHERED CROWN  \u00b7  XIII", "Rimeholt Pass", twist_of(12)},  // two twists, the first
      {16, "  \u00b7    \u00b7  ", "The Last Road", ""},
      {17, "THE GAUNTLET  \u00b7  FLOOR 3", "Unknown Lands", ""},
      {40, "THE GAUNTLET  \u00b7  FLOOR 3", "Unknown Lands", ""},  // clamped to the last level
  };
  go_to(state::GameState::Gameplay);
  loading().active = true;
  for (const Case& c : cases) {
    loading().level = c.level;
    // One frame per case: the texts have to follow a level change at once, within the same
    // episode.
    frames(1);
    EXPECT_EQ(text<LoadingAct>(), c.act) << c.level;
    EXPECT_EQ(text<LoadingTitle>(), c.title) << c.level;
    EXPECT_EQ(text<LoadingTwist>(), c.twist) << c.level;
    EXPECT_EQ(text<LoadingStatus>().rfind("Raising the land\u2026", 0), 0u) << c.level;
  }
  // These two guard the table itself. An empty twist for level 5 would match a blank label, and
  // two equal twists on level 12 couldn't show that the first is chosen.
  EXPECT_FALSE(twist_of(5).empty());
  EXPECT_NE(twist_of(12), hud::twist_descriptions(config->levels[12].modifiers[1].kind, "frost"));
}

// The card in the assembled game: it opens on the first frame, in menu mode.
class LoadingGame : public testing::GameFixture {};

TEST_F(LoadingGame, TheAssembledGameOpensTheCardInMenuMode) {
  QueryState<const engine::ui::Node&, With<LoadingRoot>> roots(world());
  std::size_t shown = 0;
  // Adds one for each root on display, so a second visible card would fail the check as well as a
  // hidden one.
  for (const auto& node : roots.query(world())) shown += node.display == engine::ui::Display::Flex;
  EXPECT_EQ(shown, 1u);
  EXPECT_TRUE(shows_text(only<LoadingRoot>(), "Ostra Vane"));
}

TEST_F(LoadingGame, ALevelStartCoversTheWorldInTheFrameTheOldOneGoes) {
  // The curtain has to be lifted first; otherwise the check at the end would pass without the
  // level start doing anything.
  settle_world();
  const Entity curtain = only<WorldCurtain>();
  ASSERT_FALSE(world().get<engine::ui::ComputedNode>(curtain)->visible) << "lifted over the first world";
  apply(UiAction::PlayLevel{0});
  frame();
  // Reads the computed node, not Node::display as the card tests do, so the change must have got
  // that far by the end of the single frame.
  EXPECT_TRUE(world().get<engine::ui::ComputedNode>(curtain)->visible);
}

}  // namespace
}  // namespace kestrune::ui::loading
