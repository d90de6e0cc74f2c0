/*
 * Loads scalable fonts through FreeType and HarfBuzz and gives each one metrics, a shaping font
 * and glyph atlases by size. FontLibrary::open reads a file and add parses the bytes; on failure
 * they return default_font with an error text, which load logs. A FontId is an index into fonts_,
 * where loading only appends, so earlier ids stay valid. All sizes of a font share one FT_Face and
 * one hb_font_t, so the size wanted is set again before each use.
 */
#include "text/font_face.hpp"

#include "engine/log.hpp"

#include <cmath>
#include <fstream>
#include <iterator>

namespace engine::text {

int size_key(float pixel_size) {
  // Written as a negation so that NaN, like zero and negative sizes, gets the smallest key.
  if (!(pixel_size > 0)) return 1;
  // 12.3 pixels become 49.2, then key 49, which stands for 12.25 pixels; sizes above 1024 share
  // key 4096.
  return std::max(1, static_cast<int>(std::lround(std::min(pixel_size, 1024.0f) * 4.0f)));
}

float size_from_key(int key) { return static_cast<float>(key) / 4.0f; }

Font::Font(FT_Face face, std::vector<std::uint8_t> bytes, std::string name)
    : face_(face), bytes_(std::move(bytes)), name_(std::move(name)) {
  // HarfBuzz reads bytes_ in place without a copy, so the vector must not change while the font
  // lives. Moving it in kept its buffer, which the FreeType face also reads.
  blob_ = hb_blob_create(reinterpret_cast<const char*>(bytes_.data()), static_cast<unsigned>(bytes_.size()),
                         HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_ = hb_face_create(blob_, 0);
  hb_font_ = hb_font_create(hb_face_);
}

Font::~Font() {
  // The atlases go first: their rasterisers free FT_Size objects that FT_Done_Face would otherwise
  // have destroyed already.
  atlases_.clear();
  hb_font_destroy(hb_font_);
  hb_face_destroy(hb_face_);
  hb_blob_destroy(blob_);
  FT_Done_Face(face_);
}

// Rescales the one shared HarfBuzz font, so the result fits this key only until the next call,
// including the one made by metrics. Key 48, 12 pixels, gives a scale of 768, which is 12 times
// 64.
hb_font_t* Font::shaper(int key) const {
  const int scale = key * 16;  // quarter pixels to 26.6
  hb_font_set_scale(hb_font_, scale, scale);
  return hb_font_;
}

FontMetrics Font::metrics(int key) const {
  hb_font_extents_t extents{};
  hb_font_get_h_extents(shaper(key), &extents);
  // HarfBuzz gives the descender as negative below the baseline; the sign is turned so both values
  // are normally positive.
  return {static_cast<float>(extents.ascender) / 64.0f, static_cast<float>(-extents.descender) / 64.0f};
}

GlyphAtlas& Font::atlas(int key) {
  auto& slot = atlases_[key];
  if (!slot) slot = std::make_unique<GlyphAtlas>(std::make_unique<GlyphRasteriser>(face_, key));
  return *slot;
}

GlyphRasteriser::GlyphRasteriser(FT_Face face, int key) : face_(face) {
  if (FT_New_Size(face_, &size_) != 0) {
    size_ = nullptr;
    return;
  }
  FT_Activate_Size(size_);
  // At 72 dpi a point is one pixel, so this is the same 26.6 size that the shaper uses.
  FT_Set_Char_Size(face_, 0, key * 16, 72, 72);
}

GlyphRasteriser::~GlyphRasteriser() {
  if (size_) FT_Done_Size(size_);
}

bool GlyphRasteriser::render(std::uint32_t glyph_index, std::vector<std::uint8_t>& coverage, int& width,
                             int& height, float& left, float& top) {
  // Another atlas of this face may have made its own size active since the last call.
  if (!size_ || FT_Activate_Size(size_) != 0) return false;
  if (FT_Load_Glyph(face_, glyph_index, FT_LOAD_TARGET_LIGHT) != 0) return false;
  if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bitmap = face_->glyph->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
  width = static_cast<int>(bitmap.width);
  height = static_cast<int>(bitmap.rows);
  left = static_cast<float>(face_->glyph->bitmap_left);
  top = static_cast<float>(face_->glyph->bitmap_top);
  coverage.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int row = 0; row < height; ++row) {
    // Rows in the bitmap may be padded to a pitch beyond the width, while coverage is packed
    // tight, hence the copy row by row.
    const auto* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    std::copy(src, src + width, coverage.begin() + static_cast<std::ptrdiff_t>(row) * width);
  }
  return true;
}

struct FontLibrary::FreeTypeLibrary {
  FT_Library library = nullptr;
  FreeTypeLibrary() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  ~FreeTypeLibrary() {
    if (library) FT_Done_FreeType(library);
  }
};

FontLibrary::FontLibrary() : freetype_(std::make_unique<FreeTypeLibrary>()) {
  // The default font must exist: every unknown id and failed load falls back to it.
  const auto bytes = default_font_bytes();
  const FontLoad loaded = add(bytes, "default");
  if (!loaded.ok()) {
    log::get("engine::text")->critical("the built-in font does not load: {}", loaded.error);
    std::abort();
  }
}

FontLibrary::~FontLibrary() {
  // Each font closes its FT_Face, which needs the FreeType library still running.
  fonts_.clear();
  freetype_.reset();
}

FontLibrary::FontLibrary(FontLibrary&&) noexcept = default;
FontLibrary& FontLibrary::operator=(FontLibrary&&) noexcept = default;

FontLoad FontLibrary::open(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {default_font, "cannot open font file \"" + path + "\""};
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return add(bytes, path);
}

FontLoad FontLibrary::add(std::span<const std::uint8_t> bytes, std::string_view name) {
  if (!freetype_->library) return {default_font, "FreeType did not start"};
  // FreeType keeps reading from the buffer as long as the face is open, so the font owns a copy
  // and the caller's bytes may go.
  std::vector<std::uint8_t> owned(bytes.begin(), bytes.end());
  FT_Face face = nullptr;
  if (owned.empty() || FT_New_Memory_Face(freetype_->library, owned.data(),
                                          static_cast<FT_Long>(owned.size()), 0, &face) != 0) {
    return {default_font, "not a font file: \"" + std::string(name) + "\""};
  }
  // Fonts with only fixed bitmap sizes are refused, since atlases ask for arbitrary sizes.
  if (!FT_IS_SCALABLE(face)) {
    FT_Done_Face(face);
    return {default_font, "not a scalable font: \"" + std::string(name) + "\""};
  }
  fonts_.push_back(std::make_unique<Font>(face, std::move(owned), std::string(name)));
  return {FontId{static_cast<std::uint32_t>(fonts_.size() - 1)}, {}};
}

FontId FontLibrary::load(const std::string& path) {
  const FontLoad loaded = open(path);
  if (!loaded.ok()) log::get("engine::text")->warn("{}; using the default font", loaded.error);
  return loaded.id;
}

const Font& FontLibrary::get(FontId id) const {
  // An unknown id gets the first font, which the constructor added.
  return id.index < fonts_.size() ? *fonts_[id.index] : *fonts_.front();
}

GlyphAtlas& FontLibrary::atlas(FontId id, float pixel_size) {
  Font& font = id.index < fonts_.size() ? *fonts_[id.index] : *fonts_.front();
  return font.atlas(size_key(pixel_size));
}

}  // namespace engine::text
