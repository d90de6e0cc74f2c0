/*
 * Checks decoding of Ogg Vorbis and playback through an output, with tones encoded in memory.
 * Decoding is checked by length and by bad input. Playback is tried twice: on the null device,
 * where time really passes and the tests must wait, and on the silent output, where time moves
 * only by the seconds given to update and positions can be worked out exactly.
 */
#include "audio_tone.hpp"
#include "engine/audio/output.hpp"
#include "engine/audio/source.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace engine::audio;

AudioSource tone(double seconds, int rate = 22050, int channels = 1) {
  auto bytes = test_audio::encode_tone(seconds, rate, channels);
  auto result = decode_ogg_vorbis(bytes);
  // The expectation only records a failure; if decoding failed, the std::get below throws and ends
  // the test.
  EXPECT_TRUE(std::holds_alternative<AudioSource>(result));
  return std::get<AudioSource>(std::move(result));
}

TEST(AudioDecode, ToneDecodesToItsLength) {
  struct Case {
    double seconds;
    int rate;
    int channels;
  };
  for (const Case& c : {Case{0.25, 22050, 1}, Case{1.0, 44100, 2}}) {
    SCOPED_TRACE(c.seconds);
    const AudioSource s = tone(c.seconds, c.rate, c.channels);
    EXPECT_EQ(s.pcm->channels, c.channels);
    EXPECT_EQ(s.pcm->sample_rate, c.rate);
    EXPECT_EQ(s.frames(), static_cast<std::size_t>(std::lround(c.seconds * c.rate)));
    // The length is rounded to whole frames, so it may differ from the asked one by less than a
    // frame: 0.25 s at 22050 Hz is 5512.5 frames, rounded to 5513.
    EXPECT_NEAR(s.duration_seconds(), c.seconds, 1.0 / c.rate);
  }
}

TEST(AudioDecode, GarbageAndTruncatedStreamsFail) {
  const std::vector<std::uint8_t> garbage(300, 0x5a);
  EXPECT_TRUE(std::holds_alternative<engine::assets::LoadError>(decode_ogg_vorbis(garbage)));
  auto bytes = test_audio::encode_tone(0.2);
  // Forty bytes end inside the first Ogg page, before even the first Vorbis header is complete.
  bytes.resize(40);
  EXPECT_TRUE(std::holds_alternative<engine::assets::LoadError>(decode_ogg_vorbis(bytes)));
  EXPECT_TRUE(std::holds_alternative<engine::assets::LoadError>(decode_ogg_vorbis({})));
}

// The null backend mixes in real time, so a short tone at double speed ends in about 0.1 s.
TEST(AudioOutput, PlaysOnceToTheEndOnTheNullDevice) {
  AudioOutput out;
  ASSERT_TRUE(out.has_device()) << "tests run with ALSOFT_DRIVERS=null";
  // Long enough (0.6 s at double speed) that a loaded machine cannot finish it before the first
  // check, short enough to keep the suite quick.
  const AudioSource s = tone(1.2);
  AudioSink sink = out.play(s, {.looping = false, .volume = 0.5f, .speed = 2.0f});
  EXPECT_FALSE(sink.finished());
  // Bounds the wait, so a sink that doesn't finish fails the test instead of hanging it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!sink.finished() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(sink.finished());
  EXPECT_NEAR(sink.position(), 1.2f, 1e-3f);
}

TEST(AudioOutput, LoopingNeverFinishesAndSettingsChangeAtRunTime) {
  AudioOutput out;
  const AudioSource s = tone(0.05);
  AudioSink sink = out.play(s, {.looping = true});
  // Long enough for the 0.05 s tone to go round about three times.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_FALSE(sink.finished());
  EXPECT_LT(sink.position(), 0.05f + 1e-3f);
  sink.set_volume(0.25f);
  sink.set_speed(1.5f);
  EXPECT_FLOAT_EQ(sink.volume(), 0.25f);
  EXPECT_FLOAT_EQ(sink.speed(), 1.5f);
  out.set_global_volume(0.5f);
  EXPECT_FLOAT_EQ(out.global_volume(), 0.5f);
}

TEST(AudioOutput, SilentOutputKeepsTime) {
  AudioOutput out = AudioOutput::silent();
  EXPECT_FALSE(out.has_device());
  const AudioSource s = tone(1.0);
  AudioSink once = out.play(s, {.speed = 2.0f});
  AudioSink loop = out.play(s, {.looping = true});
  // 0.25 s at double speed is 0.5 s of sound.
  out.update(0.25f);
  EXPECT_NEAR(once.position(), 0.5f, 1e-5f);
  once.pause();
  out.update(0.25f);
  EXPECT_NEAR(once.position(), 0.5f, 1e-5f);
  once.resume();
  // 0.5 + 0.3 × 2 would be 1.1, but the position stops at the tone's length.
  out.update(0.3f);
  EXPECT_TRUE(once.finished());
  EXPECT_NEAR(once.position(), 1.0f, 1e-5f);
  out.update(0.5f);
  EXPECT_FALSE(loop.finished());
  // The loop was not paused: 0.25 + 0.25 + 0.3 + 0.5 = 1.3 s, which wraps to 0.3.
  EXPECT_NEAR(loop.position(), 0.3f, 1e-5f);
}

}  // namespace
