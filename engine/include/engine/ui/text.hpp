#pragma once
// Text nodes: the string, its font and size, colour, shadow and how its lines break and align.
// A node with Text is measured by the text layer, so the layout sizes it.
#include "engine/assets/formats.hpp"
#include "engine/assets/handle.hpp"
#include "engine/render/color.hpp"
#include "engine/text/text_layout.hpp"

#include <glm/vec2.hpp>

#include <string>

namespace engine::ui {

struct Text {
  std::string value;
  friend bool operator==(const Text&, const Text&) = default;
};

// The empty handle names the built-in default font. A font that has not loaded yet shows nothing;
// one that failed is logged and drawn with the default font.
struct TextFont {
  assets::Handle<assets::FontBytes> font;
  float font_size = 20;  // logical pixels
  friend bool operator==(const TextFont&, const TextFont&) = default;
};

// Changing it (alpha included) never lays the text out again.
struct TextColor {
  render::Color color = render::Color::white();
  friend bool operator==(const TextColor&, const TextColor&) = default;
};

// Drawn at its colour's alpha times the text's, so fading a text's colour fades its shadow too.
struct TextShadow {
  glm::vec2 offset{4, 4};  // logical pixels
  render::Color color = render::Color::linear(0, 0, 0, 0.75f);
  friend bool operator==(const TextShadow&, const TextShadow&) = default;
};

// Lines break at "\n" and, when `wrap`, at word boundaries to the width the layout gives.
struct TextBlock {
  text::TextAlign align = text::TextAlign::Left;
  bool wrap = true;
  friend bool operator==(const TextBlock&, const TextBlock&) = default;
};

}  // namespace engine::ui
