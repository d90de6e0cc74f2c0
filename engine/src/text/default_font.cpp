// The built-in default font, embedded at build time from the file that CMake names in
// OV_DEFAULT_FONT_PATH (DejaVu Sans from Debian's fonts-dejavu-core).
#include "engine/text/font.hpp"

#ifndef OV_DEFAULT_FONT_PATH
#error "OV_DEFAULT_FONT_PATH must name the default font file"
#endif

__asm__(
    ".section .rodata\n"
    ".balign 16\n"
    ".global ov_default_font_begin\n"
    ".hidden ov_default_font_begin\n"
    "ov_default_font_begin:\n"
    ".incbin \"" OV_DEFAULT_FONT_PATH
    "\"\n"
    ".global ov_default_font_end\n"
    ".hidden ov_default_font_end\n"
    "ov_default_font_end:\n"
    ".previous\n");

extern "C" const std::uint8_t ov_default_font_begin[];
extern "C" const std::uint8_t ov_default_font_end[];

namespace engine::text {

std::span<const std::uint8_t> default_font_bytes() {
  return {ov_default_font_begin, static_cast<std::size_t>(ov_default_font_end - ov_default_font_begin)};
}

}  // namespace engine::text
