// Encoding is deterministic and round-trips: the build's files are what a fresh encode gives.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "catalog.hpp"
#include "ogg_reader.hpp"
#include "ogg_writer.hpp"

// Comparing two encodes in one process catches state or randomness that leaks between calls;
// comparing with the file on disk catches differences between the build's run and this one.
TEST(OggWriter, TwoGenerationsOfAnEffectGiveTheSameBytesAsTheBuiltFile) {
  const struct {
    const char* name;
    int variant;
  } cases[] = {{"arrow", 2}, {"ice_hit", 3}, {"gold_rush", 1}, {"victory", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const audiogen::EncodeResult first = audiogen::encode_sfx(c.name, c.variant);
    const audiogen::EncodeResult second = audiogen::encode_sfx(c.name, c.variant);
    ASSERT_EQ(first.error, "");
    EXPECT_EQ(first.bytes, second.bytes);

    const auto path = std::filesystem::path(OV_SOURCE_DIR) / "assets/audio/sfx" /
                      (std::string(c.name) + "_" + std::to_string(c.variant) + ".ogg");
    // A file that cannot be opened reads as no bytes, so it shows up as a mismatch with the
    // encoded data.
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> built{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    EXPECT_EQ(first.bytes, built) << "the build wrote other bytes than this process makes";
  }
}

TEST(OggWriter, KeepsLengthChannelsAndLevel) {
  audiogen::Stereo tone;
  // The odd 123 samples keep the length off a round number, so padding to a whole block would show
  // in the size check.
  tone.resize(44100 + 123);
  for (std::size_t i = 0; i < tone.size(); ++i) {
    tone.left[i] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) / 44100.0f);
    // The right channel peaks at a quarter of the left, 0.125 against 0.5, so swapped or merged
    // channels fail the level checks.
    tone.right[i] = 0.25f * tone.left[i];
  }
  const audiogen::EncodeResult encoded = audiogen::encode_ogg(tone, 0.3f);
  ASSERT_EQ(encoded.error, "");
  const audiogen::Decoded decoded = audiogen::decode_ogg(encoded.bytes);
  ASSERT_EQ(decoded.error, "");
  ASSERT_EQ(decoded.channels, 2);
  EXPECT_EQ(decoded.samples[0].size(), tone.size()) << "loops need the exact sample count";
  float left = 0.0f, right = 0.0f;
  for (std::size_t i = 0; i < tone.size(); ++i) {
    left = std::max(left, std::fabs(decoded.samples[0][i]));
    right = std::max(right, std::fabs(decoded.samples[1][i]));
  }
  // The encoding is lossy, so peaks are compared with a tolerance and not sample by sample.
  EXPECT_NEAR(left, 0.5f, 0.05f);
  EXPECT_NEAR(right, 0.125f, 0.02f);
}

TEST(OggWriter, PullsOvershootingTransientsBelowFullScale) {
  // A full-scale square wave makes the codec ring past 1.0 unless the writer steps in.
  audiogen::Mono square(22050);
  // The sign flips every 50 samples, a period of 100 samples or 441 Hz at 44100 Hz.
  for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 50) % 2 == 0 ? 0.99f : -0.99f;
  const audiogen::EncodeResult encoded = audiogen::encode_ogg(square, 0.4f);
  const audiogen::Decoded decoded = audiogen::decode_ogg(encoded.bytes);
  ASSERT_EQ(decoded.error, "");
  float p = 0.0f;
  for (float s : decoded.samples[0]) p = std::max(p, std::fabs(s));
  // The decoded peak has to end up below the input's own 0.99, while the lower bound rejects a
  // result that was turned down too far.
  EXPECT_LT(p, 0.99f);
  EXPECT_GT(p, 0.5f);
}
