#pragma once
// The interface colours every screen shares, so a title gold or a help-text grey is one value everywhere.
// sRGB-encoded values; a screen that needs another alpha takes `with_alpha` of these.
#include "engine/render/color.hpp"

namespace kestrune::ui::theme::palette {

using engine::render::Color;

// Titles, values and selections.
inline const Color gold = Color::srgb(0.95f, 0.77f, 0.36f);
// Labels and button texts.
inline const Color parchment = Color::srgb(0.93f, 0.89f, 0.82f);
// Secondary and help texts.
inline const Color muted = Color::srgb(0.66f, 0.61f, 0.53f);
// Frames and dividers.
inline const Color bronze = Color::srgb(0.5f, 0.4f, 0.25f);
// Bad and good values.
inline const Color red = Color::srgb(0.9f, 0.36f, 0.32f);
inline const Color green = Color::srgb(0.52f, 0.8f, 0.43f);
// Flying enemies, and abilities that bring no colour of their own.
inline const Color sky = Color::srgb(0.47f, 0.73f, 0.93f);
// Dark text on a lit medallion or chip.
inline const Color ink = Color::srgb(0.08f, 0.06f, 0.04f);
// The dimmed window behind every overlay's panel.
inline const Color overlay_backdrop = Color::srgb(0.02f, 0.015f, 0.01f, 0.72f);

}  // namespace kestrune::ui::theme::palette
