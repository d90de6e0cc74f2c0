/*
 * Builds indented JSON text by appending to one string. A stack of flags, one per open container,
 * records whether that container is still empty: its depth sets the indent and its top decides the
 * comma. Keys and values pass through before_value, which places comma, newline and indent, so
 * calls must nest: a key before its value inside an object, an end call for each begin call. Text
 * that is already JSON can be copied in through a Reader.
 */
#include "kr_sim/json/writer.hpp"

#include <cmath>

#include "kr_sim/json/reader.hpp"

namespace kr_sim::json {
std::string quote_string(std::string_view v) {
  constexpr char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : v) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += hex[(c >> 4) & 0xF];
          out += hex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

void Writer::newline_indent() {
  out_ += '\n';
  out_.append(2 * empty_.size(), ' ');
}

void Writer::before_value() {
  // The value belongs on its key's line, so the flag is used up here and no comma or newline is
  // added.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (empty_.empty()) return;
  if (!empty_.back()) out_ += ',';
  empty_.back() = false;
  newline_indent();
}

void Writer::begin_object() {
  before_value();
  out_ += '{';
  empty_.push_back(true);
}

void Writer::end_object() {
  const bool was_empty = empty_.back();
  // Popped before indenting so that the brace lines up with the line that opened the object. An
  // empty object skips the newline and stays {}.
  empty_.pop_back();
  if (!was_empty) newline_indent();
  out_ += '}';
}

void Writer::begin_array() {
  before_value();
  out_ += '[';
  empty_.push_back(true);
}

void Writer::end_array() {
  const bool was_empty = empty_.back();
  empty_.pop_back();
  if (!was_empty) newline_indent();
  out_ += ']';
}

void Writer::key(std::string_view name) {
  before_value();
  out_ += quote_string(name);
  out_ += ": ";
  after_key_ = true;
}

void Writer::write_null() {
  before_value();
  out_ += "null";
}

void Writer::write_bool(bool v) {
  before_value();
  out_ += v ? "true" : "false";
}

void Writer::write_string(std::string_view v) {
  before_value();
  out_ += quote_string(v);
}

void Writer::write_i64(std::int64_t v) {
  before_value();
  out_ += std::to_string(v);
}

void Writer::write_u64(std::uint64_t v) {
  before_value();
  out_ += std::to_string(v);
}

void Writer::write_f32(float v) {
  before_value();
  // JSON has no NaN or infinity.
  out_ += std::isfinite(v) ? format_f32(v) : "null";
}

// On failure the output may hold half a container; write_json is what restores it.
bool Writer::copy_from(Reader& r) {
  const auto kind = r.peek();
  if (!kind) return false;
  switch (*kind) {
    case Kind::null:
      r.take_null();
      write_null();
      break;
    case Kind::boolean: write_bool(r.read_bool()); break;
    case Kind::string: write_string(r.read_string()); break;
    case Kind::number: {
      const auto n = r.read_number();
      if (!n) return false;
      // A number keeps its text: whoever reads the file decides its type.
      before_value();
      out_ += n->text;
      break;
    }
    case Kind::array:
      r.begin_array();
      begin_array();
      while (r.next_element()) {
        if (!copy_from(r)) return false;
      }
      end_array();
      break;
    case Kind::object: {
      r.begin_object();
      begin_object();
      std::string name;
      while (r.next_key(name)) {
        key(name);
        if (!copy_from(r)) return false;
      }
      end_object();
      break;
    }
  }
  return !r.failed();
}

bool Writer::write_json(std::string_view text) {
  // Bad text rolls the writer back to where it stood.
  const std::size_t size = out_.size();
  const std::vector<bool> empty = empty_;
  // Copying clears this flag, so without the saved value a key written before the call would lose
  // its claim to a value.
  const bool after_key = after_key_;
  Reader r(text);
  const bool copied = copy_from(r);
  r.finish();
  if (copied && !r.failed()) return true;
  out_.resize(size);
  empty_ = empty;
  after_key_ = after_key;
  return false;
}

}  // namespace kr_sim::json
