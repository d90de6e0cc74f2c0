// Checks the files the game loads, as the build left them: present, decodable, audible,
// unclipped, of a sensible length, and for music, loopable and never falling silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "filters.hpp"
#include "music.hpp"
#include "ogg_reader.hpp"

namespace {

// The game's effect table: file stem and number of variant files (numbered from 1).
struct Effect {
  const char* name;
  int variants;
};

constexpr Effect effects[] = {
    {"arrow", 3},       {"catapult", 2},     {"frost_cast", 2},      {"arcane_cast", 2},  {"ballista", 2},
    {"arrow_hit", 3},   {"stone_impact", 3}, {"ice_hit", 3},         {"magic_hit", 2},    {"enemy_death", 4},
    {"leak", 1},        {"wave_horn", 1},    {"build", 2},           {"upgrade", 1},      {"sell", 2},
    {"ui_click", 1},    {"meteor_fall", 1},  {"meteor_impact", 1},   {"blizzard", 1},     {"victory", 1},
    {"defeat", 1},      {"rage", 2},         {"boss_phase", 1},      {"shield_pulse", 1}, {"tower_frozen", 1},
    {"tower_bind", 1},  {"tower_smash", 1},  {"blast", 1},           {"mortar", 2},       {"vial_shatter", 2},
    {"beam_ignite", 1}, {"barricade_up", 1}, {"barricade_break", 1}, {"time_rift", 1},    {"holy_strike", 2},
    {"gold_rush", 1},   {"war_horn", 1},
};

constexpr const char* tracks[] = {
    "audio/music_menu.ogg",     "audio/music_build.ogg",  "audio/music_build_2.ogg",
    "audio/music_build_3.ogg",  "audio/music_battle.ogg", "audio/music_battle_2.ogg",
    "audio/music_battle_3.ogg", "audio/music_boss.ogg",
};

std::filesystem::path asset(const std::string& relative) {
  return std::filesystem::path(OV_SOURCE_DIR) / "assets" / relative;
}

audiogen::Decoded load(const std::string& relative) {
  std::ifstream in(asset(relative), std::ios::binary);
  if (!in) return {0, 0, {}, "missing"};
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
  return audiogen::decode_ogg(bytes);
}

double seconds(const audiogen::Decoded& d) {
  return d.samples.empty() ? 0.0 : static_cast<double>(d.samples[0].size()) / d.rate;
}

double rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
  double sum = 0.0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// What every file must be: decoded, at the game's rate, audible and (nearly) never clipped.
void expect_sound(const audiogen::Decoded& d) {
  ASSERT_EQ(d.error, "");
  ASSERT_EQ(d.rate, 44100);
  ASSERT_GE(d.channels, 1);
  for (const auto& channel : d.samples) {
    EXPECT_GT(rms(channel, 0, channel.size()), 0.01) << "close to silent";
    const auto clipped =
        std::count_if(channel.begin(), channel.end(), [](float s) { return std::fabs(s) >= 0.999f; });
    EXPECT_LE(static_cast<double>(clipped), 1e-4 * static_cast<double>(channel.size()))
        << clipped << " clipped samples";
  }
}

std::string effect_path(const Effect& e, int n) {
  return "audio/sfx/" + std::string(e.name) + "_" + std::to_string(n) + ".ogg";
}

}  // namespace

TEST(GeneratedFiles, EveryEffectVariantIsAShortAudibleSound) {
  for (const Effect& e : effects) {
    const std::string name = e.name;
    // Stingers and long ability sounds may run a few seconds; the click must be tiny.
    const double longest = name == "victory" || name == "defeat" ? 6.0 : name == "ui_click" ? 0.1 : 3.2;
    for (int n = 1; n <= e.variants; ++n) {
      SCOPED_TRACE(effect_path(e, n));
      const audiogen::Decoded d = load(effect_path(e, n));
      expect_sound(d);
      EXPECT_GE(seconds(d), 0.02);
      EXPECT_LE(seconds(d), longest);
    }
  }
}

TEST(GeneratedFiles, NoEffectHasAVariantBeyondItsCount) {
  for (const Effect& e : effects) {
    EXPECT_FALSE(std::filesystem::exists(asset(effect_path(e, 0)))) << "variants start at 1";
    EXPECT_FALSE(std::filesystem::exists(asset(effect_path(e, e.variants + 1)))) << e.name;
  }
}

TEST(GeneratedFiles, VariantsOfAnEffectDiffer) {
  for (const Effect& e : effects) {
    for (int n = 2; n <= e.variants; ++n) {
      SCOPED_TRACE(effect_path(e, n));
      const auto first = load(effect_path(e, 1));
      const auto other = load(effect_path(e, n));
      ASSERT_EQ(first.error, "");
      ASSERT_EQ(other.error, "");
      const auto& a = first.samples[0];
      const auto& b = other.samples[0];
      const std::size_t common = std::min(a.size(), b.size());
      double difference = 0.0;
      for (std::size_t i = 0; i < common; ++i) difference += std::fabs(a[i] - b[i]);
      // Audibly different: the mean gap is a real fraction of the level, not rounding.
      EXPECT_GT(difference / static_cast<double>(common), 0.2 * rms(a, 0, common));
    }
  }
}

TEST(GeneratedFiles, MusicTracksLoopAtTheirLengthsWithoutGaps) {
  for (const char* track : tracks) {
    SCOPED_TRACE(track);
    const audiogen::Decoded d = load(track);
    expect_sound(d);
    const auto piece = std::find_if(audiogen::music_pieces().begin(), audiogen::music_pieces().end(),
                                    [&](const audiogen::MusicPiece& p) { return p.path == track; });
    ASSERT_NE(piece, audiogen::music_pieces().end());
    EXPECT_NEAR(seconds(d), piece->seconds, 0.1);
    for (const auto& channel : d.samples) {
      // Never a silent stretch: every 4 s window carries sound.
      const std::size_t window = 4 * 44100;
      for (std::size_t from = 0; from + window <= channel.size(); from += window) {
        EXPECT_GT(rms(channel, from, from + window), 0.01) << "quiet at " << from / 44100 << " s";
      }
      // The end joins the start: the jump across the seam is no bigger than the steps
      // the music itself takes almost everywhere.
      std::vector<float> steps;
      for (std::size_t i = 1; i < channel.size(); ++i)
        steps.push_back(std::fabs(channel[i] - channel[i - 1]));
      const std::size_t rank = steps.size() * 999 / 1000;
      std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(rank), steps.end());
      EXPECT_LE(std::fabs(channel.front() - channel.back()), steps[rank]);
    }
  }
}

TEST(GeneratedFiles, EffectsSitInTheRegisterOfWhatTheyDepict) {
  // Share of the energy below about 700 Hz (two cascaded lowpasses): impacts, wood, horns
  // and bells tolling low live down there; ice, glass, coins, sparkle and the click do not.
  const struct {
    const char* name;
    bool heavy;
  } cases[] = {
      {"catapult", true},      {"stone_impact", true}, {"meteor_impact", true}, {"tower_smash", true},
      {"blast", true},         {"mortar", true},       {"boss_phase", true},    {"wave_horn", true},
      {"war_horn", true},      {"build", true},        {"barricade_up", true},  {"arrow_hit", true},
      {"leak", true},          {"frost_cast", false},  {"ice_hit", false},      {"vial_shatter", false},
      {"sell", false},         {"gold_rush", false},   {"magic_hit", false},    {"upgrade", false},
      {"tower_frozen", false}, {"ui_click", false},
  };
  for (const auto& c : cases) {
    const auto effect = std::find_if(std::begin(effects), std::end(effects),
                                     [&](const Effect& e) { return std::string(e.name) == c.name; });
    ASSERT_NE(effect, std::end(effects)) << c.name;
    for (int n = 1; n <= effect->variants; ++n) {
      SCOPED_TRACE(effect_path(*effect, n));
      const audiogen::Decoded d = load(effect_path(*effect, n));
      ASSERT_EQ(d.error, "");
      audiogen::Svf first(700.0f, 0.707f), second(700.0f, 0.707f);
      double low = 0.0, all = 0.0;
      for (float s : d.samples[0]) {
        const float l = second.lowpass(first.lowpass(s));
        low += static_cast<double>(l) * l;
        all += static_cast<double>(s) * s;
      }
      if (c.heavy) {
        EXPECT_GT(low / all, 0.7);
      } else {
        EXPECT_LT(low / all, 0.25);
      }
    }
  }
}
