#pragma once
// Colours of config.json, written as six hexadecimal digits after any number of "#".
#include <string_view>

#include "engine/render/color.hpp"

namespace kestrune::config {

// An opaque sRGB colour; never fails. Anything but six bytes after the "#" signs gives white; a
// pair that is not a hexadecimal byte gives full intensity for its channel.
engine::render::Color parse_hex_color(std::string_view text);

}  // namespace kestrune::config
