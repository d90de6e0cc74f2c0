/*
 * Checks that parse_hex_color drops leading # signs and reads six bytes as three pairs. A pair
 * that is no number sets its own channel to 1, and any other length gives white.
 */
#include "config/hex_color.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace kestrune::config {
namespace {

TEST(ParseHexColor, ReadsPairsAndFallsBackPerChannelOrToWhite) {
  struct Case {
    std::string text;
    std::array<float, 3> srgb;
  };
  const float f = 1.0f;
  // A plus sign before a digit is accepted, so +f is 15, but a space, a minus or a trailing plus
  // spoils the pair. The \x literals are split because the escape would otherwise swallow the
  // zeros after it.
  const std::vector<Case> cases = {
      {"#ff8000", {1.0f, 128 / 255.0f, 0.0f}},
      {"ff8000", {1.0f, 128 / 255.0f, 0.0f}},
      {"##ff8000", {1.0f, 128 / 255.0f, 0.0f}},
      {"#FF8000", {1.0f, 128 / 255.0f, 0.0f}},
      {"#102030", {16 / 255.0f, 32 / 255.0f, 48 / 255.0f}},
      {"#fff", {f, f, f}},
      {"", {f, f, f}},
      {"#", {f, f, f}},
      {"#ff800080", {f, f, f}},  // an alpha pair is one pair too many
      {"#1020zz", {16 / 255.0f, 32 / 255.0f, f}},
      {"+f+f+f", {15 / 255.0f, 15 / 255.0f, 15 / 255.0f}},
      {"10 030", {16 / 255.0f, f, 48 / 255.0f}},
      {"-f2030", {f, 32 / 255.0f, 48 / 255.0f}},
      {"f+2030", {f, 32 / 255.0f, 48 / 255.0f}},
      {"\xc3\xa9\xc3\xa9"
       "00",
       {f, f, 0.0f}},  // six bytes, four of them not ASCII
      {"#\xc3\xa9"
       "0000",
       {f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    const auto got = parse_hex_color(c.text).to_srgba();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.srgb[i], 1e-5f) << c.text << " channel " << i;
    EXPECT_EQ(got[3], 1.0f) << c.text;
  }
}

}  // namespace
}  // namespace kestrune::config
