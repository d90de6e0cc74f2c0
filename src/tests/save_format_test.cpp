#include "save/save_format.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kestrune::save {
namespace {

constexpr const char* default_document = R"({
  "unlocked_levels": 1,
  "stars": {},
  "difficulty": "normal",
  "settings": {
    "show_fps": false,
    "disable_bullet_lights": false,
    "music_volume": 0.75,
    "sfx_volume": 0.8,
    "high_graphics": true,
    "nature_shadows_enabled": true,
    "anti_aliasing": "Smaa",
    "sharpening": "Off",
    "shadow_quality": "High",
    "contact_shadows": false,
    "ambient_occlusion": "Medium",
    "bloom": true,
    "motion_blur": false,
    "high_effects": true,
    "photo_textures": true,
    "vsync": true,
    "frame_limit": 0,
    "graphics_version": 1,
    "render_scale": 0.0,
    "fullscreen": false,
    "color_blind": false,
    "loadout": [
      "meteor",
      "blizzard",
      "barricade"
    ]
  },
  "campaign": 2,
  "codex": [],
  "challenges": [],
  "tutorial_done": false,
  "achievements": [],
  "discovered_synergies": [],
  "run": null,
  "gauntlet_best": 0,
  "gauntlet_runs": 0,
  "daily": null
})";

TEST(SaveFormat, TheDefaultRecordIsWrittenByteForByte) {
  EXPECT_EQ(write_save_document(SaveData{}), default_document);
}

TEST(SaveFormat, AFullRecordReadsBackUnchanged) {
  SaveData d;
  d.unlocked_levels = 7;
  d.stars = {{"0:easy", 3}, {"3:hard", 1}, {"odd key", 2}};
  d.difficulty = Difficulty::hard;
  d.settings.anti_aliasing = AntiAliasing::smaa_ultra;
  d.settings.shadow_quality = QualityLevel::ultra;
  d.settings.sharpening = Sharpening::high;
  d.settings.render_scale = 0.85f;
  d.settings.music_volume = 0.1f;
  d.settings.frame_limit = 144;
  d.settings.loadout = {"gold_rush"};
  d.codex = {0, 3, 255};
  d.challenges = {"2:heroic", "0:iron_will"};
  d.tutorial_done = true;
  d.achievements = {"z", "a\n\"quoted\"\x01"};
  d.discovered_synergies = {"frost_arc"};
  d.run = R"({"b": 1, "a": [true, null, "x"]})";
  d.gauntlet_best = 4294967295u;
  d.gauntlet_runs = 3;
  d.daily = std::pair<std::uint32_t, std::uint32_t>{20261221, 5};

  const std::string text = write_save_document(d);
  const ReadResult back = read_save_document(text);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_TRUE(back.had_campaign);
  // The captured run comes back as the pretty text it was written as.
  SaveData expected = d;
  expected.run = back.data().run;
  EXPECT_EQ(back.data(), expected);
  EXPECT_EQ(write_save_document(back.data()), text);
  EXPECT_LT(text.find("\"b\": 1"), text.find("\"a\": ["));
  EXPECT_LT(text.find("\"0:iron_will\""), text.find("\"2:heroic\""));
}

TEST(SaveFormat, MissingKeysTakeTheirDefaults) {
  const ReadResult empty = read_save_document(" {} \n");
  ASSERT_TRUE(empty.ok());
  EXPECT_FALSE(empty.had_campaign);
  EXPECT_EQ(empty.data(), SaveData{});

  const ReadResult old_settings = read_save_document(R"({"settings": {"bloom": false}})");
  ASSERT_TRUE(old_settings.ok());
  EXPECT_EQ(old_settings.data().settings.graphics_version, 0u);
  EXPECT_FALSE(old_settings.data().settings.bloom);
  EXPECT_EQ(old_settings.data().settings.loadout, GameSettings{}.loadout);
}

TEST(SaveFormat, UnknownKeysAreSkippedAndRepeatsCollapse) {
  const ReadResult r = read_save_document(R"({
    "mystery": {"deep": [1, {"x": null}]}, "mystery": 2,
    "settings": {"future_option": [1, 2], "vsync": false},
    "achievements": ["b", "a", "b"],
    "stars": {"1:easy": 1, "1:easy": 3},
    "difficulty": {"hard": null},
    "unlocked_levels": 18446744073709551615
  })");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_FALSE(r.data().settings.vsync);
  EXPECT_EQ(r.data().achievements, (std::set<std::string>{"a", "b"}));
  EXPECT_EQ(r.data().stars.at("1:easy"), 3);
  EXPECT_EQ(r.data().difficulty, Difficulty::hard);
  EXPECT_EQ(r.data().unlocked_levels, UINT64_MAX);
  EXPECT_EQ(write_save_document(r.data()).find("mystery"), std::string::npos);
}

TEST(SaveFormat, DamagedDocumentsAreRefused) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"enum in capitals", R"({"difficulty": "HARD"})"},
      {"enum in small letters", R"({"settings": {"anti_aliasing": "smaa"}})"},
      {"star above 255", R"({"stars": {"0:easy": 256}})"},
      {"negative count", R"({"unlocked_levels": -1})"},
      {"fractional count", R"({"campaign": 2.5})"},
      {"u32 overflow", R"({"gauntlet_best": 4294967296})"},
      {"number for a bool", R"({"tutorial_done": 1})"},
      {"daily of one", R"({"daily": [1]})"},
      {"daily of three", R"({"daily": [1, 2, 3]})"},
      {"duplicate known key", R"({"campaign": 2, "campaign": 2})"},
      {"duplicate settings key", R"({"settings": {"bloom": true, "bloom": true}})"},
      {"trailing text", R"({} x)"},
      {"not an object", R"([1, 2])"},
      {"nesting over the limit", "{\"run\": " + std::string(127, '[') + std::string(127, ']') + "}"},
      {"unterminated", R"({"stars": {)"},
  };
  for (const Case& c : cases) {
    const ReadResult r = read_save_document(c.text);
    EXPECT_FALSE(r.ok()) << c.name;
    if (!r.ok()) {
      EXPECT_NE(r.error().find(" at line "), std::string::npos) << c.name << ": " << r.error();
    }
  }
  // The deepest nesting still read: 126 arrays inside the top-level object.
  EXPECT_TRUE(read_save_document("{\"run\": " + std::string(126, '[') + std::string(126, ']') + "}").ok());
}

TEST(SaveFormat, OutOfRangeSettingsAreClampedOnReadAndWrite) {
  const ReadResult r =
      read_save_document(R"({"settings": {"music_volume": 5.0, "sfx_volume": -1, "render_scale": -2.0}})");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.data().settings.music_volume, 1.0f);
  EXPECT_EQ(r.data().settings.sfx_volume, 0.0f);
  EXPECT_EQ(r.data().settings.render_scale, 0.0f);

  SaveData d;
  d.settings.music_volume = std::numeric_limits<float>::quiet_NaN();
  d.settings.render_scale = std::numeric_limits<float>::infinity();
  const ReadResult back = read_save_document(write_save_document(d));
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back.data().settings.music_volume, GameSettings{}.music_volume);
  EXPECT_EQ(back.data().settings.render_scale, 0.0f);

  d.settings.render_scale = 1.0e30f;
  EXPECT_EQ(read_save_document(write_save_document(d)).data().settings.render_scale, max_render_scale);
}

TEST(SaveFormat, EnumerationValuesOutsideTheirTablesWriteTheDefaultName) {
  SaveData d;
  d.difficulty = static_cast<Difficulty>(3);
  d.settings.anti_aliasing = static_cast<AntiAliasing>(200);
  d.settings.sharpening = static_cast<Sharpening>(3);
  d.settings.shadow_quality = static_cast<QualityLevel>(5);
  d.settings.ambient_occlusion = static_cast<QualityLevel>(255);
  // Byte for byte the default record: each field falls back to its own default, not to value 0.
  EXPECT_EQ(write_save_document(d), default_document);
}

}  // namespace
}  // namespace kestrune::save
