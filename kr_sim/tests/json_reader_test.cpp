#include "kr_sim/json/reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using kr_sim::json::Kind;
using kr_sim::json::Reader;

// The error text of reading `text` as one value with `read`, or "ok".
template <typename Read>
std::string outcome(std::string_view text, Read read) {
  Reader r(text);
  read(r);
  r.finish();
  return r.failed() ? r.error().to_string() : "ok";
}

std::string skip(std::string_view text) {
  return outcome(text, [](Reader& r) { r.skip_value(); });
}

TEST(JsonReader, SyntaxErrorsNameTheFirstProblemWithItsPlace) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"{}{}", "trailing characters at line 1 column 3"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[tru]", "expected ident at line 1 column 5"},
      {"01", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"-x", "invalid number at line 1 column 2"},
      {"\"a\\qb\"", "invalid escape at line 1 column 4"},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\\ud800x\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"[\n  1,\n  {\"a\": [}\n]", "expected value at line 3 column 10"},
  };
  for (const Case& c : cases) EXPECT_EQ(skip(c.text), c.error) << c.text;
}

TEST(JsonReader, NestingStopsPastTheLimit) {
  const std::string ok = std::string(127, '[') + std::string(127, ']');
  const std::string deep = std::string(128, '[') + std::string(128, ']');
  EXPECT_EQ(skip(ok), "ok");
  EXPECT_EQ(skip(deep), "recursion limit exceeded at line 1 column 128");
}

TEST(JsonReader, StringsResolveEscapesAndSurrogatePairs) {
  Reader r(R"("a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00")");
  EXPECT_EQ(r.read_string(), "a\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_FALSE(r.failed());
}

TEST(JsonReader, IntegersAreCheckedAgainstTheirWidth) {
  struct Case {
    const char* text;
    std::string i32;
    std::string u32;
    std::string size;
  };
  const Case cases[] = {
      {"7", "ok", "ok", "ok"},
      {"-1", "ok", "invalid value: integer `-1`, expected u32 at line 1 column 2",
       "invalid value: integer `-1`, expected usize at line 1 column 2"},
      {"2147483648", "invalid value: integer `2147483648`, expected i32 at line 1 column 10", "ok", "ok"},
      {"-2147483648", "ok", "invalid value: integer `-2147483648`, expected u32 at line 1 column 11",
       "invalid value: integer `-2147483648`, expected usize at line 1 column 11"},
      {"4294967296", "invalid value: integer `4294967296`, expected i32 at line 1 column 10",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 10", "ok"},
      {"18446744073709551616",
       "invalid value: integer `18446744073709551616`, expected i32 at line 1 column 20",
       "invalid value: integer `18446744073709551616`, expected u32 at line 1 column 20",
       "invalid value: integer `18446744073709551616`, expected usize at line 1 column 20"},
      {"3.0", "invalid type: floating point `3.0`, expected i32 at line 1 column 3",
       "invalid type: floating point `3.0`, expected u32 at line 1 column 3",
       "invalid type: floating point `3.0`, expected usize at line 1 column 3"},
      {"1e2", "invalid type: floating point `100.0`, expected i32 at line 1 column 3",
       "invalid type: floating point `100.0`, expected u32 at line 1 column 3",
       "invalid type: floating point `100.0`, expected usize at line 1 column 3"},
      {"\"5\"", "invalid type: string \"5\", expected i32 at line 1 column 3",
       "invalid type: string \"5\", expected u32 at line 1 column 3",
       "invalid type: string \"5\", expected usize at line 1 column 3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(c.text, [](Reader& r) { r.read_i32(); }), c.i32) << c.text;
    EXPECT_EQ(outcome(c.text, [](Reader& r) { r.read_u32(); }), c.u32) << c.text;
    EXPECT_EQ(outcome(c.text, [](Reader& r) { r.read_size(); }), c.size) << c.text;
  }
  Reader r("-2147483648");
  EXPECT_EQ(r.read_i32(), std::numeric_limits<std::int32_t>::min());
}

TEST(JsonReader, FloatsAreTheNearestFloatOfTheDecimalText) {
  struct Case {
    const char* text;
    float value;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"3", 3.0f},
      {"0.1", 0.1f},
      // Halfway between two floats in decimal, off it in double: a cast from double rounds wrong.
      {"1.00000005960464477539062500000000001", 1.00000011920928955078125f},
      {"-2.5e-3", -0.0025f},
      {"1e50", inf},
      {"-1e50", -inf},
      {"1e-50", 0.0f},
      {"0.0000000000000000000000000000000000000000000000000001", 0.0f},
  };
  for (const Case& c : cases) {
    Reader r(c.text);
    EXPECT_EQ(r.read_f32(), c.value) << c.text;
    EXPECT_FALSE(r.failed()) << c.text;
  }
  EXPECT_EQ(outcome("null", [](Reader& r) { r.read_f32(); }),
            "invalid type: null, expected f32 at line 1 column 4");
  // Beyond even a double: JSON has no infinity to read it as.
  EXPECT_EQ(outcome("\n  1e400", [](Reader& r) { r.read_f32(); }), "number out of range at line 2 column 7");
  EXPECT_EQ(outcome("[0, -1.5e999]", [](Reader& r) {
              r.begin_array();
              r.next_element();
              r.read_f32();
              r.next_element();
              r.read_f32();
            }),
            "number out of range at line 1 column 12");
  EXPECT_EQ(outcome("[1]", [](Reader& r) { r.read_f32(); }),
            "invalid type: sequence, expected f32 at line 1 column 0");
  EXPECT_EQ(outcome("true", [](Reader& r) { r.read_f32(); }),
            "invalid type: boolean `true`, expected f32 at line 1 column 4");
}

TEST(JsonReader, ObjectsGiveKeysInOrderAndCaptureKeepsTheText) {
  Reader r(R"({"b": 1, "a": {"z": [1, 2.50], "y": null}, "c": "x"})");
  ASSERT_EQ(r.peek(), Kind::object);
  r.begin_object();
  std::string key;
  ASSERT_TRUE(r.next_key(key));
  EXPECT_EQ(key, "b");
  EXPECT_EQ(r.read_i32(), 1);
  ASSERT_TRUE(r.next_key(key));
  EXPECT_EQ(key, "a");
  EXPECT_EQ(r.capture_value(), R"({"z": [1, 2.50], "y": null})");
  ASSERT_TRUE(r.next_key(key));
  EXPECT_EQ(r.last_key_text(), "\"c\"");
  r.skip_value();
  EXPECT_FALSE(r.next_key(key));
  r.finish();
  EXPECT_FALSE(r.failed());
}

TEST(JsonReader, ErrorsAreStickyAndAFixedReaderPlacesThemAtItsPosition) {
  Reader r("[x, 1]");
  r.begin_array();
  ASSERT_TRUE(r.next_element());
  r.read_i32();
  EXPECT_FALSE(r.next_element());
  EXPECT_EQ(r.read_i32(), 0);
  EXPECT_EQ(r.error().to_string(), "expected value at line 1 column 2");

  const std::string_view outer = "[1,\n\n\n  2222222, 3]";
  Reader fixed("\"s\"", Reader::Anchor{outer, 15});
  fixed.read_u32();
  EXPECT_EQ(fixed.error().to_string(), "invalid type: string \"s\", expected u32 at line 4 column 9");
}

TEST(JsonReader, Utf8CheckRejectsMalformedSequences) {
  EXPECT_TRUE(kr_sim::json::is_valid_utf8("plain \xC3\xA9 \xF0\x9F\x98\x80"));
  EXPECT_FALSE(kr_sim::json::is_valid_utf8("\xFF"));
  EXPECT_FALSE(kr_sim::json::is_valid_utf8("\xC0\xAF"));          // overlong
  EXPECT_FALSE(kr_sim::json::is_valid_utf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(kr_sim::json::is_valid_utf8("\xE2\x82"));          // cut short
  EXPECT_FALSE(kr_sim::json::is_valid_utf8("\xF4\x90\x80\x80"));  // past U+10FFFF
}

}  // namespace
