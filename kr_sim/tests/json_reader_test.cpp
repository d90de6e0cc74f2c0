/*
 * Checks the JSON reader on values, errors and streamed input. The outcome helper reads a text
 * once from memory and again through several small windows, and expects the same result, so most
 * tests cover streaming as well. Reading functions do not throw: the first error is kept, later
 * calls give nothing, and the caller asks for it at the end. The last tests feed the UTF-8 check
 * in pieces, as a stream would.
 */
#include "kr_sim/json/reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using kr_sim::json::Kind;
using kr_sim::json::Reader;

// A reader that pulls `text` through a window of `window` bytes.
Reader streamed(std::string_view text, std::size_t window) {
  // The closure keeps its own view of what is left and returns how many bytes it delivered, 0 once
  // the text is used up. It copies the view, not the characters, so the text must outlive the
  // reader.
  return Reader(
      [text](std::span<char> out) mutable {
        const std::size_t n = text.copy(out.data(), out.size());
        text.remove_prefix(n);
        return n;
      },
      window);
}

// Windows that cut the tokens of a short text at every place, and the one the loader uses.
constexpr std::size_t windows[] = {1, 2, 3, 7, Reader::default_window};

template <typename Read>
std::string outcome_of(Reader& r, Read& read) {
  read(r);
  // Reading one value does not look beyond it; finish is what turns leftover text into a "trailing
  // characters" error.
  r.finish();
  return r.failed() ? r.error().to_string() : "ok";
}

// The error text of reading `text` as one value with `read`, or "ok"; streamed through any
// window the text reads the same as in memory.
template <typename Read>
std::string outcome(std::string_view text, Read read) {
  // The callback runs once in memory and once per window, so it must not carry state from one run
  // to the next. Expectations inside it are checked on each run.
  Reader whole(text);
  const std::string expected = outcome_of(whole, read);
  for (const std::size_t window : windows) {
    Reader r = streamed(text, window);
    EXPECT_EQ(outcome_of(r, read), expected) << "window " << window << ": " << text;
  }
  return expected;
}

std::string skip(std::string_view text) {
  // Skipping still checks syntax, so a broken value is reported even when nobody wants its
  // content.
  return outcome(text, [](Reader& r) { r.skip_value(); });
}

TEST(JsonReader, SyntaxErrorsNameTheFirstProblemWithItsPlace) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Columns count from 1 and name the last byte looked at, so the empty text gives column 0. A
  // byte order mark is not accepted as leading space. A lone surrogate is noticed once its four
  // hex digits are read: in the case below they end at column 7.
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
  // The 128th open bracket is the one refused, so 127 levels is the deepest text that can be read.
  // The limit bounds the recursion of readers such as dump.
  const std::string ok = std::string(127, '[') + std::string(127, ']');
  const std::string deep = std::string(128, '[') + std::string(128, ']');
  EXPECT_EQ(skip(ok), "ok");
  EXPECT_EQ(skip(deep), "recursion limit exceeded at line 1 column 128");
}

TEST(JsonReader, StringsResolveEscapesAndSurrogatePairs) {
  const auto read = [](Reader& r) {
    // The pair d83d and de00 joins to U+1F600, which takes four bytes in UTF-8, while the single
    // escape 00e9 takes two.
    EXPECT_EQ(r.read_string(), "a\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80");
  };
  EXPECT_EQ(outcome(R"("a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00")", read), "ok");
}

TEST(JsonReader, IntegersAreCheckedAgainstTheirWidth) {
  struct Case {
    const char* text;
    std::string i32;
    std::string u32;
    std::string size;
  };
  // Each limit is tried one step beyond the range: 2^31 fits u32 but not i32, 2^32 fits just the
  // size type, and 2^64 fits none. A number with a point or an exponent is a floating point value
  // even when whole, so 1e2 is refused and shown as 100.0.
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
  // The most negative i32 has no positive counterpart, so the digits cannot simply be read as an
  // i32 and then negated.
  Reader r("-2147483648");
  EXPECT_EQ(r.read_i32(), std::numeric_limits<std::int32_t>::min());
}

TEST(JsonReader, FloatsAreTheNearestFloatOfTheDecimalText) {
  struct Case {
    const char* text;
    float value;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // The long case is just above 1 + 2^-24, the midpoint between 1 and the next float. A double
  // drops the tiny rest, and casting the exact tie would round to 1. 1e50 fits a double but not a
  // float and becomes infinity, while 1e-50 becomes zero.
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
    EXPECT_EQ(outcome(c.text, [&](Reader& r) { EXPECT_EQ(r.read_f32(), c.value) << c.text; }), "ok");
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
  // An array is refused before any of it is consumed, hence column 0; the scalar `true` below is
  // read first and reported at its end.
  EXPECT_EQ(outcome("[1]", [](Reader& r) { r.read_f32(); }),
            "invalid type: sequence, expected f32 at line 1 column 0");
  EXPECT_EQ(outcome("true", [](Reader& r) { r.read_f32(); }),
            "invalid type: boolean `true`, expected f32 at line 1 column 4");
}

TEST(JsonReader, ObjectsGiveKeysInOrderAndCaptureKeepsTheText) {
  const auto read = [](Reader& r) {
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
    EXPECT_EQ(r.last_key_text(), R"("c\u00e9")");
    EXPECT_EQ(r.capture_value(), R"("x\ud83d\ude00")");
    EXPECT_FALSE(r.next_key(key));
  };
  EXPECT_EQ(outcome(R"({"b": 1, "a": {"z": [1, 2.50], "y": null}, "c\u00e9": "x\ud83d\ude00"})", read), "ok");
}

TEST(JsonReader, ErrorsAreSticky) {
  Reader r("[x, 1]");
  r.begin_array();
  // next_element reports that something follows, not that it is valid; the `x` is found out by the
  // read after it. From then on next_element returns false, which ends loops over the array, and
  // reads return zero without replacing the first error.
  ASSERT_TRUE(r.next_element());
  r.read_i32();
  EXPECT_FALSE(r.next_element());
  EXPECT_EQ(r.read_i32(), 0);
  EXPECT_EQ(r.error().to_string(), "expected value at line 1 column 2");
}

// Every value of a text, written back out the way a reader sees it: kinds, numbers as written,
// strings resolved.
void dump(Reader& r, std::string& out) {
  const auto kind = r.peek();
  // After an error there is no kind to see, so the recursion unwinds and the text collected so far
  // is kept.
  if (!kind) return;
  switch (*kind) {
    case Kind::null: r.take_null(); out += "null "; break;
    case Kind::boolean: out += r.read_bool() ? "true " : "false "; break;
    case Kind::number: {
      const auto n = r.read_number();
      // The number is copied as written, without conversion. That is why 1e400 passes here,
      // although read_f32 rejects it as out of range.
      if (n) out += "n:" + std::string(n->text) + " ";
      break;
    }
    case Kind::string: out += "s:" + r.read_string() + " "; break;
    case Kind::array:
      out += "[ ";
      r.begin_array();
      while (r.next_element()) dump(r, out);
      out += "] ";
      break;
    case Kind::object: {
      out += "{ ";
      r.begin_object();
      std::string key;
      while (r.next_key(key)) {
        // The key's raw text is taken before its value, since a nested object reads keys of its
        // own.
        out += "k:" + key + "=" + std::string(r.last_key_text()) + " ";
        dump(r, out);
      }
      out += "} ";
      break;
    }
  }
}

TEST(JsonReader, AStreamedTextReadsAsInMemoryWhereverTheWindowCutsIt) {
  // Long tokens and many lines, so that a window of every size below cuts something of each kind.
  std::string text = "[\n";
  for (int i = 0; i < 40; ++i) {
    text += R"(  {"key\u00e9\ud83d\ude00": "v\\\"\n\u0041", "n": -12345.678e-9, "big": 18446744073709551616,)";
    text += R"( "l": [true, false, null, 0, 1e400], "e": {}, "a": []},)" "\n";
  }
  // The 300 letters exceed the largest window tried in the first loop, so this string is always
  // assembled from several pieces.
  text += "  \"" + std::string(300, 'x') + "\"\n]";
  const auto read = [](Reader& r) {
    std::string out;
    dump(r, out);
    return out;
  };
  Reader whole(text);
  const std::string expected = read(whole);
  for (std::size_t window = 1; window <= 64; ++window) {
    Reader r = streamed(text, window);
    EXPECT_EQ(read(r), expected) << "window " << window;
    r.finish();
    EXPECT_FALSE(r.failed()) << "window " << window;
  }
  // An error at the end lands on the same line and column however the text was cut.
  const std::string broken = text.substr(0, text.size() - 1) + ",]";
  Reader whole_broken(broken);
  std::string ignored;
  dump(whole_broken, ignored);
  ASSERT_TRUE(whole_broken.failed());
  EXPECT_EQ(whole_broken.error().to_string(), "trailing comma at line 43 column 2");
  for (const std::size_t window : {1, 5, 64, 4096}) {
    Reader r = streamed(broken, window);
    dump(r, ignored);
    ASSERT_TRUE(r.failed());
    EXPECT_EQ(r.error().to_string(), whole_broken.error().to_string()) << "window " << window;
  }
}

TEST(JsonReader, ACapturedValueLargerThanTheWindowIsKeptWhole) {
  // The digits alone are more than 300 times the window of 16 bytes, so the capture must gather
  // its text while the window moves on. Reading the 2 afterwards shows that the reader stopped
  // exactly behind the value.
  const std::string value = R"({"a": [)" + std::string(5000, '1') + R"(], "b": "\u00e9"})";
  const std::string text = "[" + value + ", 2]";
  Reader r = streamed(text, 16);
  r.begin_array();
  ASSERT_TRUE(r.next_element());
  EXPECT_EQ(r.capture_value(), value);
  ASSERT_TRUE(r.next_element());
  EXPECT_EQ(r.read_i32(), 2);
  EXPECT_FALSE(r.next_element());
  r.finish();
  EXPECT_FALSE(r.failed());
}

TEST(JsonReader, Utf8CheckTakesSequencesCutBetweenPieces) {
  struct Case {
    std::string_view bytes;
    bool valid;
  };
  const Case cases[] = {
      {"a\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80z", true},
      {"a\xE2\x82", false},          // cut short by the end
      {"a\xE2\x82" "z", false},         // a continuation byte missing
      {"\xF0\x9F\x98\x80\x80", false},  // one continuation byte too many
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kr_sim::json::is_valid_utf8(c.bytes), c.valid);
    // A four-byte sequence cannot fit in a piece of 3 bytes or fewer, so the check must remember
    // how many continuation bytes it still expects.
    for (std::size_t piece = 1; piece <= 3; ++piece) {
      kr_sim::json::Utf8Check check;
      for (std::size_t at = 0; at < c.bytes.size(); at += piece) check.feed(c.bytes.substr(at, piece));
      // A sequence still open after the last piece counts as invalid, so ok means something only
      // once the whole text has been fed.
      EXPECT_EQ(check.ok(), c.valid) << "pieces of " << piece << ": " << c.bytes;
    }
  }
}

TEST(JsonReader, Utf8CheckRejectsMalformedSequences) {
  EXPECT_TRUE(kr_sim::json::is_valid_utf8("plain \xC3\xA9 \xF0\x9F\x98\x80"));
  EXPECT_FALSE(kr_sim::json::is_valid_utf8("\xFF"));
  // C0 AF would spell the slash in two bytes where one is enough. Below, ED A0 80 would be U+D800
  // and F4 90 80 80 would be U+110000, one past the last code point.
  EXPECT_FALSE(kr_sim::json::is_valid_utf8("\xC0\xAF"));          // overlong
  EXPECT_FALSE(kr_sim::json::is_valid_utf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(kr_sim::json::is_valid_utf8("\xE2\x82"));          // cut short
  EXPECT_FALSE(kr_sim::json::is_valid_utf8("\xF4\x90\x80\x80"));  // past U+10FFFF
}

}  // namespace
