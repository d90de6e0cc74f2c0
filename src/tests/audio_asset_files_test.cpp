// Every file the sound and music tables load is in the asset folder after the build, decodes,
// carries sound and has a sensible length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "audio/music_tracks.hpp"
#include "audio/sfx.hpp"
#include "engine/audio/source.hpp"

namespace {

using namespace kestrune::audio;
using engine::audio::AudioSource;

std::filesystem::path asset(const std::string& relative) {
  return std::filesystem::path(OV_SOURCE_DIR) / "assets" / relative;
}

// Decodes one file; a failure says why.
testing::AssertionResult decode(const std::string& relative, AudioSource& out) {
  std::ifstream in(asset(relative), std::ios::binary);
  if (!in) return testing::AssertionFailure() << relative << " is missing";
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto result = engine::audio::decode_ogg_vorbis(bytes);
  if (auto* error = std::get_if<engine::assets::LoadError>(&result))
    return testing::AssertionFailure() << relative << " does not decode: " << error->reason;
  out = std::get<AudioSource>(std::move(result));
  return testing::AssertionSuccess();
}

double rms(const AudioSource& sound) {
  double sum = 0.0;
  for (std::int16_t s : sound.pcm->samples) sum += (s / 32768.0) * (s / 32768.0);
  return sound.pcm->samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(sound.pcm->samples.size()));
}

TEST(AudioAssetFiles, EveryEffectVariantIsAShortAudibleSound) {
  for (std::size_t id = 0; id < sfx_count; ++id) {
    const Sfx sfx = static_cast<Sfx>(id);
    const bool stinger = sfx == Sfx::victory || sfx == Sfx::defeat;
    for (std::size_t n = 1; n <= sfx_info(sfx).variants; ++n) {
      SCOPED_TRACE(sfx_path(sfx, n));
      AudioSource sound;
      ASSERT_TRUE(decode(sfx_path(sfx, n), sound));
      EXPECT_EQ(sound.pcm->channels, 1);
      EXPECT_GT(rms(sound), 0.01) << "close to silent";
      EXPECT_GE(sound.duration_seconds(), 0.02);
      EXPECT_LE(sound.duration_seconds(), stinger ? 6.0 : 3.2);
    }
  }
}

TEST(AudioAssetFiles, EveryMusicTrackIsStereoAndAsLongAsItsRow) {
  for (const MusicTrackInfo& track : music_table) {
    SCOPED_TRACE(track.path);
    AudioSource sound;
    ASSERT_TRUE(decode(std::string(track.path), sound));
    EXPECT_EQ(sound.pcm->channels, 2);
    EXPECT_GT(rms(sound), 0.01) << "close to silent";
    // Rotation starts the next track 3 s before the row's length: a longer file is never heard
    // to its end, a shorter one falls silent.
    EXPECT_NEAR(sound.duration_seconds(), static_cast<double>(track.length), 0.1);
  }
}

}  // namespace
