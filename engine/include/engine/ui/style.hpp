#pragma once
// How a UI node looks: background colour and gradients, border colours and corner radii,
// outline, box shadow, image, stacking order and the transform that scales it when drawn.
// Lengths here are logical pixels, multiplied by the global UI scale when drawn.
#include "engine/assets/handle.hpp"
#include "engine/render/color.hpp"
#include "engine/render/handle.hpp"
#include "engine/render/image.hpp"
#include "engine/ui/node.hpp"

#include <glm/vec2.hpp>

#include <cstdint>
#include <utility>
#include <vector>

namespace engine::ui {

using render::Color;

struct BackgroundColor {
  Color color = Color::transparent();
  friend bool operator==(const BackgroundColor&, const BackgroundColor&) = default;
};

struct BorderColor {
  Color left = Color::transparent(), right = Color::transparent();
  Color top = Color::transparent(), bottom = Color::transparent();

  static BorderColor all(Color c) { return {c, c, c, c}; }
  friend bool operator==(const BorderColor&, const BorderColor&) = default;
};

// Corner radii; each is clamped to half the box's shorter side when drawn.
struct BorderRadius {
  float top_left = 0, top_right = 0, bottom_right = 0, bottom_left = 0;

  static constexpr BorderRadius all(float r) { return {r, r, r, r}; }
  friend bool operator==(const BorderRadius&, const BorderRadius&) = default;
};

// A line drawn outside the border box, apart from the border, at a gap of `offset`.
struct Outline {
  float width = 0;
  float offset = 0;
  Color color = Color::transparent();
  friend bool operator==(const Outline&, const Outline&) = default;
};

struct BoxShadow {
  Color color = Color::transparent();
  glm::vec2 offset{0};
  float spread = 0;
  float blur = 0;  // the blur radius; the Gaussian's deviation is half of it
  friend bool operator==(const BoxShadow&, const BoxShadow&) = default;
};

// A gradient stop: `position` in percent of the gradient line or automatic (spread evenly between
// its neighbours), and `hint`, the fraction of the way to the next stop where the colours meet half way.
struct ColorStop {
  Color color;
  Val position = Val::automatic();
  float hint = 0.5f;
  friend bool operator==(const ColorStop&, const ColorStop&) = default;
};

enum class InterpolationSpace : std::uint8_t { Oklab, LinearRgb, Srgb };

// The angle is in radians, clockwise from "towards the top": 0 runs up, pi/2 left to right,
// pi from the top edge down.
struct LinearGradient {
  float angle = 3.14159265358979f;
  std::vector<ColorStop> stops;
  InterpolationSpace space = InterpolationSpace::Oklab;
  friend bool operator==(const LinearGradient&, const LinearGradient&) = default;
};

enum class RadialShape : std::uint8_t { Ellipse, Circle };
enum class RadialSize : std::uint8_t { FarthestCorner, ClosestSide };

struct RadialGradient {
  Val center_x = Val::percent(50);
  Val center_y = Val::percent(50);
  RadialShape shape = RadialShape::Ellipse;
  RadialSize size = RadialSize::FarthestCorner;
  std::vector<ColorStop> stops;
  InterpolationSpace space = InterpolationSpace::Oklab;
  friend bool operator==(const RadialGradient&, const RadialGradient&) = default;
};

// One gradient of either kind. A plain struct rather than a variant: GCC's flow analysis warns
// falsely about moving variants of vectors, and warnings are errors here.
struct Gradient {
  enum class Kind : std::uint8_t { Linear, Radial };
  Kind kind = Kind::Linear;
  LinearGradient linear;
  RadialGradient radial;

  Gradient() = default;
  Gradient(LinearGradient g) : kind(Kind::Linear), linear(std::move(g)) {}  // NOLINT: implicit on purpose
  Gradient(RadialGradient g) : kind(Kind::Radial), radial(std::move(g)) {}  // NOLINT: implicit on purpose
  friend bool operator==(const Gradient&, const Gradient&) = default;
};

// Gradients painted over the background colour, the first lowest.
struct BackgroundGradient {
  std::vector<Gradient> gradients;
  friend bool operator==(const BackgroundGradient&, const BackgroundGradient&) = default;
};

// An image stretched over the node's content box, multiplied by the tint. The empty handle names
// the UI layer's default image (plain white); an image that has not loaded (or failed) draws nothing.
struct ImageNode {
  assets::Handle<render::Image> image;
  Color tint = Color::white();
  // When valid, the node shows this image of the renderer instead: a render target such as the 3D view.
  render::Handle<render::Image> render_target;
  friend bool operator==(const ImageNode&, const ImageNode&) = default;
};

// The default image: what an icon name that was never loaded shows.
inline assets::Handle<render::Image> default_image() { return {}; }

// Draws the node and its subtree scaled about the node's centre and moved, without relayout.
struct UiTransform {
  glm::vec2 translation{0};  // logical pixels
  glm::vec2 scale{1};
  friend bool operator==(const UiTransform&, const UiTransform&) = default;
};

// Order among siblings: higher draws later, over lower; ties keep the order of the children.
struct ZIndex {
  std::int32_t value = 0;
  friend bool operator==(const ZIndex&, const ZIndex&) = default;
};

// Lifts the node and its subtree out of its tree into the global order of root trees (which sit at 0).
struct GlobalZIndex {
  std::int32_t value = 0;
  friend bool operator==(const GlobalZIndex&, const GlobalZIndex&) = default;
};

// The scroll offset of a node whose overflow scrolls, in logical pixels.
struct ScrollPosition {
  glm::vec2 offset{0};
  friend bool operator==(const ScrollPosition&, const ScrollPosition&) = default;
};

}  // namespace engine::ui
