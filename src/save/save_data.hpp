#pragma once
// The player's progress and settings: the records of save.json.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrune::save {

enum class Difficulty : std::uint8_t { easy, normal, hard };
enum class AntiAliasing : std::uint8_t { off, fxaa, smaa, smaa_ultra, taa };
enum class Sharpening : std::uint8_t { off, low, high };
enum class QualityLevel : std::uint8_t { off, low, medium, high, ultra };

// The names each enumeration is written with, indexed by value.
inline constexpr std::string_view difficulty_names[] = {"easy", "normal", "hard"};
inline constexpr std::string_view anti_aliasing_names[] = {"Off", "Fxaa", "Smaa", "SmaaUltra", "Taa"};
inline constexpr std::string_view sharpening_names[] = {"Off", "Low", "High"};
inline constexpr std::string_view quality_level_names[] = {"Off", "Low", "Medium", "High", "Ultra"};

struct GameSettings {
  bool show_fps = false;
  bool disable_bullet_lights = false;
  float music_volume = 0.75f;
  float sfx_volume = 0.8f;
  bool high_graphics = true;
  bool nature_shadows_enabled = true;
  AntiAliasing anti_aliasing = AntiAliasing::smaa;
  Sharpening sharpening = Sharpening::off;
  QualityLevel shadow_quality = QualityLevel::high;
  bool contact_shadows = false;
  QualityLevel ambient_occlusion = QualityLevel::medium;
  bool bloom = true;
  bool motion_blur = false;
  bool high_effects = true;
  bool photo_textures = true;
  bool vsync = true;
  std::uint32_t frame_limit = 0;
  std::uint32_t graphics_version = 1;
  float render_scale = 0.0f;  // 0 = automatic
  bool fullscreen = false;
  bool color_blind = false;
  std::vector<std::string> loadout = {"meteor", "blizzard", "barricade"};

  bool operator==(const GameSettings&) const = default;
};

// Largest render scale kept from a file; beyond it the scene image would outgrow any GPU.
inline constexpr float max_render_scale = 4.0f;

// Puts numbers a hand-edited or damaged file may hold back into range: volumes to 0..1 (a
// non-finite volume takes its default), render scale to 0..max (non-finite or negative is auto).
void clamp_settings(GameSettings& settings);

// "3:hard": the key of a level's stars; none for a difficulty without a name.
std::optional<std::string> star_key(std::size_t level, std::uint8_t difficulty);

struct SaveData {
  std::uint64_t unlocked_levels = 1;
  std::map<std::string, std::uint8_t> stars;
  Difficulty difficulty = Difficulty::normal;
  GameSettings settings;
  std::uint32_t campaign = 2;
  std::vector<std::uint8_t> codex;
  std::set<std::string> challenges;
  bool tutorial_done = false;
  std::set<std::string> achievements;
  std::set<std::string> discovered_synergies;
  std::optional<std::string> run;  // kept as the JSON text it was read as
  std::uint32_t gauntlet_best = 0;
  std::uint32_t gauntlet_runs = 0;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> daily;

  // Stars stored for a level on a difficulty (0, 1, 2), or 0 when it was never won there.
  std::uint8_t level_stars(std::size_t level, std::uint8_t difficulty) const;
  // Keeps the better of the stored and the new rating, and unlocks up to the next level.
  void set_stars(std::size_t level, std::uint8_t difficulty, std::uint8_t stars, std::size_t level_count);

  bool operator==(const SaveData&) const = default;
};

// The current layout of campaign levels that level indices in a save refer to.
inline constexpr std::uint32_t current_campaign = 2;

}  // namespace kestrune::save
