#include "save/save_storage.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/log.hpp"
#include "save/save_format.hpp"

namespace kestrune::save {
namespace {
namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

SaveData parsed(std::string_view text) {
  auto r = parse_save(text);
  EXPECT_EQ(r.index(), 0u) << (r.index() == 1 ? std::get<1>(r) : "");
  return r.index() == 0 ? std::get<0>(r) : SaveData{};
}

// A save folder of its own and the warnings of "kestrune::save" while it lives.
class SaveFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("ov_save_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    dirs_ = save_dirs(app_name, [this](const char* name) -> std::optional<std::string> {
      if (std::string_view(name) == "HOME") return (root_ / "home").string();
      return std::nullopt;
    });
    ASSERT_TRUE(dirs_);
    path_ = save_path(*dirs_);
    sink_ = std::make_shared<spdlog::sinks::ostream_sink_mt>(log_);
    engine::log::get("kestrune::save")->sinks().push_back(sink_);
  }
  void TearDown() override {
    auto& sinks = engine::log::get("kestrune::save")->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    fs::remove_all(root_);
  }
  std::string log() const { return log_.str(); }

  fs::path root_;
  std::optional<SaveDirs> dirs_;
  fs::path path_;
  std::ostringstream log_;
  std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

SaveData with_levels(std::uint64_t n) {
  SaveData d;
  d.unlocked_levels = n;
  return d;
}

TEST(SaveDirs, FollowTheXdgHomesAndRefuseRelativeOnes) {
  struct Case {
    std::optional<std::string> home, config, data;
    std::optional<std::string> save;
  };
  const Case cases[] = {
      {"/h", std::nullopt, std::nullopt, "/h/.config/Kestrune/config/save.json"},
      {"/h", "/cfg", "/dat", "/cfg/Kestrune/config/save.json"},
      {"/h", "relative", std::nullopt, "/h/.config/Kestrune/config/save.json"},
      {std::nullopt, "/cfg", std::nullopt, std::nullopt},  // no local folder
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto dirs = save_dirs(app_name, [&](const char* name) -> std::optional<std::string> {
      const std::string_view n(name);
      if (n == "HOME") return c.home;
      if (n == "XDG_CONFIG_HOME") return c.config;
      if (n == "XDG_DATA_HOME") return c.data;
      return std::nullopt;
    });
    ASSERT_EQ(dirs.has_value(), c.save.has_value()) << c.home.value_or("-");
    if (dirs) {
      EXPECT_EQ(save_path(*dirs).string(), *c.save);
    }
  }
  EXPECT_EQ(sibling_path("/a/save.json", ".bak").string(), "/a/save.json.bak");
}

TEST(SaveKeys, LevelNumberBeforeTheFirstColon) {
  struct Case {
    const char* key;
    std::optional<std::uint64_t> level;
  };
  const Case cases[] = {
      {"3:hard", 3},
      {"+2:easy", 2},
      {"12:x:y", 12},
      {"3", std::nullopt},
      {":hard", std::nullopt},
      {"+:hard", std::nullopt},
      {"-1:easy", std::nullopt},
      {"1 :easy", std::nullopt},
      {"++1:easy", std::nullopt},
      {"18446744073709551615:easy", UINT64_MAX},
      {"18446744073709551616:easy", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(split_stars_key(c.key), c.level) << c.key;
}

TEST(SaveMigration, FirstLayoutStarsMoveToTheirNewLevels) {
  const SaveData d = parsed(
      R"({"campaign": 1, "unlocked_levels": 3, "stars": {"2:hard": 3, "6:easy": 2, "+2:easy": 1, "x": 1}})");
  EXPECT_EQ(d.campaign, 2u);
  EXPECT_EQ(d.stars, (std::map<std::string, std::uint8_t>{{"3:hard", 3}, {"3:easy", 1}}));
  EXPECT_EQ(d.unlocked_levels, 5u);  // 4 from the layout, raised to 3 + 2 by the stars
}

TEST(SaveMigration, UnlockedCountsOfTheFirstLayout) {
  const std::uint64_t expected[] = {1, 1, 2, 4, 6, 8, 11, 11};
  for (std::uint64_t old = 0; old < 8; ++old) {
    const SaveData d = parsed(R"({"campaign": 0, "unlocked_levels": )" + std::to_string(old) + "}");
    EXPECT_EQ(d.unlocked_levels, expected[old]) << old;
  }
}

TEST(SaveMigration, DocumentsWithoutCampaignAreLayoutZero) {
  EXPECT_EQ(parsed(R"({"stars": {"1:easy": 2}})").stars.count("1:easy"), 1u);  // 1 -> 1
  EXPECT_EQ(parsed(R"({"stars": {"2:easy": 2}})").stars.count("3:easy"), 1u);
  const SaveData current = parsed(R"({"campaign": 2, "stars": {"9:hard": 0, "0:easy": 1}})");
  EXPECT_EQ(current.stars.count("9:hard"), 1u);
  EXPECT_GE(current.unlocked_levels, 11u);
}

TEST(SaveMigration, TwoOldKeysOnOneNewKeyKeepTheBetterRating) {
  const SaveData d = parsed(R"({"campaign": 1, "stars": {"+1:hard": 3, "1:hard": 1}})");
  EXPECT_EQ(d.stars.at("1:hard"), 3);
}

TEST(SaveMigration, AbsurdLevelNumbersSaturate) {
  const SaveData d = parsed(R"({"stars": {"18446744073709551615:hard": 1}, "campaign": 2})");
  EXPECT_EQ(d.unlocked_levels, UINT64_MAX);
}

TEST(SaveMigration, GraphicsSettingsOfOlderVersions) {
  const SaveData low = parsed(R"({"settings": {"high_graphics": false, "bloom": false}})");
  EXPECT_FALSE(low.settings.nature_shadows_enabled);
  EXPECT_TRUE(low.settings.bloom);
  EXPECT_FALSE(low.settings.high_effects);
  EXPECT_FALSE(low.settings.photo_textures);
  EXPECT_EQ(low.settings.anti_aliasing, AntiAliasing::fxaa);
  EXPECT_EQ(low.settings.shadow_quality, QualityLevel::off);
  EXPECT_EQ(low.settings.ambient_occlusion, QualityLevel::off);
  EXPECT_EQ(low.settings.graphics_version, 1u);

  const SaveData unshadowed = parsed(R"({"settings": {"nature_shadows_enabled": false}})");
  GameSettings expected;
  expected.nature_shadows_enabled = false;
  expected.shadow_quality = QualityLevel::off;
  EXPECT_EQ(unshadowed.settings, expected);

  const SaveData future = parsed(R"({"settings": {"graphics_version": 5, "high_graphics": false}})");
  GameSettings kept;
  kept.high_graphics = false;
  EXPECT_EQ(future.settings, kept);
}

TEST_F(SaveFolder, NoFilesGiveTheDefaultsQuietly) {
  EXPECT_EQ(load_save(dirs_), SaveData{});
  EXPECT_EQ(log(), "");
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_EQ(load_save(std::nullopt), SaveData{});
}

TEST_F(SaveFolder, AMissingSaveIsRestoredFromTheBackup) {
  write_file(sibling_path(path_, ".bak"), write_save_document(with_levels(4)));
  EXPECT_EQ(load_save(dirs_).unlocked_levels, 4u);
  EXPECT_NE(log().find("Restored progress from " + sibling_path(path_, ".bak").string()), std::string::npos);
}

TEST_F(SaveFolder, ADamagedSaveIsCopiedAsideAndTheBackupUsed) {
  write_file(path_, "{\"stars\": ");
  write_file(sibling_path(path_, ".bak"), write_save_document(with_levels(6)));
  EXPECT_EQ(load_save(dirs_).unlocked_levels, 6u);
  EXPECT_NE(log().find("Save file " + path_.string() + " is damaged ("), std::string::npos) << log();
  EXPECT_EQ(read_file(sibling_path(path_, ".corrupt")), "{\"stars\": ");
  EXPECT_TRUE(fs::exists(path_));  // the damaged file stays

  const std::string backup = read_file(sibling_path(path_, ".bak"));
  ASSERT_FALSE(write_save_file(path_, with_levels(7)));
  EXPECT_EQ(read_file(sibling_path(path_, ".bak")), backup);  // damaged file not rotated in
  EXPECT_EQ(load_save(dirs_).unlocked_levels, 7u);
}

TEST_F(SaveFolder, EarlierCorruptCopiesAreKept) {
  for (const char* text : {"one", "two", "two", "three"}) {
    write_file(path_, text);
    load_save(dirs_);
  }
  EXPECT_EQ(read_file(sibling_path(path_, ".corrupt")), "three");
  EXPECT_EQ(read_file(sibling_path(path_, ".corrupt.1")), "two");
  EXPECT_EQ(read_file(sibling_path(path_, ".corrupt.2")), "one");
  EXPECT_FALSE(fs::exists(sibling_path(path_, ".corrupt.3")));
}

TEST_F(SaveFolder, AnUnreadableSaveIsCopiedAsideBeforeTheBackupIsTried) {
  write_file(path_, "{\"x\": \"\xff\xfe\"}");
  write_file(sibling_path(path_, ".bak"), write_save_document(with_levels(2)));
  EXPECT_EQ(load_save(dirs_).unlocked_levels, 2u);
  EXPECT_NE(log().find("Could not read save file " + path_.string() + ": stream did not contain valid UTF-8"),
            std::string::npos)
      << log();
  EXPECT_EQ(read_file(sibling_path(path_, ".corrupt")), "{\"x\": \"\xff\xfe\"}");
}

TEST_F(SaveFolder, WritesRotateTheLastGoodFileToTheBackup) {
  ASSERT_FALSE(write_save_file(path_, with_levels(2)));
  EXPECT_FALSE(fs::exists(sibling_path(path_, ".bak")));
  ASSERT_FALSE(write_save_file(path_, with_levels(3)));
  EXPECT_EQ(read_file(path_), write_save_document(with_levels(3)));
  EXPECT_EQ(read_file(sibling_path(path_, ".bak")), write_save_document(with_levels(2)));
  EXPECT_FALSE(fs::exists(sibling_path(path_, ".tmp")));
}

TEST_F(SaveFolder, AFailedWriteLeavesTheFileAsItWas) {
  ASSERT_FALSE(write_save_file(path_, with_levels(2)));
  fs::create_directories(sibling_path(path_, ".tmp"));  // the temporary file cannot be created
  const auto err = write_save_file(path_, with_levels(3));
  EXPECT_TRUE(err);
  EXPECT_EQ(load_save(dirs_).unlocked_levels, 2u);
}

}  // namespace
}  // namespace kestrune::save
