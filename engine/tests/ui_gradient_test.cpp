/*
 * Checks gradients against values worked out by hand, from colour stops to the numbers that place
 * a gradient in a box. Single samples come first, over stop positions, hints and interpolation
 * spaces; then a whole ramp baked from two stops, and the geometry of linear and radial gradients.
 * Colours and geometry both come as four floats, so one helper compares them all.
 */
#include "ui/gradient.hpp"

#include <gtest/gtest.h>

namespace engine::ui {
namespace {

// Geometry passes a tighter tolerance than the default, which is meant for colour components.
void expect_color(glm::vec4 actual, glm::vec4 expected, float tolerance = 0.01f) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

TEST(Gradient, StopsPositionsHintsAndSpaces) {
  const Color red = Color::linear(1, 0, 0), blue = Color::linear(0, 0, 1);
  const glm::vec4 r{1, 0, 0, 1}, b{0, 0, 1, 1};
  struct Case {
    const char* name;
    std::vector<ColorStop> stops;
    InterpolationSpace space;
    float t;
    glm::vec4 expected;
  };
  // Stops without a position are spread over 0 to 1, so the middle one of three lies at 0.5. Blue
  // at 20 percent after red at 50 is moved up to 50, which makes 0.6 lie past both and give blue.
  // A fade to transparent halves the alpha and leaves red at 1, where mixing the raw components
  // would darken it to 0.5.
  const Case cases[] = {
      {"ends", {{red}, {blue}}, InterpolationSpace::LinearRgb, 0, r},
      {"ends", {{red}, {blue}}, InterpolationSpace::LinearRgb, 1, b},
      {"middle in linear light", {{red}, {blue}}, InterpolationSpace::LinearRgb, 0.5f, {0.5f, 0, 0.5f, 1}},
      {"before the first stop", {{red, Val::percent(40)}, {blue}}, InterpolationSpace::LinearRgb, 0.2f, r},
      {"after the last stop", {{red}, {blue, Val::percent(60)}}, InterpolationSpace::LinearRgb, 0.8f, b},
      {"a hint moves the half-way point",
       {{red, Val::automatic(), 0.25f}, {blue}},
       InterpolationSpace::LinearRgb,
       0.25f,
       {0.5f, 0, 0.5f, 1}},
      {"automatic stops spread evenly", {{red}, {blue}, {red}}, InterpolationSpace::LinearRgb, 0.5f, b},
      {"a fade to transparent keeps the hue",
       {{red}, {Color::transparent()}},
       InterpolationSpace::LinearRgb,
       0.5f,
       {1, 0, 0, 0.5f}},
      {"a stop before its neighbour is moved up to it",
       {{red, Val::percent(50)}, {blue, Val::percent(20)}},
       InterpolationSpace::LinearRgb,
       0.6f,
       b},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_color(sample_stops(c.stops, c.space, c.t), c.expected);
  }
  // In Oklab the middle lies half way in perceptual lightness, unlike the linear middle.
  const glm::vec4 mid = sample_stops(std::vector<ColorStop>{{red}, {blue}}, InterpolationSpace::Oklab, 0.5f);
  const float lightness_red = linear_to_oklab({1, 0, 0}).x, lightness_blue = linear_to_oklab({0, 0, 1}).x;
  EXPECT_NEAR(linear_to_oklab(glm::vec3(mid)).x, (lightness_red + lightness_blue) / 2, 1e-3f);
  // Shows that the two middles really differ; otherwise the check above would also pass if the
  // space were ignored.
  EXPECT_GT(std::abs(linear_to_oklab({0.5f, 0, 0.5f}).x - linear_to_oklab(glm::vec3(mid)).x), 0.01f);
  const glm::vec3 round_trip = oklab_to_linear(linear_to_oklab({0.3f, 0.6f, 0.1f}));
  expect_color({round_trip, 1}, {0.3f, 0.6f, 0.1f, 1}, 1e-4f);
}

TEST(Gradient, RampsAndGeometry) {
  Ramp ramp;
  bake_ramp(std::vector<ColorStop>{{Color::linear(0, 0, 0)}, {Color::linear(1, 1, 1)}},
            InterpolationSpace::LinearRgb, ramp);
  expect_color(ramp.front(), {0, 0, 0, 1});
  expect_color(ramp.back(), {1, 1, 1, 1});
  // Entry i is expected at i / 255, so both ends of the gradient have an entry of their own; the
  // tolerance is tight enough to tell 0.502 from 0.5.
  EXPECT_NEAR(ramp[128].r, 128.0f / 255.0f, 1e-3f);

  // Straight down a 100 x 40 box: the line is the box's height; to the right: its width.
  expect_color(linear_geometry(3.14159265f, {100, 40}), {0, 1, 40, 0}, 1e-4f);
  // The first two components are the direction, with y pointing down, and the third is the line's
  // length.
  expect_color(linear_geometry(3.14159265f / 2, {100, 40}), {1, 0, 100, 0}, 1e-4f);
  RadialGradient circle;
  circle.shape = RadialShape::Circle;
  circle.size = RadialSize::ClosestSide;
  circle.center_y = Val::percent(42);
  // The centre is 100 across by default and 42 percent of 100 down. The nearest side is the top,
  // 42 away, against 58 to the bottom and 100 to either side.
  expect_color(radial_geometry(circle, {200, 100}), {100, 42, 42, 42}, 1e-3f);
  circle.size = RadialSize::FarthestCorner;
  // The farthest corners are 100 across and 58 down from the centre, so both radii are the
  // hypotenuse, about 115.6.
  expect_color(radial_geometry(circle, {200, 100}),
               {100, 42, std::hypot(100.0f, 58.0f), std::hypot(100.0f, 58.0f)}, 1e-3f);
  const RadialGradient ellipse;
  // The default ellipse passes through the corners and keeps the box's 2 to 1 proportions, so the
  // half sizes 100 and 50 both grow by the square root of 2.
  expect_color(radial_geometry(ellipse, {200, 100}), {100, 50, 100 * std::sqrt(2.0f), 50 * std::sqrt(2.0f)},
               1e-3f);
}

}  // namespace
}  // namespace engine::ui
