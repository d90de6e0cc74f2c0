/*
 * Loads configurations from files, and parses very large texts in memory, to check that the result
 * depends neither on the form of the records nor on where the reader's window cuts the bytes. The
 * file tests write a temporary file, load it and compare the configuration or the error text.
 * `placed_at` and `tower_with_specials` build texts in which the position of a token or an error
 * is known beforehand.
 */
#include "kr_sim/config/load.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "config_fixture.hpp"

namespace {

using namespace kr_sim::config;

const std::filesystem::path data = std::filesystem::path(OV_TEST_DATA) / "config";

std::string load_error(const std::filesystem::path& path) {
  const LoadResult result = load_game_config(path);
  return result ? "ok" : result.error().to_string();
}

std::filesystem::path write_temp(const std::string& name, std::string_view bytes) {
  const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / name;
  // Binary mode keeps line ends and odd bytes as given. The stream is a temporary, so it is
  // closed, and its bytes written out, before the path is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(ConfigLoad, EveryRecordKindLoadsAlikeFromObjectAndArrayForms) {
  const LoadResult objects = load_game_config(data / "full.json");
  const LoadResult arrays = load_game_config(data / "full_array.json");
  ASSERT_TRUE(objects) << objects.error().to_string();
  ASSERT_TRUE(arrays) << arrays.error().to_string();
  // Equality alone would also hold for two configurations that are wrong in the same way, so the
  // checks below pin single values too.
  EXPECT_EQ(objects.value(), arrays.value());

  const GameConfig& c = objects.value();
  EXPECT_EQ(c.player.sell_refund_ratio, 0.7f);
  EXPECT_EQ(c.difficulties.hard.lives, 10);
  ASSERT_EQ(c.towers.size(), 3u);
  EXPECT_EQ(c.towers[1].damage_type, DamageType::Magic);
  EXPECT_EQ(c.towers[1].specials.size(), 9u);
  EXPECT_EQ(c.towers[0].branches[1].attack, (AttackKind{AttackKind::Beam{0.5f, 3.0f}}));
  EXPECT_EQ(c.towers[2].attack, (AttackKind{AttackKind::Support{1.2f, 1.1f, 1.15f}}));
  ASSERT_EQ(c.enemies.size(), 3u);
  EXPECT_EQ(c.enemies[0].immune, (std::vector<StatusKind>{StatusKind::Slow, StatusKind::Stun}));
  EXPECT_EQ(c.enemies[0].tower_disable, (TowerDisable{3, 2, 6}));
  EXPECT_EQ(c.enemies[1].death_effect, (DeathEffect{DeathEffect::FreezeTowers{1.5f, 2}}));
  EXPECT_EQ(c.enemies[2].boss->phases[1].spawn, (DeathSpawn{"imp", 4}));
  EXPECT_EQ(c.abilities.size(), 7u);
  ASSERT_EQ(c.levels.size(), 2u);
  EXPECT_EQ(c.levels[0].modifiers.size(), 6u);
  EXPECT_EQ(c.levels[0].modifiers[3].waves, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(c.levels[0].challenges->iron_will_gold, 50);
  EXPECT_EQ(c.levels[0].map.extra_paths.size(), 1u);
  EXPECT_EQ(c.codex[1].ranks[0].bonus.lives, 2);
  EXPECT_TRUE(c.synergies[0].anti_air);
  EXPECT_EQ(c.ranks.size(), 3u);
}

TEST(ConfigLoad, FileErrorsCarryTheSystemsText) {
  const LoadResult missing = load_game_config(data / "no_such_file.json");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, ConfigError::Kind::file);
  EXPECT_EQ(missing.error().to_string(), "No such file or directory (os error 2)");
  EXPECT_EQ(load_error(data), "Is a directory (os error 21)");
  // 0xE9 opens a three-byte sequence in UTF-8, but a quote follows. A string would also be the
  // wrong type for `player`; the encoding error is the one reported.
  const LoadResult latin1 = load_game_config(write_temp("latin1.json", "{\"player\": \"caf\xE9\"}"));
  ASSERT_FALSE(latin1);
  EXPECT_EQ(latin1.error().kind, ConfigError::Kind::file);
  EXPECT_EQ(latin1.error().to_string(), "stream did not contain valid UTF-8");
}

TEST(ConfigLoad, ReadingErrorsOfTheWholeFile) {
  struct Case {
    const char* name;
    const char* bytes;
    const char* error;
  };
  // A byte order mark isn't skipped, and a missing field is reported before the text after the
  // root is looked at: the last case stops at column 2, not at the `x`.
  const Case cases[] = {
      {"empty.json", "", "EOF while parsing a value at line 1 column 0"},
      {"bom.json", "\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"empty_object.json", "{\n}\n", "missing field `player` at line 2 column 1"},
      {"trailing.json", "{}  x", "missing field `player` at line 1 column 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(load_error(write_temp(c.name, c.bytes)), c.error) << c.name;
  // A value read whole, then anything but whitespace.
  std::ifstream in(data / "full.json");
  const std::string full((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(load_error(write_temp("two_values.json", full + " {}")),
            "trailing characters at line 117 column 2");
  EXPECT_EQ(load_error(write_temp("whitespace_after.json", full + " \r\n\t ")), "ok");
}

}  // namespace

namespace {

// A tower whose specials fill `lines` lines, the last of them `last`: the error sits near the
// end of a large file, on line lines + 3 (the specials start on line 4).
std::string tower_with_specials(std::size_t lines, std::string_view last) {
  std::string specials = "[\n";
  for (std::size_t i = 0; i + 1 < lines; ++i) specials += R"({"type":"burn","dps_fraction":0.25,"duration":2},)" "\n";
  specials += last;
  specials += "\n]";
  return config_fixture::root_with("towers", config_fixture::with_member(config_fixture::tower, "specials", specials));
}

TEST(ConfigLoad, ErrorsNearTheEndOfALargeFileHaveTheirLineAndColumn) {
  struct Case {
    std::string_view last;
    std::string error;  // without the position
    std::size_t column;
  };
  // A tagged payload is read once the whole tagged value is, so its errors stand at its end.
  const Case cases[] = {
      {R"({"type":"burn","dps_fraction":0.25})", "missing field `duration`", 35},
      {R"(  {"type":"stun","duration":1e400})", "number out of range", 34},
  };
  // A burn line takes 50 bytes with its line break, so the text passes the 45 MiB (47,185,920
  // bytes) asserted below. It is also larger than `small_text`, so `outcome` reads it once,
  // without the small windows.
  const std::size_t lines = 1'000'000;  // about 50 MB
  for (const Case& c : cases) {
    const std::string text = tower_with_specials(lines, c.last);
    ASSERT_GT(text.size(), 45u << 20);
    const std::string expected =
        c.error + " at line " + std::to_string(lines + 3) + " column " + std::to_string(c.column);
    EXPECT_EQ(config_fixture::outcome(text), expected);
  }
  // The same shape of text reads without error when the number fits a float, as 1e38 does.
  EXPECT_EQ(config_fixture::outcome(tower_with_specials(3, R"({"type":"stun","duration":1e38})")), "ok");
}

}  // namespace

namespace {

constexpr std::size_t file_window = kr_sim::json::Reader::default_window;

// `text` behind a line of blanks so that `token` starts at `at` in the file.
std::string placed_at(const std::string& text, std::string_view token, std::size_t at) {
  // The token must occur in `text` at an offset below `at`, or the unsigned subtraction wraps.
  // With the token at 300 and `at` 1000, 699 blanks and a line break add the 700 characters
  // needed. The added line raises the line number of an error by one.
  const std::size_t found = text.find(token);
  return std::string(at - found - 1, ' ') + "\n" + text;
}

// The loader reads a file through a window; whatever it cuts, the file reads as it does whole.
TEST(ConfigLoad, TokensCutByTheWindowReadAsWhole) {
  using config_fixture::root_with;
  using config_fixture::with_member;
  struct Case {
    std::string text;
    std::string_view token;
    std::string outcome;
  };
  const std::string enemy(config_fixture::enemy);
  const Case cases[] = {
      {root_with("enemies", with_member(enemy, "description", R"("Gr\u00e9\ud83d\ude00nt\n")")), R"("Gr\u00e9)", "ok"},
      {root_with("enemies", with_member(enemy, "armor", "123.456e-1")), "123.456e-1", "ok"},
      {root_with("enemies", with_member(enemy, "armor", "-1.5e400")), "-1.5e400", "number out of range at line 4 column 8"},
      {root_with("enemies", with_member(enemy, "name", R"("x")")), R"("name":)" "\n", "duplicate field `name` at line 3 column 185"},
  };
  for (const Case& c : cases) {
    // `shift` is the distance from the token's start to offset `file_window`, so the boundary
    // moves through the token one character at a time.
    for (std::size_t shift = 0; shift < 10; ++shift) {
      const std::string text = placed_at(c.text, c.token, file_window - shift);
      const LoadResult loaded = load_game_config(write_temp("cut.json", text));
      ASSERT_EQ(config_fixture::text_of(loaded), c.outcome) << c.token << " shift " << shift;
      if (loaded) {
        EXPECT_EQ(loaded.value(), config_fixture::parse(c.text)) << c.token << " shift " << shift;
      }
    }
  }
  // A shift of 3 puts the boundary right before the first escape. The two surrogate escapes after
  // it must join into one four-byte character.
  const std::string description =
      load_game_config(write_temp("cut.json", placed_at(cases[0].text, cases[0].token, file_window - 3)))
          .value()
          .enemies[0]
          .description.value();
  EXPECT_EQ(description, "Gr\xC3\xA9\xF0\x9F\x98\x80nt\n");
}

TEST(ConfigLoad, AFileCutShortOrNotUtf8PastTheFirstWindow) {
  const std::string full = tower_with_specials(4000, R"({"type":"stun","duration":1})");
  ASSERT_GT(full.size(), 3 * file_window);
  // Cut inside a number, just past a window's end.
  const std::size_t cut = full.find("0.25", 2 * file_window) + 2;
  const std::string head = full.substr(0, cut);
  const std::size_t line = static_cast<std::size_t>(std::count(head.begin(), head.end(), '\n')) + 1;
  // The number of characters after the last line break: a burn line cut after `0.` gives 32.
  const std::size_t column = cut - head.rfind('\n') - 1;
  EXPECT_EQ(load_error(write_temp("cut_short.json", head)),
            "EOF while parsing a value at line " + std::to_string(line) + " column " + std::to_string(column));
  // Bad UTF-8 anywhere outranks a reading error earlier in the file, as when it is read whole.
  std::string early_error = full;
  early_error.replace(early_error.find("0.25"), 4, "true");
  EXPECT_EQ(load_error(write_temp("early_error.json", early_error)).substr(0, 13), "invalid type:");
  // The bad byte lands in the root's last key, far past the early type error, so the loader has to
  // check the encoding of the remainder even once reading has failed.
  early_error.insert(early_error.size() - 10, "\xE9");
  EXPECT_EQ(load_error(write_temp("early_error.json", early_error)), "stream did not contain valid UTF-8");
}

}  // namespace
