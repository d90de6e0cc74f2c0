/*
 * Converts between JSON text and a SaveData record. Reading takes values from one shared Reader in
 * document order: read_members matches a key to its index, and a switch in the caller stores the
 * value in that field. The Reader holds the error state, so a helper that fails returns an empty
 * or partial result and its caller checks failed() before going on. Fields whose key is absent
 * keep the value set before the read. Writing walks the record in a fixed order, clamping the
 * settings' numbers and turning enumerations into names that the reader accepts.
 */
#include "save/save_format.hpp"

#include <array>
#include <bitset>
#include <cstddef>
#include <optional>
#include <span>

#include "kr_sim/json/reader.hpp"
#include "kr_sim/json/writer.hpp"

namespace kestrune::save {
namespace {

using kr_sim::json::Kind;
using kr_sim::json::Reader;
using kr_sim::json::Writer;

// An enumeration as its exact name, or as {"Name": null}.
template <typename Enum, std::size_t N>
Enum read_enum(Reader& r, const std::string_view (&names)[N], std::string_view type_name) {
  // No kind means there is no value to judge, so the type error below is raised only when a kind
  // is known.
  const auto kind = r.peek();
  std::string name;
  if (kind == Kind::string) {
    name = r.read_string();
  } else if (kind == Kind::object) {
    r.begin_object();
    // For {"Smaa": null} the key becomes the name. An empty object has no key to take it from and
    // is an error.
    if (!r.next_key(name)) {
      r.fail("expected an enum " + std::string(type_name) + " with one variant name");
      return Enum{};
    }
    // The failed() test keeps an error met while looking for null from being covered by a type
    // error.
    if (!r.take_null() && !r.failed()) r.fail_invalid_type("null");
    std::string extra;
    // Asking for another key also reaches the end of the object; finding one means the object
    // names more than one variant.
    if (!r.failed() && r.next_key(extra))
      r.fail("expected an enum " + std::string(type_name) + " with one key");
  } else {
    if (kind) r.fail_invalid_type("a string naming " + std::string(type_name));
    return Enum{};
  }
  if (r.failed()) return Enum{};
  // The position in the table is the enumeration's value, so both must stay in the same order:
  // "Smaa" is found at 2 and becomes AntiAliasing::smaa. Case matters, so "smaa" is refused.
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<Enum>(i);
  }
  r.fail("unknown variant `" + name + "` of " + std::string(type_name));
  return Enum{};
}

// An enumeration's name; a value outside the table (never read from a file) writes the field's
// default instead of reading past the names.
template <typename Enum, std::size_t N>
std::string_view enum_name(Enum value, const std::string_view (&names)[N], Enum fallback) {
  const auto i = static_cast<std::size_t>(value);
  return i < N ? names[i] : names[static_cast<std::size_t>(fallback)];
}

// Runs `each` once per element. The callback must consume exactly one value from the same Reader,
// or the next next_element() would start in the wrong place.
template <typename F>
void read_array(Reader& r, F&& each) {
  const auto kind = r.peek();
  if (kind != Kind::array) {
    if (kind) r.fail_invalid_type("a sequence");
    return;
  }
  r.begin_array();
  while (r.next_element()) {
    each();
    // Stops at the first error; what `each` has stored so far stays with the caller, who has to
    // check failed().
    if (r.failed()) return;
  }
}

// Keeps the order and the duplicates of the array, unlike read_string_set.
std::vector<std::string> read_strings(Reader& r) {
  std::vector<std::string> out;
  read_array(r, [&] { out.push_back(r.read_string()); });
  return out;
}

// A string that occurs twice in the array is not an error; the set keeps one of them.
std::set<std::string> read_string_set(Reader& r) {
  std::set<std::string> out;
  read_array(r, [&] { out.insert(r.read_string()); });
  return out;
}

// Reads an object's members, handing `read` the index of each known key. Known keys may appear
// once; unknown keys are skipped with their value.
template <std::size_t N, typename Read>
void read_members(Reader& r, const std::array<std::string_view, N>& keys, Read&& read) {
  const auto kind = r.peek();
  if (kind != Kind::object) {
    if (kind) r.fail_invalid_type("a map");
    return;
  }
  r.begin_object();
  // One bit per known key. Unknown keys are not tracked, so they may repeat.
  std::bitset<N> seen;
  std::string key;
  while (r.next_key(key)) {
    std::optional<std::size_t> index;
    for (std::size_t i = 0; i < N; ++i) {
      if (keys[i] == key) index = i;
    }
    // The value has to be consumed even when nobody wants it, because the next key comes after it.
    if (!index) {
      r.skip_value();
    } else if (seen[*index]) {
      r.fail_at_key("duplicate field `" + key + "`");
    } else {
      // Marked before the value is read. `read` must then consume that one value, which is why the
      // callers' switches need a case for each index.
      seen[*index] = true;
      read(*index);
    }
    if (r.failed()) return;
  }
}

// The position here is the case number in read_settings: "render_scale" is entry 18 and is stored
// by case 18. A key inserted in the middle shifts the cases after it, so a new one is easiest to
// add at the end, with the array size raised.
constexpr std::array<std::string_view, 22> settings_keys = {"show_fps",          "disable_bullet_lights",
                                                            "music_volume",      "sfx_volume",
                                                            "high_graphics",     "nature_shadows_enabled",
                                                            "anti_aliasing",     "sharpening",
                                                            "shadow_quality",    "contact_shadows",
                                                            "ambient_occlusion", "bloom",
                                                            "motion_blur",       "high_effects",
                                                            "photo_textures",    "vsync",
                                                            "frame_limit",       "graphics_version",
                                                            "render_scale",      "fullscreen",
                                                            "color_blind",       "loadout"};

GameSettings read_settings(Reader& r) {
  GameSettings s;
  // Overrides the default of 1 before reading, so that migrate_graphics can tell an old file from
  // a new one. A "graphics_version" in the file replaces it.
  s.graphics_version = 0;  // absent means written before the graphics options existed
  read_members(r, settings_keys, [&](std::size_t i) {
    switch (i) {
      case 0: s.show_fps = r.read_bool(); break;
      case 1: s.disable_bullet_lights = r.read_bool(); break;
      case 2: s.music_volume = r.read_f32(); break;
      case 3: s.sfx_volume = r.read_f32(); break;
      case 4: s.high_graphics = r.read_bool(); break;
      case 5: s.nature_shadows_enabled = r.read_bool(); break;
      case 6: s.anti_aliasing = read_enum<AntiAliasing>(r, anti_aliasing_names, "AntiAliasing"); break;
      case 7: s.sharpening = read_enum<Sharpening>(r, sharpening_names, "Sharpening"); break;
      case 8: s.shadow_quality = read_enum<QualityLevel>(r, quality_level_names, "QualityLevel"); break;
      case 9: s.contact_shadows = r.read_bool(); break;
      case 10: s.ambient_occlusion = read_enum<QualityLevel>(r, quality_level_names, "QualityLevel"); break;
      case 11: s.bloom = r.read_bool(); break;
      case 12: s.motion_blur = r.read_bool(); break;
      case 13: s.high_effects = r.read_bool(); break;
      case 14: s.photo_textures = r.read_bool(); break;
      case 15: s.vsync = r.read_bool(); break;
      case 16: s.frame_limit = r.read_u32(); break;
      case 17: s.graphics_version = r.read_u32(); break;
      case 18: s.render_scale = r.read_f32(); break;
      case 19: s.fullscreen = r.read_bool(); break;
      case 20: s.color_blind = r.read_bool(); break;
      case 21: s.loadout = read_strings(r); break;
    }
  });
  // Runs after the members are in, whatever their order, so the caller gets values in range. It
  // also runs after a failed read, where the result is dropped later.
  clamp_settings(s);
  return s;
}

// Tied by position to the cases in read_save_document, as settings_keys is to those in
// read_settings.
constexpr std::array<std::string_view, 14> save_keys = {"unlocked_levels",
                                                        "stars",
                                                        "difficulty",
                                                        "settings",
                                                        "campaign",
                                                        "codex",
                                                        "challenges",
                                                        "tutorial_done",
                                                        "achievements",
                                                        "discovered_synergies",
                                                        "run",
                                                        "gauntlet_best",
                                                        "gauntlet_runs",
                                                        "daily"};

// Takes level keys as they are, without checking their form; the migrations in parse_save split
// them later. A plain loop replaces read_members here because the names are not known in advance.
std::map<std::string, std::uint8_t> read_stars(Reader& r) {
  std::map<std::string, std::uint8_t> stars;
  const auto kind = r.peek();
  if (kind != Kind::object) {
    if (kind) r.fail_invalid_type("a map");
    return stars;
  }
  r.begin_object();
  std::string key;
  while (r.next_key(key)) {
    const std::uint8_t value = r.read_u8();
    // Checked before storing, so a rating that could not be read leaves no entry in the map.
    if (r.failed()) break;
    stars[key] = value;  // a repeated name keeps the value read last
  }
  return stars;
}

// Accepts null or exactly two numbers: [3, 7] gives the pair (3, 7), [3] fails with length 1, and
// a third element fails in end_array_exactly().
std::optional<std::pair<std::uint32_t, std::uint32_t>> read_daily(Reader& r) {
  // A null is consumed here and means no daily. The failed() test separates a reader error from a
  // value that is simply not null.
  if (r.take_null() || r.failed()) return std::nullopt;
  const auto kind = r.peek();
  if (kind != Kind::array) {
    if (kind) r.fail_invalid_type("a tuple of size 2");
    return std::nullopt;
  }
  r.begin_array();
  std::pair<std::uint32_t, std::uint32_t> daily{};
  if (!r.next_element()) {
    r.fail("invalid length 0, expected a tuple of size 2");
    return std::nullopt;
  }
  daily.first = r.read_u32();
  if (r.failed()) return std::nullopt;
  if (!r.next_element()) {
    r.fail("invalid length 1, expected a tuple of size 2");
    return std::nullopt;
  }
  daily.second = r.read_u32();
  if (r.failed()) return std::nullopt;
  r.end_array_exactly();
  if (r.failed()) return std::nullopt;
  return daily;
}

// A list or set of strings as an array, in its own order (sets: ascending byte order).
template <typename Strings>
void write_strings(Writer& w, const Strings& strings) {
  w.begin_array();
  for (const auto& s : strings) w.write_string(s);
  w.end_array();
}

// Takes the settings by value, so the clamp below changes this copy and not the caller's record.
// The keys follow the order of settings_keys.
void write_settings(Writer& w, GameSettings s) {
  const GameSettings defaults;
  clamp_settings(s);  // never write a number that would not read back
  w.begin_object();
  w.key("show_fps");
  w.write_bool(s.show_fps);
  w.key("disable_bullet_lights");
  w.write_bool(s.disable_bullet_lights);
  w.key("music_volume");
  w.write_f32(s.music_volume);
  w.key("sfx_volume");
  w.write_f32(s.sfx_volume);
  w.key("high_graphics");
  w.write_bool(s.high_graphics);
  w.key("nature_shadows_enabled");
  w.write_bool(s.nature_shadows_enabled);
  w.key("anti_aliasing");
  w.write_string(enum_name(s.anti_aliasing, anti_aliasing_names, defaults.anti_aliasing));
  w.key("sharpening");
  w.write_string(enum_name(s.sharpening, sharpening_names, defaults.sharpening));
  w.key("shadow_quality");
  w.write_string(enum_name(s.shadow_quality, quality_level_names, defaults.shadow_quality));
  w.key("contact_shadows");
  w.write_bool(s.contact_shadows);
  w.key("ambient_occlusion");
  w.write_string(enum_name(s.ambient_occlusion, quality_level_names, defaults.ambient_occlusion));
  w.key("bloom");
  w.write_bool(s.bloom);
  w.key("motion_blur");
  w.write_bool(s.motion_blur);
  w.key("high_effects");
  w.write_bool(s.high_effects);
  w.key("photo_textures");
  w.write_bool(s.photo_textures);
  w.key("vsync");
  w.write_bool(s.vsync);
  w.key("frame_limit");
  w.write_u64(s.frame_limit);
  w.key("graphics_version");
  w.write_u64(s.graphics_version);
  w.key("render_scale");
  w.write_f32(s.render_scale);
  w.key("fullscreen");
  w.write_bool(s.fullscreen);
  w.key("color_blind");
  w.write_bool(s.color_blind);
  w.key("loadout");
  write_strings(w, s.loadout);
  w.end_object();
}

}  // namespace

// Fills a local record and hands it out only when the whole text was read without error, so a
// caller gets a complete record or an error text, not a half-filled one.
ReadResult read_save_document(std::string_view text) {
  Reader r(text);
  SaveData d;
  bool had_campaign = false;
  // Raised before read_members, which would otherwise report the wrong kind as "a map" instead of
  // naming the top-level record.
  if (r.peek() != Kind::object && !r.failed()) r.fail_invalid_type("struct SaveData");
  if (!r.failed()) {
    read_members(r, save_keys, [&](std::size_t i) {
      switch (i) {
        case 0: d.unlocked_levels = r.read_u64(); break;
        case 1: d.stars = read_stars(r); break;
        case 2: d.difficulty = read_enum<Difficulty>(r, difficulty_names, "Difficulty"); break;
        case 3: d.settings = read_settings(r); break;
        case 4:
          d.campaign = r.read_u32();
          // The field already defaults to the current layout, so its value alone cannot show
          // whether the file had the key. parse_save needs to know.
          had_campaign = true;
          break;
        case 5: read_array(r, [&] { d.codex.push_back(r.read_u8()); }); break;
        case 6: d.challenges = read_string_set(r); break;
        case 7: d.tutorial_done = r.read_bool(); break;
        case 8: d.achievements = read_string_set(r); break;
        case 9: d.discovered_synergies = read_string_set(r); break;
        case 10:
          // Null has to be caught before capture_value(), which would otherwise keep the text
          // "null" as if there were a run.
          if (r.peek() == Kind::null) {
            r.take_null();
            d.run.reset();
          } else {
            // The run is not interpreted here; its JSON text is copied into the record and goes
            // back out through write_json().
            d.run = std::string(r.capture_value());
          }
          break;
        case 11: d.gauntlet_best = r.read_u32(); break;
        case 12: d.gauntlet_runs = r.read_u32(); break;
        case 13: d.daily = read_daily(r); break;
      }
    });
  }
  // Rejects anything but whitespace after the closing brace, so a valid object with leftover text
  // behind it does not count as a save.
  if (!r.failed()) r.finish();
  if (r.failed()) return ReadResult{r.error().to_string(), false};
  return ReadResult{std::move(d), had_campaign};
}

std::string write_save_document(const SaveData& d) {
  Writer w;
  w.begin_object();
  w.key("unlocked_levels");
  w.write_u64(d.unlocked_levels);
  w.key("stars");
  w.begin_object();
  // Map order compares keys as text, so "10:easy" is written before "2:easy".
  for (const auto& [key, value] : d.stars) {
    w.key(key);
    w.write_u64(value);
  }
  w.end_object();
  w.key("difficulty");
  w.write_string(enum_name(d.difficulty, difficulty_names, SaveData{}.difficulty));
  w.key("settings");
  write_settings(w, d.settings);
  w.key("campaign");
  w.write_u64(d.campaign);
  w.key("codex");
  w.begin_array();
  // Each rank is written as a number and has to fit 0..255 to be read back by read_u8().
  for (std::uint8_t rank : d.codex) w.write_u64(rank);
  w.end_array();
  w.key("challenges");
  write_strings(w, d.challenges);
  w.key("tutorial_done");
  w.write_bool(d.tutorial_done);
  w.key("achievements");
  write_strings(w, d.achievements);
  w.key("discovered_synergies");
  write_strings(w, d.discovered_synergies);
  // The key is written first and needs a value in either case. The null is written when there is
  // no run or when write_json() returns false, which relies on a refused text leaving nothing in
  // the output.
  w.key("run");
  // Text that is not one JSON value (never read from a file) cannot be kept.
  if (!d.run || !w.write_json(*d.run)) w.write_null();
  w.key("gauntlet_best");
  w.write_u64(d.gauntlet_best);
  w.key("gauntlet_runs");
  w.write_u64(d.gauntlet_runs);
  w.key("daily");
  // The key is written even without a daily; read_daily turns the null back into an empty
  // optional.
  if (d.daily) {
    w.begin_array();
    w.write_u64(d.daily->first);
    w.write_u64(d.daily->second);
    w.end_array();
  } else {
    w.write_null();
  }
  w.end_object();
  return w.text();
}

}  // namespace kestrune::save
