// Sound requests into playing sounds: distance fall-off, variants, pitch jitter, and the
// system with its limiter, volume setting and listener.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <vector>

#include "audio/sfx_playback.hpp"
#include "engine/assets/assets.hpp"
#include "engine/audio/audio_plugin.hpp"

namespace {

using namespace engine::prelude;
using namespace kestrune::audio;
using engine::audio::AudioPlayer;
using engine::audio::AudioSource;
using engine::audio::PlaybackSettings;
using kr_sim::grid::Vec2;

// Tests the helper functions for distance, variant and pitch by themselves, then the system that
// uses them. In the system tests a request is written as a message, one frame runs, and the sounds
// it spawned are collected and removed again. The limiter is shared by all frames of a test, so
// tests that ask for the same sound twice must let 0.1 s of frames pass in between. Positioned
// requests also need a camera entity as the listener.
TEST(DistanceGain, FullUpToThirteenUnitsSilentFromNineteen) {
  const glm::vec3 at_ground{0.0f, 0.3f, 0.0f};
  const struct {
    glm::vec3 listener;
    Vec2 sound;
    float gain;
  } cases[] = {
      {at_ground, {0.0f, 0.0f}, 1.0f},
      {at_ground, {13.0f, 0.0f}, 1.0f},
      {at_ground, {0.0f, -15.0f}, 0.7407407f},  // 1 - smoothstep(1/3)
      {at_ground, {16.0f, 0.0f}, 0.5f},
      {at_ground, {19.0f, 0.0f}, 0.0f},
      {at_ground, {20.0f, 0.0f}, 0.0f},
      {{0.0f, 12.3f, 0.0f}, {9.0f, 0.0f}, 0.7407407f},  // the height counts: 12 up, 9 across
      {{5.0f, 0.3f, 5.0f}, {5.0f, 5.0f}, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "sound at " << c.sound.x << ", " << c.sound.z);
    // Between 13 and 19 units the gain is 1 - t * t * (3 - 2t) with t = (d - 13) / 6. At 15 units
    // t is 1/3, and 1 - 7/27 = 0.7407; at 16 it is one half. The raised listener is 12 above the
    // ground height of 0.3 and 9 across, which is again 15.
    EXPECT_NEAR(distance_gain(c.listener, c.sound), c.gain, 1e-5f);
  }
  EXPECT_EQ(distance_gain(std::nullopt, {0.0f, 0.0f}), 0.0f) << "no listener, no positioned sound";
}

TEST(SfxRandomness, VariantsAreUniformAndJitterStaysInItsBand) {
  std::mt19937 rng(7);
  std::map<std::size_t, int> seen;
  for (int i = 0; i < 4000; ++i) ++seen[choose_variant(4, rng)];
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen.rbegin()->first, 3u);
  // A uniform pick gives 1000 of each with a standard deviation of about 27, so 120 leaves wide
  // room while still catching a skewed choice.
  for (const auto& [variant, count] : seen) EXPECT_NEAR(count, 1000, 120) << "variant " << variant;
  for (int i = 0; i < 50; ++i) EXPECT_EQ(choose_variant(1, rng), 0u);

  // Both start on the wrong side of the band, so the first draw replaces them.
  float low = 2.0f, high = 0.0f;
  for (int i = 0; i < 4000; ++i) {
    const float speed = jitter_speed(0.05f, rng);
    low = std::min(low, speed);
    high = std::max(high, speed);
  }
  EXPECT_GE(low, 0.95f);
  EXPECT_LT(high, 1.05f);
  EXPECT_LT(low, 0.96f) << "both directions are used";
  EXPECT_GT(high, 1.04f);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(jitter_speed(0.0f, rng), 1.0f);
}

struct Played {
  Sfx sfx;
  std::size_t variant;
  float volume;
  float speed;
};

// play_sfx alone in a headless app: a library of code-made handles (nothing is decoded or
// heard), settings at the default sound volume, frames of 10 ms.
class PlaySfxSystem : public ::testing::Test {
 protected:
  // There is no audio plugin here, so the messages, limiter, settings and library that play_sfx
  // works with are set up by hand.
  void SetUp() override {
    app.add_plugins(HeadlessPlugins{});
    app.insert_resource(TimeUpdateStrategy::manual_duration(std::chrono::milliseconds(10)));
    app.add_message<PlaySfx>().add_message<PlaySfxAt>();
    app.init_resource<SfxLimiter>();
    app.insert_resource(kestrune::save::GameSettings{});
    SfxLibrary library;
    for (std::size_t id = 0; id < sfx_count; ++id)
      for (std::size_t n = 0; n < sfx_table[id].variants; ++n) {
        library.variants[id].push_back(store.add(AudioSource{}));
        // Maps the asset id back to sound and variant, so that frame() can tell from a spawned
        // player which request it came from.
        owner[library.variants[id].back().id()] = {static_cast<Sfx>(id), n};
      }
    app.insert_resource(std::move(library));
    app.add_systems(Update, play_sfx);
    app.update();  // the first frame only starts the clocks
  }

  World& world() { return app.world(); }
  void request(Sfx sfx) { world().resource_mut<Messages<PlaySfx>>()->write({sfx}); }
  void request_at(Vec2 p, Sfx sfx) { world().resource_mut<Messages<PlaySfxAt>>()->write({p, sfx}); }
  // Returns the entity so a test can remove the camera again; a second one left behind would
  // silence positioned sounds.
  Entity camera_at(glm::vec3 p) {
    return world().spawn(Transform::from_translation(p), kestrune::input::MainCamera{});
  }

  // Runs one frame and takes the sounds it started.
  std::vector<Played> frame() {
    app.update();
    std::vector<Played> played;
    std::vector<Entity> spawned;
    QueryState<Entity, const AudioPlayer&, const PlaybackSettings&> sounds(world());
    for (auto [e, player, settings] : sounds.query(world())) {
      EXPECT_EQ(settings.mode, engine::audio::PlaybackMode::Despawn);
      const auto [sfx, variant] = owner.at(player.source.id());
      played.push_back({sfx, variant, settings.volume, settings.speed});
      // Only noted here and despawned after the loop, since removing entities would change what
      // the query is walking over. They have to go, or the next call would report them again as
      // new.
      spawned.push_back(e);
    }
    for (Entity e : spawned) world().despawn(e);
    return played;
  }

  App app;
  engine::assets::Assets<AudioSource> store;
  std::map<engine::assets::AssetId, std::pair<Sfx, std::size_t>> owner;
};

TEST_F(PlaySfxSystem, FourArrowsInAFramePlayThreeAtTheirVolumeAndAFourthWaitsForTheWindow) {
  for (int i = 0; i < 4; ++i) request(Sfx::arrow);
  const auto first = frame();
  ASSERT_EQ(first.size(), 3u);
  for (const Played& p : first) {
    EXPECT_EQ(p.sfx, Sfx::arrow);
    EXPECT_LT(p.variant, 3u);
    // The arrow's own volume times the default setting of 0.8, which is 0.256.
    EXPECT_FLOAT_EQ(p.volume, 0.32f * 0.8f);
    EXPECT_GE(p.speed, 0.95f);
    EXPECT_LT(p.speed, 1.05f);
  }
  request(Sfx::arrow);
  EXPECT_TRUE(frame().empty()) << "10 ms later the three still count";
  // The refused attempt came 10 ms after the first three; nine more frames make 100 ms, and the
  // frame with the next request 110 ms.
  for (int i = 0; i < 9; ++i) frame();
  request(Sfx::arrow);
  EXPECT_EQ(frame().size(), 1u) << "just over 0.1 s after the first three";
}

TEST_F(PlaySfxSystem, SoundVolumeZeroPlaysNothingAndLeavesTheLimiterEmpty) {
  world().resource_mut<kestrune::save::GameSettings>()->sfx_volume = 0.0f;
  // With a listener close to the sound, the volume setting is the one reason left for silence.
  camera_at({0.0f, 0.3f, 0.0f});
  request(Sfx::leak);
  request_at({1.0f, 0.0f}, Sfx::arrow);
  EXPECT_TRUE(frame().empty());
  // Nothing was recorded as started, so muted requests cannot hold back sounds once the volume is
  // turned up again.
  for (const auto& times : world().resource<SfxLimiter>()->started) EXPECT_TRUE(times.empty());
}

TEST_F(PlaySfxSystem, PositionedSoundsNeedExactlyOneMainCamera) {
  const struct {
    int cameras;
    std::size_t plays;
  } cases[] = {{0, 1}, {1, 2}, {2, 1}};
  // The plain request plays in every row; the positioned one joins it only when there is a single
  // camera, since none or two leave no clear listener.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cameras << " cameras");
    std::vector<Entity> cameras;
    for (int i = 0; i < c.cameras; ++i) cameras.push_back(camera_at({0.0f, 0.3f, 0.0f}));
    request(Sfx::upgrade);
    request_at({2.0f, 0.0f}, Sfx::build);
    const auto played = frame();
    ASSERT_EQ(played.size(), c.plays);
    EXPECT_EQ(played[0].sfx, Sfx::upgrade) << "plain requests come first";
    for (Entity e : cameras) world().despawn(e);
    for (int i = 0; i < 20; ++i) frame();  // let the limiter forget
  }
}

TEST_F(PlaySfxSystem, DistantSoundsAreDroppedAndMiddleOnesFade) {
  camera_at({0.0f, 0.3f, 0.0f});
  // Beyond 19 units the gain is zero. This sound allows a single start per window, so the later
  // request for it would be refused if the drop had used up the slot.
  request_at({20.0f, 0.0f}, Sfx::leak);
  request_at({0.0f, 15.0f}, Sfx::wave_horn);
  const auto played = frame();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].sfx, Sfx::wave_horn);
  // Own volume times distance gain times setting, 0.8 * 0.7407 * 0.8, about 0.474.
  EXPECT_NEAR(played[0].volume, 0.8f * 0.7407407f * 0.8f, 1e-5f);
  EXPECT_EQ(played[0].speed, 1.0f) << "no jitter, no pitch change";
  request(Sfx::leak);
  EXPECT_EQ(frame().size(), 1u) << "the dropped request took no slot";
}

TEST_F(PlaySfxSystem, WhilePausedTheLimiterStillLetsSoundsThroughAsRealTimePasses) {
  // Stops the game clock only; a limiter that read it would see no time pass and refuse the second
  // batch.
  world().resource_mut<VirtualTime>()->pause();
  for (int i = 0; i < 4; ++i) request(Sfx::ui_click);
  EXPECT_EQ(frame().size(), 3u);
  for (int i = 0; i < 10; ++i) frame();
  for (int i = 0; i < 4; ++i) request(Sfx::ui_click);
  EXPECT_EQ(frame().size(), 3u);
}

}  // namespace
