/*
 * Reads JSON as a pull parser, either from a complete text or from a source that is drained
 * through a sliding window. The caller walks the structure: begin_object(), then next_key() and
 * one value read per key until it returns false, and the same with begin_array() and
 * next_element(); finish() checks that nothing follows. The first error is kept with its position
 * and makes later steps give up, so callers can test for it once at the end. Offsets count from
 * the start of the whole text, and a Pin keeps bytes in the window while a token is still needed.
 */
#include "kr_sim/json/reader.hpp"

#include "kr_sim/json/writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace kr_sim::json {
namespace {

bool is_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes the lead byte first, then six bits per following byte. U+20AC takes three: 0xE0 | 2, 0x80
// | 2 and 0x80 | 0x2C, that is E2 82 AC. Surrogates are not refused here, so the caller has to
// sort them out before.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Whether a number that from_chars found out of range is too large (else too small). The decimal
// exponent of its leading significant digit decides.
bool overflows(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  long long int_digits = 0;
  bool leading = true;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    if (leading && text[i] == '0') continue;
    leading = false;
    ++int_digits;
  }
  long long frac_zeros = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && text[i] == '0'; ++i) ++frac_zeros;
    while (i < text.size() && is_digit(text[i])) ++i;
  }
  long long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    for (; i < text.size() && is_digit(text[i]); ++i) {
      // The cap keeps a very long exponent from overflowing while its digits are still being
      // consumed.
      exponent = std::min<long long>(exponent * 10 + (text[i] - '0'), 1'000'000'000);
    }
    if (negative) exponent = -exponent;
  }
  // The power of ten of the first significant digit: 123.4e2 has three integer digits, giving 2 +
  // 2 = 4, and 0.00012 has three zeros after the point, giving -4. Only the sign matters, since
  // the caller already knows that the number is far out of range.
  const long long magnitude = int_digits > 0 ? int_digits - 1 + exponent : -(frac_zeros + 1) + exponent;
  return magnitude >= 0;
}

template <typename T>
std::string format_shortest(T v) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  std::string out(buf, res.ptr);
  // to_chars writes 5.0 as "5", so ".0" is added to show that it is a floating point number. A
  // text with an exponent, "inf" or "nan" contains one of the letters searched for and stays as it
  // is.
  if (out.find_first_of(".eni") == std::string::npos) out += ".0";
  return out;
}

}  // namespace

std::string Error::to_string() const {
  return message + " at line " + std::to_string(position.line) + " column " + std::to_string(position.column);
}

std::string describe_number(const Number& n) {
  if (n.integer) return "integer `" + std::string(n.text) + "`";
  double d = 0.0;
  const auto res = std::from_chars(n.text.data(), n.text.data() + n.text.size(), d);
  // A number that does not fit a double is quoted as it was written; others are normalised, so
  // 1.50 is shown as 1.5.
  if (res.ec != std::errc()) return "floating point `" + std::string(n.text) + "`";
  return "floating point `" + format_f64(d) + "`";
}

std::string format_f32(float v) { return format_shortest(v); }
std::string format_f64(double v) { return format_shortest(v); }

namespace {

// Length of the longest prefix made of whole well-formed sequences. `broken` tells whether what
// follows it is ill-formed, rather than a sequence cut short by the end of the bytes.
std::size_t whole_utf8_prefix(std::string_view bytes, bool& broken) {
  broken = false;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    if (b0 < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 0;
    std::uint32_t cp = 0;
    // C0 and C1 could only start overlong forms. Leaving them out here is why the check after the
    // loop has no case for two bytes.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      len = 2;
      cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      len = 3;
      cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      len = 4;
      cp = b0 & 0x07;
    } else {
      broken = true;
      return i;
    }
    // Cut short, not broken: the bytes present are not judged until the rest has arrived.
    if (bytes.size() - i < len) return i;
    for (std::size_t k = 1; k < len; ++k) {
      const auto b = static_cast<unsigned char>(bytes[i + k]);
      if ((b & 0xC0) != 0x80) {
        broken = true;
        return i;
      }
      cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      broken = true;
      return i;
    }
    i += len;
  }
  return i;
}

}  // namespace

// Accepts text in pieces cut anywhere, even inside a character. If one piece ends in E2 82, both
// bytes are held; AC at the start of the next piece completes them, and the check goes on with
// what follows. Once broken_ is set, further pieces change nothing.
void Utf8Check::feed(std::string_view bytes) {
  bool broken = false;
  // Complete the sequence the last piece cut, a byte at a time (it needs three at most).
  while (!broken_ && held_size_ > 0 && !bytes.empty()) {
    held_[held_size_++] = bytes.front();
    bytes.remove_prefix(1);
    const std::size_t whole = whole_utf8_prefix({held_, held_size_}, broken);
    broken_ = broken;
    if (whole == held_size_) held_size_ = 0;
  }
  // A sequence still held here means that this piece was used up without completing it.
  if (broken_ || held_size_ > 0) return;
  const std::size_t whole = whole_utf8_prefix(bytes, broken);
  broken_ = broken;
  if (broken_) return;
  held_size_ = bytes.size() - whole;
  bytes.copy(held_, held_size_, whole);
}

bool is_valid_utf8(std::string_view bytes) {
  Utf8Check check;
  check.feed(bytes);
  return check.ok();
}

// Keeps only a view, so the caller's text has to outlive the reader. Without a source, refill()
// reports the end at once.
Reader::Reader(std::string_view text) : text_(text) {}

// The window is at least one byte, because a request for no bytes would return 0 and be taken for
// the end of the text. text_ starts empty, so the first bytes come from a refill.
Reader::Reader(Source source, std::size_t window)
    : source_(std::move(source)), window_(std::max<std::size_t>(window, 1)), buffer_(window_, '\0') {
  text_ = std::string_view(buffer_.data(), 0);
}

// Keeps everything from the current offset on in the window for as long as it lives. Pins nest:
// the smaller offset wins, so a number read inside capture_value() cannot release the start of the
// captured value. Each destructor restores the pin it found, which works because scopes end in
// reverse order.
class Reader::Pin {
 public:
  explicit Pin(Reader& r) : r_(r), saved_(r.pin_) { r.pin_ = std::min(r.pin_, r.offset()); }
  ~Pin() { r_.pin_ = saved_; }
  Pin(const Pin&) = delete;
  Pin& operator=(const Pin&) = delete;

 private:
  Reader& r_;
  std::size_t saved_;
};

// Drops consumed bytes and asks the source for more; false means the text has ended. With "ab\ncd"
// in the window, pos_ at 4 and no pin, the line feed is counted, line_start_ becomes 3, "d" moves
// to the front, base_ becomes 4 and pos_ 0. offset() has to stay the same throughout, so base_ and
// pos_ change by the same amount.
bool Reader::refill() {
  if (!source_) return false;
  // What lies before the pin, or before the reader if nothing is pinned, is done with: its line
  // feeds are counted once, then the rest moves to the front.
  const std::size_t keep = pin_ == none ? pos_ : std::min(pos_, pin_ - base_);
  const std::string_view done = text_.substr(0, keep);
  for (std::size_t at = done.find('\n'); at != std::string_view::npos; at = done.find('\n', at + 1)) {
    ++lines_before_;
    line_start_ = base_ + at + 1;
  }
  const std::size_t kept = text_.size() - keep;
  std::copy(buffer_.data() + keep, buffer_.data() + text_.size(), buffer_.data());
  base_ += keep;
  pos_ -= keep;
  // Grows only when a pinned token fills the whole buffer.
  if (kept == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  const std::size_t room = std::min(window_, buffer_.size() - kept);
  const std::size_t got = source_(std::span<char>(buffer_.data() + kept, room));
  // The bytes have moved and the resize may have moved the buffer too, so the view is rebuilt.
  text_ = std::string_view(buffer_.data(), kept + got);
  if (got == 0) source_ = nullptr;  // the text ended: never ask again
  return got > 0;
}

// Loops because a source may deliver fewer bytes than are needed, even one at a time.
bool Reader::ensure(std::size_t n) {
  while (text_.size() - pos_ < n) {
    if (!refill()) return false;
  }
  return true;
}

Position Reader::position_of(std::size_t offset) const {
  // Only the window is scanned: line feeds before it were counted when it moved on.
  const std::size_t index = std::min(offset - std::min(offset, base_), text_.size());
  const std::string_view before = text_.substr(0, index);
  const std::size_t newline = before.rfind('\n');
  const std::size_t line_start = newline == std::string_view::npos ? line_start_ : base_ + newline + 1;
  const auto lines = lines_before_ + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  return Position{lines + 1, base_ + index - line_start};
}

Position Reader::position() const { return position_of(offset()); }

// The first error stays, since later ones are mostly its consequences.
void Reader::fail_at(std::size_t offset, std::string message) {
  if (error_) return;
  error_ = Error{std::move(message), position_of(offset)};
}

void Reader::fail(std::string message) { fail_at(offset(), std::move(message)); }
// Blames the byte that is about to be read, where fail() blames the one just consumed. The extra 1
// makes the column of an unread byte come out counted from 1, and at the end of the text it is
// clamped.
void Reader::fail_peek(std::string message) {
  fail_at(base_ + std::min(pos_ + 1, text_.size()), std::move(message));
}
void Reader::fail_at_key(std::string message) { fail_at(last_key_end_, std::move(message)); }

void Reader::skip_whitespace() {
  while (!at_end() && is_whitespace(current())) ++pos_;
}

// Moves to the first byte of a value. The colon after a key is consumed here and not in
// next_key(), so a missing colon is reported when the value is asked for. A reader that has
// already failed stops here.
bool Reader::prepare_value() {
  if (error_) return false;
  if (pending_colon_) {
    skip_whitespace();
    if (at_end()) {
      fail_peek("EOF while parsing an object");
      return false;
    }
    if (current() != ':') {
      fail_peek("expected `:`");
      return false;
    }
    ++pos_;
    pending_colon_ = false;
  }
  skip_whitespace();
  return true;
}

// Tells the kind from the first byte without consuming it, so it can be called again before the
// value is read. The rest of the value may still turn out to be malformed.
std::optional<Kind> Reader::peek() {
  if (!prepare_value()) return std::nullopt;
  if (at_end()) {
    fail_peek("EOF while parsing a value");
    return std::nullopt;
  }
  switch (current()) {
    case 'n': return Kind::null;
    case 't':
    case 'f': return Kind::boolean;
    case '"': return Kind::string;
    case '[': return Kind::array;
    case '{': return Kind::object;
    default:
      if (current() == '-' || is_digit(current())) return Kind::number;
      fail_peek("expected value");
      return std::nullopt;
  }
}

// Consumes each byte before comparing it, so for "nulx" the error points at the x.
bool Reader::read_literal(std::string_view word) {
  for (char c : word) {
    if (at_end()) {
      fail_peek("EOF while parsing a value");
      return false;
    }
    ++pos_;
    if (text_[pos_ - 1] != c) {
      fail("expected ident");
      return false;
    }
  }
  return true;
}

// When the value is something else, it is left unread and the caller can go on to read it. An
// error also gives false.
bool Reader::take_null() {
  const auto kind = peek();
  if (kind != Kind::null) return false;
  return read_literal("null");
}

// Checks the JSON grammar and gathers the integer value on the way; turning a fraction into a
// float is left to the callers. The returned text is a view of the window and holds only until a
// later refill moves it.
std::optional<Number> Reader::read_number() {
  if (!prepare_value()) return std::nullopt;
  Number n;
  const Pin pin(*this);  // the token's text is handed out
  // Kept as an absolute offset, because a refill in the middle of the number changes pos_ and the
  // buffer.
  const std::size_t start = offset();
  if (!at_end() && current() == '-') {
    n.negative = true;
    ++pos_;
  }
  if (at_end()) {
    fail_peek("EOF while parsing a value");
    return std::nullopt;
  }
  if (current() == '0') {
    ++pos_;
    // JSON allows no leading zeros: 0 and 0.5 pass, 01 does not.
    if (!at_end() && is_digit(current())) {
      fail_peek("invalid number");
      return std::nullopt;
    }
  } else if (is_digit(current())) {
    for (; !at_end() && is_digit(current()); ++pos_) {
      const auto digit = static_cast<std::uint64_t>(current() - '0');
      // Tests before multiplying, so the product cannot wrap. At 1844674407370955161 a digit of 5
      // still fits and gives the 64-bit maximum, while 6 sets overflow. The remaining digits are
      // consumed all the same, so that the token stays whole for the error message.
      if (n.magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) n.overflow = true;
      if (!n.overflow) n.magnitude = n.magnitude * 10 + digit;
    }
  } else {
    ++pos_;
    fail("invalid number");
    return std::nullopt;
  }
  n.integer = true;
  if (!at_end() && current() == '.') {
    n.integer = false;
    ++pos_;
    if (at_end() || !is_digit(current())) {
      fail_peek(at_end() ? "EOF while parsing a value" : "invalid number");
      return std::nullopt;
    }
    while (!at_end() && is_digit(current())) ++pos_;
  }
  if (!at_end() && (current() == 'e' || current() == 'E')) {
    // An exponent alone makes it a floating point number, so 1e2 is refused where an integer is
    // expected.
    n.integer = false;
    ++pos_;
    if (!at_end() && (current() == '+' || current() == '-')) ++pos_;
    if (at_end()) {
      fail_peek("EOF while parsing a value");
      return std::nullopt;
    }
    if (!is_digit(current())) {
      ++pos_;
      fail("invalid number");
      return std::nullopt;
    }
    while (!at_end() && is_digit(current())) ++pos_;
  }
  n.text = text_.substr(start - base_, offset() - start);
  return n;
}

bool Reader::read_hex4(std::uint32_t& out) {
  out = 0;
  for (int i = 0; i < 4; ++i) {
    if (at_end()) {
      fail_peek("EOF while parsing a string");
      return false;
    }
    const int v = hex_value(current());
    ++pos_;
    if (v < 0) {
      fail("invalid escape");
      return false;
    }
    out = out * 16 + static_cast<std::uint32_t>(v);
  }
  return true;
}

// Expects the reader to stand on the opening quote. The decoded text is gathered in out, so no pin
// is needed, however long the string is. Bytes from 0x80 up are copied as they are, without a
// UTF-8 check. On failure out holds a partial text.
bool Reader::read_string_into(std::string& out) {
  out.clear();
  ++pos_;  // opening quote
  for (;;) {
    if (at_end()) {
      fail_peek("EOF while parsing a string");
      return false;
    }
    const char c = current();
    ++pos_;
    if (c == '"') return true;
    if (static_cast<unsigned char>(c) < 0x20) {
      fail("control character (\\u0000-\\u001F) found while parsing a string");
      return false;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (at_end()) {
      fail_peek("EOF while parsing a string");
      return false;
    }
    const char e = current();
    ++pos_;
    switch (e) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        std::uint32_t cp = 0;
        if (!read_hex4(cp)) return false;
        // A low surrogate has meaning only after a high one, which consumes it below.
        if (cp >= 0xDC00 && cp <= 0xDFFF) {
          fail("invalid unicode code point");
          return false;
        }
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          // The second escape may lie beyond the window, so two bytes are made available before
          // they are compared.
          if (!ensure(2) || text_.substr(pos_, 2) != "\\u") {
            fail("lone leading surrogate in hex escape");
            return false;
          }
          pos_ += 2;
          std::uint32_t low = 0;
          if (!read_hex4(low)) return false;
          if (low < 0xDC00 || low > 0xDFFF) {
            fail("lone leading surrogate in hex escape");
            return false;
          }
          // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(out, cp);
        break;
      }
      default: fail("invalid escape"); return false;
    }
  }
}

// Reads a scalar to quote it in the message, which also puts the error position behind it. Arrays
// and objects are only named and stay unread. If the value itself is malformed, that error is
// reported instead.
void Reader::fail_invalid_type(std::string_view expected) {
  const auto kind = peek();
  if (!kind) return;
  std::string found;
  switch (*kind) {
    case Kind::null:
      if (!read_literal("null")) return;
      found = "null";
      break;
    case Kind::boolean: {
      const bool value = current() == 't';
      if (!read_literal(value ? "true" : "false")) return;
      found = value ? "boolean `true`" : "boolean `false`";
      break;
    }
    case Kind::number: {
      const auto n = read_number();
      if (!n) return;
      found = describe_number(*n);
      break;
    }
    case Kind::string: {
      std::string s;
      if (!read_string_into(s)) return;
      found = "string " + quote_string(s);
      break;
    }
    case Kind::array: found = "sequence"; break;
    case Kind::object: found = "map"; break;
  }
  fail("invalid type: " + found + ", expected " + std::string(expected));
}

bool Reader::read_bool() {
  const auto kind = peek();
  if (kind != Kind::boolean) {
    if (kind) fail_invalid_type("a boolean");
    return false;
  }
  const bool value = current() == 't';
  return read_literal(value ? "true" : "false") && value;
}

std::string Reader::read_string() {
  std::string out;
  const auto kind = peek();
  if (kind != Kind::string) {
    if (kind) fail_invalid_type("a string");
    return out;
  }
  // Drops the partial text, so a failed read gives an empty string.
  if (!read_string_into(out)) out.clear();
  return out;
}

float Reader::read_f32() {
  const auto kind = peek();
  if (kind != Kind::number) {
    if (kind) fail_invalid_type("f32");
    return 0.0f;
  }
  const auto n = read_number();
  if (!n) return 0.0f;
  float value = 0.0f;
  // Parsed straight to float, as going through double would round twice.
  const auto res = std::from_chars(n->text.data(), n->text.data() + n->text.size(), value);
  if (res.ec == std::errc::result_out_of_range) {
    // Past the float range the nearest value is an infinity, below it a zero; past the double
    // range the number is refused, as JSON has no infinity.
    if (overflows(n->text)) {
      double wide = 0.0;
      const auto res64 = std::from_chars(n->text.data(), n->text.data() + n->text.size(), wide);
      if (res64.ec == std::errc::result_out_of_range) {
        fail("number out of range");
        return 0.0f;
      }
    }
    // from_chars gives no value when out of range, so it is built here: 1e39 becomes infinity,
    // 1e-50 zero and -1e-50 negative zero. 1e400 has already been refused above.
    const float magnitude = overflows(n->text) ? std::numeric_limits<float>::infinity() : 0.0f;
    return n->negative ? -magnitude : magnitude;
  }
  return value;
}

std::optional<Number> Reader::read_integer(std::string_view name) {
  const auto kind = peek();
  if (kind != Kind::number) {
    if (kind) fail_invalid_type(name);
    return std::nullopt;
  }
  auto n = read_number();
  // Goes by the way the number is written, so 1.0 is refused as well.
  if (n && !n->integer) {
    fail("invalid type: " + describe_number(*n) + ", expected " + std::string(name));
    return std::nullopt;
  }
  return n;
}

std::optional<std::uint64_t> Reader::read_unsigned(std::uint64_t max, std::string_view name) {
  const auto n = read_integer(name);
  if (!n) return std::nullopt;
  // -0 is accepted as 0; any other negative number is refused.
  if (n->overflow || n->magnitude > max || (n->negative && n->magnitude != 0)) {
    fail("invalid value: " + describe_number(*n) + ", expected " + std::string(name));
    return std::nullopt;
  }
  return n->magnitude;
}

std::optional<std::int64_t> Reader::read_signed(std::int64_t min, std::int64_t max, std::string_view name) {
  const auto n = read_integer(name);
  if (!n) return std::nullopt;
  // Bounds compared as magnitudes in unsigned arithmetic, so no negation can overflow.
  const std::uint64_t limit =
      n->negative ? 0 - static_cast<std::uint64_t>(min) : static_cast<std::uint64_t>(max);
  // For i32, min gives the limit 2147483648 and max gives 2147483647, so -2147483648 passes and
  // 2147483648 does not. This relies on min not being positive.
  if (n->overflow || n->magnitude > limit) {
    fail("invalid value: " + describe_number(*n) + ", expected " + std::string(name));
    return std::nullopt;
  }
  // The negation is done in unsigned arithmetic, where it wraps, and the cast brings it back: 5
  // becomes 2^64 - 5 and then -5. This also covers the lowest 64-bit value, whose magnitude has no
  // signed counterpart.
  return n->negative ? static_cast<std::int64_t>(0 - n->magnitude) : static_cast<std::int64_t>(n->magnitude);
}

std::int32_t Reader::read_i32() {
  const auto v =
      read_signed(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), "i32");
  return v ? static_cast<std::int32_t>(*v) : 0;
}

std::uint32_t Reader::read_u32() {
  const auto v = read_unsigned(std::numeric_limits<std::uint32_t>::max(), "u32");
  return v ? static_cast<std::uint32_t>(*v) : 0;
}

std::uint64_t Reader::read_u64() {
  return read_unsigned(std::numeric_limits<std::uint64_t>::max(), "u64").value_or(0);
}

std::uint8_t Reader::read_u8() {
  const auto v = read_unsigned(std::numeric_limits<std::uint8_t>::max(), "u8");
  return v ? static_cast<std::uint8_t>(*v) : 0;
}

std::size_t Reader::read_size() {
  const auto v = read_unsigned(std::numeric_limits<std::size_t>::max(), "usize");
  return v ? static_cast<std::size_t>(*v) : 0;
}

// Bounds the nesting, and with it the recursion of skip_value(), so deep input ends in an error
// and not in an exhausted stack.
bool Reader::enter() {
  if (depth_ >= max_depth) {
    fail_peek("recursion limit exceeded");
    return false;
  }
  ++depth_;
  return true;
}

// The window may not reach the bracket yet when peek() was not asked first.
bool Reader::open_bracket() {
  if (!prepare_value()) return false;
  if (at_end()) {
    fail_peek("EOF while parsing a value");
    return false;
  }
  if (!enter()) return false;
  ++pos_;
  // One flag per open container, telling whether its first entry is still to come. The bracket is
  // not compared here, so the caller has to know the kind already.
  first_.push_back(true);
  return true;
}

void Reader::begin_array() { open_bracket(); }

// Moves to the next entry, or consumes the closing bracket and returns false; an error gives false
// too, so the caller has to tell them apart. In [1,2] the first call only clears the flag, the
// second passes the comma and the third meets the bracket and pops the flag.
bool Reader::next_entry(char close, const char* eof_message, const char* comma_message) {
  if (error_) return false;
  skip_whitespace();
  if (at_end()) {
    fail_peek(eof_message);
    return false;
  }
  if (current() == close) {
    ++pos_;
    first_.pop_back();
    leave();
    return false;
  }
  if (first_.back()) {
    first_.back() = false;
    return true;
  }
  if (current() != ',') {
    fail_peek(comma_message);
    return false;
  }
  ++pos_;
  skip_whitespace();
  if (at_end()) {
    fail_peek("EOF while parsing a value");
    return false;
  }
  // The comma has already promised another entry, so a bracket here is an error and does not close
  // the container.
  if (current() == close) {
    fail_peek("trailing comma");
    return false;
  }
  return true;
}

bool Reader::next_element() { return next_entry(']', "EOF while parsing a list", "expected `,` or `]`"); }

// Closes an array of fixed length after the caller has read its last expected element. With two
// elements expected, [1,2] passes, [1,2,] reports a trailing comma and [1,2,3] trailing
// characters.
void Reader::end_array_exactly() {
  if (error_) return;
  skip_whitespace();
  if (at_end()) {
    fail_peek("EOF while parsing a list");
    return;
  }
  if (current() == ']') {
    ++pos_;
    first_.pop_back();
    leave();
    return;
  }
  if (current() == ',') {
    ++pos_;
    skip_whitespace();
    fail_peek(!at_end() && current() == ']' ? "trailing comma" : "trailing characters");
    return;
  }
  fail_peek("trailing characters");
}

void Reader::begin_object() { open_bracket(); }

// Gives the decoded key and leaves its colon pending, so exactly one value has to be read before
// the next call. Returns false at the closing brace as well as on an error.
bool Reader::next_key(std::string& key) {
  if (error_) return false;
  if (pending_colon_) {
    // The caller skipped a value without reading it: a programming error, not bad input.
    fail("a key's value was not read");
    return false;
  }
  if (!next_entry('}', "EOF while parsing an object", "expected `,` or `}`")) return false;
  if (current() != '"') {
    fail_peek("key must be a string");
    return false;
  }
  const Pin pin(*this);
  const std::size_t start = offset();
  if (!read_string_into(key)) return false;
  // The raw key, with its quotes and escapes, as a view of the window that a later refill can
  // move. The pin kept the key in one piece until here.
  last_key_text_ = text_.substr(start - base_, offset() - start);
  last_key_end_ = offset();
  pending_colon_ = true;
  return true;
}

// Runs the value through the same readers as any other, so a skipped value still has to be
// well-formed. Nested containers recurse, to a depth that enter() limits.
void Reader::skip_value() {
  const auto kind = peek();
  if (!kind) return;
  switch (*kind) {
    case Kind::null: read_literal("null"); break;
    case Kind::boolean: read_literal(current() == 't' ? "true" : "false"); break;
    case Kind::number: read_number(); break;
    case Kind::string: {
      std::string ignored;
      read_string_into(ignored);
      break;
    }
    case Kind::array:
      begin_array();
      while (next_element()) skip_value();
      break;
    case Kind::object: {
      begin_object();
      std::string key;
      while (next_key(key)) skip_value();
      break;
    }
  }
}

// Returns the value exactly as written, inner whitespace included. Preparing first puts the start
// behind the colon and any leading whitespace. The pin holds the whole value, so with a source the
// buffer grows to fit it. A malformed value gives an empty string.
std::string Reader::capture_value() {
  if (!prepare_value()) return {};
  const Pin pin(*this);
  const std::size_t start = offset();
  skip_value();
  if (error_) return {};
  return std::string(text_.substr(start - base_, offset() - start));
}

// Meant for the end, after the outermost value: whitespace may follow it, anything else is an
// error.
void Reader::finish() {
  if (error_) return;
  skip_whitespace();
  if (!at_end()) fail_peek("trailing characters");
}

}  // namespace kr_sim::json
