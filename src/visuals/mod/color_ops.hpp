#pragma once
// Shades of one colour, as the decoration and the tower parts derive them.
#include "engine/render/color.hpp"

namespace kestrune::visuals {

// Scales the channels so the luminance drops by `amount` (never below 0); black stays black.
engine::render::Color darker(engine::render::Color c, float amount);

// Moves the luminance by `amount` (clamped to 0..1): upwards by mixing toward white,
// downwards by scaling.
engine::render::Color lighter(engine::render::Color c, float amount);

// a + (b - a) * t per sRGB channel and alpha.
engine::render::Color mix(engine::render::Color a, engine::render::Color b, float t);

}  // namespace kestrune::visuals
