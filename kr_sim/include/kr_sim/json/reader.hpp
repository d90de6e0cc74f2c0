#pragma once
// A strict pull reader for JSON text with line and column positions.
//
// Errors are sticky: the first one is kept and every later call does nothing and returns an
// empty value, so a caller can read straight on and check failed() where it must stop looping.
// The first problem in text order is therefore the one reported.
//
// The text is either in memory whole, or pulled from a source through a window of bounded size,
// so a large file never has to be held at once.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kr_sim::json {

enum class Kind : std::uint8_t { null, boolean, number, string, array, object };

struct Position {
  std::size_t line = 0;    // from 1
  std::size_t column = 0;  // bytes from the start of the line
};

struct Error {
  std::string message;
  Position position;
  // "<message> at line L column C"
  std::string to_string() const;
};

// Deepest nesting of arrays and objects that is read; one more fails.
constexpr int max_depth = 127;

// A number token as written.
struct Number {
  std::string_view text;
  bool integer = false;  // no fraction and no exponent
  bool negative = false;
  bool overflow = false;  // the magnitude does not fit in 64 bits
  std::uint64_t magnitude = 0;
};

// How an error names a number it found: "integer `5`" or "floating point `2.5`".
std::string describe_number(const Number& n);

class Reader {
 public:
  // Fills the span with the next bytes of the text and returns how many it wrote; 0 at the end.
  using Source = std::function<std::size_t(std::span<char>)>;
  static constexpr std::size_t default_window = std::size_t{1} << 16;

  explicit Reader(std::string_view text);
  // Pulls the text from `source`, at most `window` bytes at a time. Bytes already read are
  // dropped, except those of a number, key or captured value still being read.
  Reader(Source source, std::size_t window = default_window);

  bool failed() const { return error_.has_value(); }
  const Error& error() const { return *error_; }

  // Kind of the next value, or none after an error (a syntax error here fails the reader).
  std::optional<Kind> peek();
  // Consumes a null if one is next.
  bool take_null();

  // Typed reads of a whole value. Another JSON kind fails with "invalid type: <found>, expected
  // <expected>"; an integer out of the type's range with "invalid value: ...".
  bool read_bool();
  std::string read_string();
  float read_f32();  // nearest float of the decimal text
  std::int32_t read_i32();
  std::uint32_t read_u32();
  std::uint64_t read_u64();
  std::uint8_t read_u8();
  std::size_t read_size();

  // Arrays: begin_array() after peek() said array; then next_element() before each element,
  // which consumes the closing bracket and returns false at the end.
  void begin_array();
  bool next_element();
  // After the last element a record wanted: "]" or the "trailing characters" error.
  void end_array_exactly();

  // Objects: begin_object() after peek() said object; next_key() reads the key (the colon is
  // consumed by the value read next) and returns false after consuming the closing brace.
  void begin_object();
  bool next_key(std::string& key);
  // The key just read as written, quotes and escapes included; valid until the next read.
  std::string_view last_key_text() const { return last_key_text_; }

  // Reads a number token after peek() said number; its text is valid until the next read.
  std::optional<Number> read_number();

  // Skips one value of any kind, checking its syntax.
  void skip_value();
  // Skips one value and returns its text exactly as written (member order kept).
  std::string capture_value();

  // Reads the next value only to name it in an invalid-type error, then fails.
  void fail_invalid_type(std::string_view expected);
  // Fails at the end of what was consumed so far.
  void fail(std::string message);
  // Fails at the place where the last key ended (duplicate keys).
  void fail_at_key(std::string message);

  // Only whitespace may follow the root value.
  void finish();
  // Where the reader stands: the last byte consumed.
  Position position() const;

 private:
  static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
  // Keeps the bytes from where the reader stands until it goes out of scope (nests).
  class Pin;

  void skip_whitespace();
  bool prepare_value();  // the pending colon and whitespace before a value
  bool at_end() { return pos_ >= text_.size() && !refill(); }
  // At least `n` bytes from where the reader stands are in the window, unless the text ends first.
  bool ensure(std::size_t n);
  bool refill();
  std::size_t offset() const { return base_ + pos_; }
  char current() const { return text_[pos_]; }
  void fail_at(std::size_t offset, std::string message);
  void fail_peek(std::string message);
  bool enter();
  bool open_bracket();
  void leave() { --depth_; }
  bool read_literal(std::string_view word);
  bool read_string_into(std::string& out);
  bool read_hex4(std::uint32_t& out);
  bool next_entry(char close, const char* eof_message, const char* comma_message);
  std::optional<Number> read_integer(std::string_view name);
  std::optional<std::uint64_t> read_unsigned(std::uint64_t max, std::string_view name);
  std::optional<std::int64_t> read_signed(std::int64_t min, std::int64_t max, std::string_view name);
  Position position_of(std::size_t offset) const;

  std::string_view text_;  // the window: the text from offset base_ on, as far as it was read
  std::size_t pos_ = 0;    // in the window
  std::size_t base_ = 0;
  int depth_ = 0;
  bool pending_colon_ = false;
  std::vector<bool> first_;  // per open array or object: no element or member read yet
  std::string_view last_key_text_;
  std::size_t last_key_end_ = 0;  // offsets in the text from here on
  std::optional<Error> error_;

  // Streaming only.
  Source source_;
  std::size_t window_ = 0;
  std::string buffer_;
  std::size_t pin_ = none;
  std::size_t lines_before_ = 0;  // line feeds before base_
  std::size_t line_start_ = 0;    // where the line holding base_ begins
};

// UTF-8 checked piece by piece; a sequence may be cut between two pieces.
class Utf8Check {
 public:
  void feed(std::string_view bytes);
  // After the last piece: every byte belongs to a well-formed sequence.
  bool ok() const { return !broken_ && held_size_ == 0; }

 private:
  char held_[4] = {};  // the start of a sequence cut by the end of a piece
  std::size_t held_size_ = 0;
  bool broken_ = false;
};

// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// A float written as the shortest text that reads back to it, ".0" added to whole numbers.
std::string format_f32(float v);
// A double the same way (used to name a number in error messages).
std::string format_f64(double v);

}  // namespace kr_sim::json
