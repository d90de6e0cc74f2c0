// The music player on a fake clock: rotation without back-to-back repeats, overlap while
// tracks cross-fade, fades and volumes, single-track moods looping.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "audio/music_player.hpp"
#include "engine/assets/assets.hpp"
#include "engine/audio/audio_plugin.hpp"

namespace {

using namespace engine::prelude;
using namespace kestrune::audio;
using engine::audio::AudioSink;
using engine::audio::AudioSource;
using engine::audio::PlaybackMode;
using engine::audio::PlaybackSettings;

// Checks the track picking and fade stepping first as plain functions, then the whole player
// inside a headless app. The fixture fills the playlists with silent tracks made in code, and
// drive_music hands the player its mood, pause flag and volume from a resource the tests write to.
// Each test sets those inputs, runs a number of 0.1 s frames and reads back what is playing
// through playing(). Times are therefore counted in frames: ten frames are one second, and a fade
// step is 0.05.
TEST(ChooseTrack, NeverRepeatsTheLastTrackAndReachesAllOthers) {
  std::mt19937 rng(11);
  for (std::size_t count = 1; count <= 4; ++count) {
    std::set<std::size_t> first;
    for (int i = 0; i < 200; ++i) first.insert(choose_track(std::nullopt, count, rng));
    EXPECT_EQ(first.size(), count) << "a first pick may be any of " << count;
    EXPECT_LT(*first.rbegin(), count);
    for (std::size_t last = 0; last < count; ++last) {
      std::set<std::size_t> next;
      // 200 draws from at most four tracks make it practically certain that each allowed index
      // turns up, and the fixed seed makes the outcome repeat.
      for (int i = 0; i < 200; ++i) next.insert(choose_track(last, count, rng));
      if (count == 1) {
        // With a single track there is nothing else to pick, so the rule against repeats gives way
        // and index 0 comes again.
        EXPECT_EQ(next, std::set<std::size_t>{0});
      } else {
        EXPECT_EQ(next.size(), count - 1) << count << " tracks after " << last;
        EXPECT_FALSE(next.contains(last));
        EXPECT_LT(*next.rbegin(), count);
      }
    }
  }
}

// The step is 0.5 * dt, cut off at the target: 0.98 + 0.05 would be 1.03 and gives 1.0, and 0.02 -
// 0.05 gives 0.0. A fade already at its target, or a dt of zero, changes nothing.
TEST(StepFade, MovesHalfAUnitPerSecondAndStopsAtTheTarget) {
  const struct {
    float fade, target, dt, expected;
  } cases[] = {
      {0.0f, 1.0f, 0.1f, 0.05f}, {0.98f, 1.0f, 0.1f, 1.0f}, {1.0f, 0.0f, 1.0f, 0.5f},
      {0.02f, 0.0f, 0.1f, 0.0f}, {0.4f, 0.4f, 1.0f, 0.4f},  {0.3f, 1.0f, 0.0f, 0.3f},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(step_fade(c.fade, c.target, c.dt), c.expected) << c.fade << " towards " << c.target;
}

// What the test sets in place of the game's state.
struct MusicInputs {
  MusicMood mood = MusicMood::Menu;
  bool paused = false;
  float volume = 1.0f;
};

// Takes its delta from the real clock and keeps the player's memory in a Local, so what the player
// remembers lasts from frame to frame.
void drive_music(Res<MusicInputs> in, Res<RealTime> clock, Res<MusicPlaylists> playlists, MusicTracks tracks,
                 Local<MusicMemory> memory, Commands commands) {
  run_music({in->mood, in->paused, clock->delta_secs(), in->volume}, *playlists, tracks, *memory, commands);
}

struct Playing {
  Entity entity;
  std::string track;
  MusicTrack state;
  float volume;  // of the sink, once it has one
  PlaybackMode mode;
};

// Silent output, frames of 0.1 s, and short tracks made in code: a 5 s menu loop, three 10 s
// build and battle tracks each, one boss loop.
class MusicPlayer : public ::testing::Test {
 protected:
  // The plugins go in first because add() puts its tracks into the asset store of the app's world.
  void SetUp() override {
    app.add_plugins(HeadlessPlugins{}, engine::audio::AudioPlugin(false));
    app.insert_resource(TimeUpdateStrategy::manual_duration(std::chrono::milliseconds(100)));
    app.init_resource<MusicInputs>();
    MusicPlaylists playlists;
    add(playlists, MusicMood::Menu, "menu", 5.0f);
    for (const char* name : {"build_a", "build_b", "build_c"}) add(playlists, MusicMood::Build, name, 10.0f);
    for (const char* name : {"battle_a", "battle_b", "battle_c"})
      add(playlists, MusicMood::Battle, name, 10.0f);
    add(playlists, MusicMood::Boss, "boss", 8.0f);
    app.insert_resource(std::move(playlists));
    app.add_systems(Update, drive_music);
  }

  void add(MusicPlaylists& playlists, MusicMood mood, const char* name, float seconds) {
    auto pcm = std::make_shared<engine::audio::Pcm>();
    // At 100 samples per second the length in seconds times 100 gives the sample count, so the 5 s
    // menu loop is just 500 zeros.
    pcm->sample_rate = 100;
    pcm->samples.assign(static_cast<std::size_t>(seconds * 100.0f), 0);
    auto handle = app.world().resource_mut<engine::assets::Assets<AudioSource>>()->add(AudioSource{pcm});
    // Remembers the name by asset id, which is how playing() turns a playing source back into a
    // readable track name.
    names[handle.id()] = name;
    playlists.moods[static_cast<std::size_t>(mood)].push_back({handle, seconds});
  }

  MusicInputs& inputs() { return *app.world().resource_mut<MusicInputs>(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) app.update();
  }

  // Takes a snapshot by value, so entries stay readable after later frames. The sink is optional
  // in the query: a track without one is still listed, with volume -1.
  std::vector<Playing> playing() {
    std::vector<Playing> out;
    QueryState<Entity, const MusicTrack&, const engine::audio::AudioPlayer&, const PlaybackSettings&,
               Optional<const AudioSink&>>
        q(app.world());
    for (auto [e, track, player, settings, sink] : q.query(app.world()))
      out.push_back({e, names.at(player.source.id()), track, sink ? sink->volume() : -1.0f, settings.mode});
    return out;
  }

  // The result points into the list passed in, so that list must outlive it; do not pass the
  // temporary from playing(). It is null when no track of the mood is there.
  const Playing* find(const std::vector<Playing>& list, MusicMood mood) {
    for (const Playing& p : list)
      if (p.state.mood == mood) return &p;
    return nullptr;
  }

  App app;
  std::map<engine::assets::AssetId, std::string> names;
};

TEST_F(MusicPlayer, ABattleTrackNeverFollowsItselfAndTheNextStartsThreeSecondsBeforeTheEnd) {
  inputs().mood = MusicMood::Battle;
  std::vector<std::pair<int, std::string>> starts;  // frame, track
  std::set<Entity> seen;
  std::size_t most_at_once = 0;
  // The next track is drawn at random from the other two, from an unseeded generator: forty
  // starts make leaving one of the three out a chance of about 2^-38, where twelve left it at
  // about 1 in 1,000 runs.
  for (int frame = 0; frame < 3000; ++frame) {
    // One frame at a time, so that a start is noted in the frame it happens. 3000 frames are 300
    // s, and a start every 7 s gives about 43, enough for the forty asked for below.
    frames(1);
    const auto now = playing();
    most_at_once = std::max(most_at_once, now.size());
    for (const Playing& p : now)
      if (seen.insert(p.entity).second) {
        EXPECT_EQ(p.mode, PlaybackMode::Once);
        EXPECT_TRUE(p.state.rotates);
        starts.push_back({frame, p.track});
      }
  }
  ASSERT_GE(starts.size(), 40u);
  std::set<std::string> used;
  for (std::size_t i = 1; i < starts.size(); ++i) {
    EXPECT_NE(starts[i].second, starts[i - 1].second) << "start " << i;
    // A 10 s track hands over 3 s before its end, which is 70 frames; one frame either way allows
    // for rounding in the summed times.
    EXPECT_NEAR(starts[i].first - starts[i - 1].first, 70, 1) << "7 s of a 10 s track";
    used.insert(starts[i].second);
  }
  EXPECT_EQ(used.size(), 3u);
  EXPECT_EQ(most_at_once, 2u) << "the outgoing track overlaps the incoming one, and only that";
}

TEST_F(MusicPlayer, CrossFadeFromMenuToBuildTakesTwoSecondsAndPausingLowersTheVolume) {
  inputs().volume = 0.5f;
  // 2.2 s, a little more than the 2 s a full fade takes from 0 to 1.
  frames(22);
  auto now = playing();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0].track, "menu");
  EXPECT_EQ(now[0].mode, PlaybackMode::Loop) << "a mood of one track loops";
  EXPECT_FALSE(now[0].state.rotates);
  EXPECT_FLOAT_EQ(now[0].state.fade, 1.0f);
  EXPECT_FLOAT_EQ(now[0].volume, 0.5f * 0.55f);

  inputs().paused = true;
  frames(1);
  // Pausing multiplies the volume by 0.45 within a single frame instead of fading: 0.275 becomes
  // 0.12375.
  EXPECT_FLOAT_EQ(playing()[0].volume, 0.5f * 0.55f * 0.45f);
  inputs().paused = false;

  inputs().mood = MusicMood::Build;
  // The old track loses 0.05 in each of the eleven frames, 1 - 0.55 = 0.45. The new one starts at
  // 0 in the first of them and has gained ten steps, 0.5.
  frames(11);
  now = playing();
  ASSERT_EQ(now.size(), 2u);
  const Playing* menu = find(now, MusicMood::Menu);
  const Playing* build = find(now, MusicMood::Build);
  ASSERT_TRUE(menu && build);
  EXPECT_NEAR(menu->state.fade, 0.45f, 1e-4f);
  EXPECT_EQ(menu->state.fade_target, 0.0f);
  EXPECT_NEAR(build->state.fade, 0.5f, 1e-4f);
  EXPECT_NEAR(build->volume, 0.5f * 0.5f * 0.55f, 1e-4f);
  // The menu track needs nine more frames to get from 0.45 to silence, and the build track exactly
  // ten to get from 0.5 to full.
  frames(10);
  now = playing();
  ASSERT_EQ(now.size(), 1u) << "the menu track is gone once silent";
  EXPECT_EQ(now[0].state.mood, MusicMood::Build);
  EXPECT_FLOAT_EQ(now[0].state.fade, 1.0f);
}

TEST_F(MusicPlayer, AMoodOfOneTrackKeepsLoopingItPastItsLength) {
  inputs().mood = MusicMood::Boss;
  frames(2);
  const auto first = playing();
  ASSERT_EQ(first.size(), 1u);
  // 30 s is more than three times the 8 s loop. The same entity afterwards shows that the track
  // looped and was not started anew.
  frames(300);
  const auto later = playing();
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].entity, first[0].entity);
  EXPECT_FALSE(later[0].state.stopping);
}

TEST_F(MusicPlayer, ComingBackToAMoodWhileItFadesOutFadesTheSameTrackBackIn) {
  inputs().mood = MusicMood::Build;
  frames(25);
  const Entity build = playing()[0].entity;
  inputs().mood = MusicMood::Battle;
  // Half a second takes the build track down to about 0.75, so it is still alive when its mood
  // returns.
  frames(5);
  inputs().mood = MusicMood::Build;
  // Long enough for the short-lived battle track to fade out and for the build track to climb back
  // to full.
  frames(30);
  const auto now = playing();
  ASSERT_EQ(now.size(), 1u) << "the battle track faded out";
  EXPECT_EQ(now[0].entity, build);
  EXPECT_FLOAT_EQ(now[0].state.fade, 1.0f);
}

}  // namespace
