#pragma once
// Internal: a loaded font face with its FreeType and HarfBuzz objects. Promises nothing to the game.
#include "engine/text/font.hpp"
#include "engine/text/glyph_atlas.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include <hb.h>

#include <map>

namespace engine::text {

// Pixel sizes are kept in quarter pixels so measuring and drawing use the very same size.
int size_key(float pixel_size);
float size_from_key(int key);

class Font {
 public:
  Font(FT_Face face, std::vector<std::uint8_t> bytes, std::string name);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& name() const { return name_; }
  // The HarfBuzz font scaled to a pixel size (in 26.6 units).
  hb_font_t* shaper(int key) const;
  FontMetrics metrics(int key) const;
  GlyphAtlas& atlas(int key);

 private:
  FT_Face face_;
  std::vector<std::uint8_t> bytes_;  // FreeType and HarfBuzz read the face from these
  std::string name_;
  hb_blob_t* blob_ = nullptr;
  hb_face_t* hb_face_ = nullptr;
  hb_font_t* hb_font_ = nullptr;
  std::map<int, std::unique_ptr<GlyphAtlas>> atlases_;
};

// Renders glyphs of one face at one size; owned by the atlas that it fills.
class GlyphRasteriser {
 public:
  GlyphRasteriser(FT_Face face, int key);
  ~GlyphRasteriser();
  // Renders a glyph to 8-bit coverage; false when FreeType cannot.
  bool render(std::uint32_t glyph_index, std::vector<std::uint8_t>& coverage, int& width, int& height,
              float& left, float& top);

 private:
  FT_Face face_;
  FT_Size size_ = nullptr;
};

}  // namespace engine::text
