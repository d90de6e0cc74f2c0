#pragma once
// A JSON writer for files people may read: two-space indent, one member or element per line, no
// newline at the end. Floats use the shortest text that reads back to the same float.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kr_sim::json {

class Reader;

class Writer {
 public:
  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // The key of the next member of the open object.
  void key(std::string_view name);

  void write_null();
  void write_bool(bool v);
  void write_string(std::string_view v);
  void write_i64(std::int64_t v);
  void write_u64(std::uint64_t v);
  // Whole numbers get ".0"; NaN and infinities, which JSON cannot hold, are written as null.
  void write_f32(float v);
  // A value given as JSON text (say, one captured by Reader::capture_value), laid out like the
  // rest with its member order kept. False, writing nothing, when the text is not one JSON value.
  bool write_json(std::string_view text);

  const std::string& text() const { return out_; }

 private:
  bool copy_from(Reader& r);
  void before_value();
  void newline_indent();

  std::string out_;
  std::vector<bool> empty_;  // per open container: nothing written in it yet
  bool after_key_ = false;
};

// A JSON string literal for `v`, quotes included.
std::string quote_string(std::string_view v);

}  // namespace kr_sim::json
