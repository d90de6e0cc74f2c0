#pragma once
// The guide's colours that are not interface colours: the trait symbols' (shared by the trait rows
// and the symbol legend, so a symbol looks the same wherever it shows) and the synergies' violet.
#include "engine/render/color.hpp"

namespace kestrune::ui::field_guide::guide_colors {

using engine::render::Color;

inline const Color plated = Color::srgb(0.85f, 0.8f, 0.7f);
inline const Color steel = Color::srgb(0.8f, 0.8f, 0.85f);
inline const Color warded = Color::srgb(0.75f, 0.55f, 1.0f);
inline const Color mint = Color::srgb(0.6f, 0.95f, 0.6f);
inline const Color earth = Color::srgb(0.75f, 0.6f, 0.4f);
inline const Color cyan = Color::srgb(0.4f, 0.85f, 0.95f);
inline const Color ember = Color::srgb(1.0f, 0.55f, 0.2f);

inline const Color synergy = Color::srgb(0.8f, 0.62f, 1.0f);

}  // namespace kestrune::ui::field_guide::guide_colors
