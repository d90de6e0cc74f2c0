#pragma once
// Fonts: TrueType faces loaded from files or memory, with the built-in default font always present.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::text {

// A font in a FontLibrary. The default value names the built-in default font.
struct FontId {
  std::uint32_t index = 0;
  friend bool operator==(FontId, FontId) = default;
};

inline constexpr FontId default_font{};

// The outcome of opening a font: the id on success, or the message of what went wrong.
struct FontLoad {
  FontId id;
  std::string error;
  bool ok() const { return error.empty(); }
};

// Vertical metrics of a font at one pixel size.
struct FontMetrics {
  float ascender = 0;   // above the baseline, positive
  float descender = 0;  // below the baseline, positive
};

class Font;
class GlyphAtlas;

// Owns every font of the program. Not thread-safe: used from the UI systems only.
class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(FontLibrary&&) noexcept;
  FontLibrary& operator=(FontLibrary&&) noexcept;

  // Opens a TrueType file; on failure returns the message and adds nothing.
  FontLoad open(const std::string& path);
  // Adds a font from bytes, which are copied.
  FontLoad add(std::span<const std::uint8_t> bytes, std::string_view name);
  // Like open, but a missing or broken file is logged and the default font stands in for it.
  FontId load(const std::string& path);

  // The font of an id; an unknown id resolves to the default font.
  const Font& get(FontId id) const;
  std::size_t size() const { return fonts_.size(); }
  // The glyph atlas of a font at a pixel size (kept in quarter pixels, as ShapedText does).
  GlyphAtlas& atlas(FontId id, float pixel_size);

 private:
  struct FreeTypeLibrary;
  std::unique_ptr<FreeTypeLibrary> freetype_;
  std::vector<std::unique_ptr<Font>> fonts_;
};

// The bytes of the built-in default font (DejaVu Sans), compiled into the engine.
std::span<const std::uint8_t> default_font_bytes();

}  // namespace engine::text
