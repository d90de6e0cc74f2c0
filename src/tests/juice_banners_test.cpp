/*
 * Checks the banners that simulation events call up: their wording, colours, replacement and time
 * on screen. The tests put events straight into the simulation's list, run a frame, and read the
 * spawned entities and their text lines. Times are measured by counting frames until the last
 * banner is gone, which also leaves the screen empty for the next part of a test. The expected
 * times therefore allow 2.5 frames of slack.
 */
#include "ui/juice/banners.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"
#include "ui_game_fixture.hpp"

namespace kestrune::ui::juice {
namespace {

using namespace engine::prelude;
using engine::render::Color;
namespace event = kr_sim::sim::event;

constexpr float frame_time = 1.0f / 60.0f;

class BannerGame : public testing::GameFixture {
 protected:
  // The tests that follow begin in a running battle, with no menu in between.
  BannerGame() { enter(state::GameState::Gameplay); }

  // A battle of the shipped configuration's level with `waves` waves (its own count when 0).
  void battle(std::size_t level, std::size_t waves = 0) {
    // Works on a copy, so the configuration shared through the old simulation stays unchanged.
    auto config = std::make_shared<kr_sim::config::GameConfig>(*sim().config);
    if (waves > 0) config->levels[level].waves.resize(waves);
    sim() = kr_sim::sim::Sim::create(config, level, 1);
  }
  // Skips the cause of an event, so a test can report a wave or a boss that the battle has not
  // reached.
  void report(kr_sim::sim::SimEvent e) { sim().events.push_back(e); }
  std::size_t boss_type() {
    const auto& enemies = sim().config->enemies;
    for (std::size_t i = 0; i < enemies.size(); ++i)
      if (enemies[i].boss) return i;
    // Marks the test as failed but lets it go on, so the 0 returned here is a filler and no boss.
    ADD_FAILURE() << "no boss";
    return 0;
  }

  std::vector<Entity> banners() {
    QueryState<Entity, With<Banner>> q(world());
    std::vector<Entity> out;
    for (Entity e : q.query(world())) out.push_back(e);
    return out;
  }
  // The children are in reading order, so index 0 is the upper line.
  std::vector<Entity> lines(Entity banner) { return world().get<Children>(banner)->entities; }
  std::string text(Entity line) { return world().get<engine::ui::Text>(line)->value; }
  // The colour at full strength, kept apart from the text colour that shown_alpha reads and that
  // the fade changes.
  Color full_color(Entity line) { return world().get<BannerText>(line)->color; }
  float shown_alpha(Entity line) { return world().get<engine::ui::TextColor>(line)->color.a; }
  // Seconds of real time until no banner is left, counted in frames.
  float seconds_shown() {
    // Starts at 1 for the frame that spawned the banner. The limit of 600 frames, 10 seconds, ends
    // the loop if a banner never goes.
    int frames = 1;
    while (!banners().empty() && frames < 600) {
      frame();
      ++frames;
    }
    return static_cast<float>(frames) * frame_time;
  }
};

// Waves are counted from 0 in events and from 1 on screen, so wave 4 reads WAVE 5. The last wave
// swaps the order: the count moves to the small upper line and FINAL WAVE becomes the big lower
// one.
TEST_F(BannerGame, WaveStartsShowTheNumberOverTheCountOrTheFinalWave) {
  struct Case {
    std::size_t level, waves, wave;
    std::string first, second;
    Color color;
    float lifetime;
  };
  const std::vector<Case> cases = {
      {6, 0, 4, "WAVE 5", "of 10", banner_gold, 1.75f},
      {6, 0, 9, "Wave 10 of 10", "FINAL WAVE", banner_red, 2.25f},
      {0, 1, 0, "Wave 1 of 1", "FINAL WAVE", banner_red, 2.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    battle(c.level, c.waves);
    report(event::WaveStarted{.wave = c.wave});
    frame();
    const auto shown = banners();
    ASSERT_EQ(shown.size(), 1u);
    const auto texts = lines(shown[0]);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(text(texts[0]), c.first);
    EXPECT_EQ(text(texts[1]), c.second);
    // Gold marks the ordinary form, whose big line comes first; in the red form it is the second.
    const Entity big = c.color == banner_gold ? texts[0] : texts[1];
    EXPECT_EQ(full_color(big), c.color);
    // Held fully visible half a second in.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_FLOAT_EQ(shown_alpha(big), 1.0f);
    // 31 frames have already run, the one with the event and the 30 of the hold.
    EXPECT_NEAR(seconds_shown() + 31 * frame_time, c.lifetime, 2.5f * frame_time);
  }
}

// A banner from an earlier frame gives way to the boss at once, but two reported in one frame are
// both kept. Otherwise a boss arriving with its wave would hide the wave's number.
TEST_F(BannerGame, ABossReplacesAnEarlierBannerButJoinsOneOfTheSameFrame) {
  battle(3);
  const std::string title = sim().config->enemies[boss_type()].boss->title;
  report(event::WaveStarted{.wave = 0});
  frame();
  const Entity wave_banner = banners().at(0);
  report(event::EnemySpawned{.enemy = 7, .enemy_type = boss_type()});
  frame();
  ASSERT_EQ(banners().size(), 1u);
  // The count of one could also mean that the boss was ignored, so the old entity itself must be
  // gone.
  EXPECT_FALSE(world().contains(wave_banner));
  EXPECT_TRUE(shows_text(banners()[0], title));
  EXPECT_TRUE(shows_text(banners()[0], "A champion of the horde approaches"));
  EXPECT_NEAR(seconds_shown(), 2.85f, 2.5f * frame_time);

  report(event::WaveStarted{.wave = 1});
  report(event::EnemySpawned{.enemy = 8, .enemy_type = boss_type()});
  // Ordinary enemies and unknown types announce nothing.
  report(event::EnemySpawned{.enemy = 9, .enemy_type = 0});
  // A type past the end of the enemy list must be checked before it is used as an index.
  report(event::EnemySpawned{.enemy = 10, .enemy_type = 9999});
  frame();
  EXPECT_EQ(banners().size(), 2u);
}

TEST_F(BannerGame, BannersRunOnTheRealClockWhileTheGameIsPaused) {
  // Stops the game clock alone; the banner has to age by real time.
  res<engine::time::VirtualTime>().pause();
  engine::ecs::run_system_once(world(), [](Commands commands, Res<theme::UiAssets> assets) {
    spawn_banner(commands, *assets, "New synergy discovered", "Cold Aim", Color::srgb(0.8f, 0.62f, 1.0f), 1.8f,
                 false);
  });
  // One long frame of 0.125 s lands halfway through a fade-in of 0.25 s, hence the alpha of 0.5
  // below.
  res<TimeUpdateStrategy>() = TimeUpdateStrategy::manual_duration(seconds(0.125));
  frame();
  const Entity banner = banners().at(0);
  // Over its life of 2.65 s the banner also shrinks by 0.04, of which 0.125 s makes about 0.0019.
  EXPECT_NEAR(world().get<engine::ui::UiTransform>(banner)->scale.x, 1.0875f - 0.04f * 0.125f / 2.65f, 1e-5f);
  for (Entity line : lines(banner)) EXPECT_NEAR(shown_alpha(line), 0.5f, 1e-5f);
  // The small line is above the name when the big line does not come first.
  EXPECT_EQ(text(lines(banner)[0]), "New synergy discovered");
  res<TimeUpdateStrategy>() = TimeUpdateStrategy::manual_duration(seconds(frame_time));
  // Takes out the one normal frame that seconds_shown counts for the spawn and puts the long first
  // frame in its place.
  EXPECT_NEAR(seconds_shown() + 0.125f - frame_time, 2.65f, 2.5f * frame_time);
}

// Without the assets there is no font to draw with, so the event has to pass without a banner and
// without a crash.
TEST_F(BannerGame, NoFontsNoBanner) {
  world().remove_resource<theme::UiAssets>();
  report(event::WaveStarted{.wave = 0});
  frame();
  EXPECT_TRUE(banners().empty());
}

}  // namespace
}  // namespace kestrune::ui::juice
