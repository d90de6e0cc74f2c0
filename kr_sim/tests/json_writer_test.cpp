/*
 * Drives the JSON writer call by call and compares the whole finished text, so layout, escapes and
 * number forms are pinned character by character. A second group of floats is fed on to the
 * reader, which has to return the same value. Captured JSON goes through the same checks,
 * including text the writer must refuse.
 */
#include "kr_sim/json/writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kr_sim/json/reader.hpp"

namespace {

using kr_sim::json::Writer;

TEST(JsonWriter, PrettyLayoutWithTwoSpacesAndNoFinalNewline) {
  Writer w;
  w.begin_object();
  w.key("name");
  w.write_string("a\"b\n\x01");
  w.key("list");
  w.begin_array();
  w.write_i64(-3);
  // 2^64 - 1 has no exact double, so a detour through floating point would change the digits.
  w.write_u64(18446744073709551615u);
  w.begin_object();
  w.end_object();
  w.end_array();
  w.key("empty");
  w.begin_array();
  w.end_array();
  w.key("flag");
  w.write_bool(true);
  w.key("none");
  w.write_null();
  w.end_object();
  EXPECT_EQ(w.text(),
            "{\n"
            "  \"name\": \"a\\\"b\\n\\u0001\",\n"
            "  \"list\": [\n"
            "    -3,\n"
            "    18446744073709551615,\n"
            "    {}\n"
            "  ],\n"
            "  \"empty\": [],\n"
            "  \"flag\": true,\n"
            "  \"none\": null\n"
            "}");
}

TEST(JsonWriter, FloatsAreShortestRoundTripWithPointZero) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {1.0f, "1.0"},
      {0.1f, "0.1"},
      {-2.5f, "-2.5"},
      {1.4f, "1.4"},
      {100.0f, "100.0"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
      {std::numeric_limits<float>::infinity(), "null"},
  };
  for (const Case& c : cases) {
    Writer w;
    w.write_f32(c.value);
    EXPECT_EQ(w.text(), c.text);
  }
  // Every float written reads back to itself.
  for (const float v : {0.3f, 1e-7f, 3.4028235e38f, 1.17549435e-38f, 123456.789f}) {
    Writer w;
    w.write_f32(v);
    kr_sim::json::Reader r(w.text());
    EXPECT_EQ(r.read_f32(), v) << w.text();
  }
}

TEST(JsonWriter, CapturedTextIsRelaidKeepingMemberOrder) {
  Writer w;
  w.begin_object();
  w.key("kept");
  // The number must come out as 1.50e1, spelled as it came in, and z must stay ahead of a.
  ASSERT_TRUE(w.write_json(R"({"z":1,"a":[true,1.50e1],"m":{}})"));
  w.key("next");
  // A refused text must leave the key waiting for its value: the 1 written next becomes the value
  // of "next".
  EXPECT_FALSE(w.write_json("{\"broken\": }"));
  w.write_i64(1);
  w.end_object();
  EXPECT_EQ(w.text(),
            "{\n"
            "  \"kept\": {\n"
            "    \"z\": 1,\n"
            "    \"a\": [\n"
            "      true,\n"
            "      1.50e1\n"
            "    ],\n"
            "    \"m\": {}\n"
            "  },\n"
            "  \"next\": 1\n"
            "}");
}

}  // namespace
