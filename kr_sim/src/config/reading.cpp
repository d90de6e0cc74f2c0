/*
 * Reads JSON values into records by walking tables of fields and variants, so the record logic is
 * written once for many types. A record is filled by key or by position through the read function
 * in its field table. A tagged value may name its type after its payload members, so the payload
 * is gathered as text and read by a second Reader once the variant is known. Errors are kept in
 * the Reader, and callers must test failed() before trusting what was read.
 */
#include "reading.hpp"

namespace kr_sim::config {
namespace {

std::string elements_text(std::size_t n) { return std::to_string(n) + (n == 1 ? " element" : " elements"); }

std::string length_text(const RecordInfo& info) {
  return std::string(info.type_text) + " with " + elements_text(info.fields.size());
}

void read_record_elements(Reader& r, const RecordInfo& info, void* record) {
  // Once the array has ended no further element is asked for. The loop goes on just to look for a
  // required field that was not reached: one element for three required fields fails with "invalid
  // length 1".
  bool ended = false;
  for (std::size_t i = 0; i < info.fields.size(); ++i) {
    const FieldInfo& field = info.fields[i];
    if (!ended) {
      if (r.next_element()) {
        field.read(r, record);
        if (r.failed()) return;
        continue;
      }
      if (r.failed()) return;
      ended = true;
    }
    // Optional fields past the end keep the defaults the record was made with.
    if (field.required) {
      r.fail("invalid length " + std::to_string(i) + ", expected " + length_text(info));
      return;
    }
  }
  // The end of the array has already been met here, so the checks for surplus elements must not
  // run.
  if (ended) return;
  if (info.long_array == LongArray::trailing_characters) {
    r.end_array_exactly();
    return;
  }
  // Surplus elements are skipped but counted, because the message gives the full length: four
  // elements for two fields give "invalid length 4, expected 2 elements in sequence".
  std::size_t extra = 0;
  while (r.next_element()) {
    r.skip_value();
    ++extra;
  }
  if (!r.failed() && extra > 0) {
    r.fail("invalid length " + std::to_string(info.fields.size() + extra) + ", expected " +
           elements_text(info.fields.size()) + " in sequence");
  }
}

const VariantInfo* find_variant(const TaggedInfo& info, std::string_view tag) {
  for (const VariantInfo& v : info.variants) {
    if (v.tag == tag) return &v;
  }
  return nullptr;
}

std::vector<std::string_view> tags_of(const TaggedInfo& info) {
  std::vector<std::string_view> tags;
  for (const VariantInfo& v : info.variants) tags.push_back(v.tag);
  return tags;
}

// The tag of a tagged value: a string naming one of the variants.
const VariantInfo* read_tag(Reader& r, const TaggedInfo& info) {
  const auto kind = r.peek();
  if (kind != json::Kind::string) {
    if (kind) r.fail_invalid_type("variant identifier");
    return nullptr;
  }
  const std::string tag = r.read_string();
  if (r.failed()) return nullptr;
  const VariantInfo* variant = find_variant(info, tag);
  if (!variant) r.fail(unknown_variant(tag, tags_of(info)));
  return variant;
}

// A flattened tag may also be the variant's index.
const VariantInfo* read_tag_or_index(Reader& r, const TaggedInfo& info) {
  if (r.peek() != json::Kind::number) return read_tag(r, info);
  const auto n = r.read_number();
  if (!n) return nullptr;
  // A negative zero passes this test and selects variant 0, while fractions and other negative
  // numbers are refused as a wrong type.
  if (!n->integer || (n->negative && n->magnitude != 0)) {
    r.fail("invalid type: " + json::describe_number(*n) + ", expected variant identifier");
    return nullptr;
  }
  // This bound makes the cast and the indexing below valid. With 13 variants, 12 is the highest
  // index accepted.
  if (n->overflow || n->magnitude >= info.variants.size()) {
    r.fail("invalid value: " + json::describe_number(*n) + ", expected variant index 0 <= i < " +
           std::to_string(info.variants.size()));
    return nullptr;
  }
  return &info.variants[static_cast<std::size_t>(n->magnitude)];
}

// Reads the held-back payload text as the variant's record, errors placed where `outer` stands.
void read_payload(Reader& outer, const VariantInfo& variant, const std::string& payload, void* holder) {
  // The alternative is made before its payload is read, so a failed payload still leaves the
  // holder changed. Just the message is passed to the outer reader, since a position within the
  // payload text would mean nothing in the document.
  void* alternative = variant.emplace(holder);
  Reader sub(payload);
  read_record(sub, variant.payload, alternative);
  if (sub.failed()) outer.fail(sub.error().message);
}

void append_member(std::string& object, std::string_view key_text, std::string_view value_text) {
  // The object starts as "{", so a size above 1 means a member is already there and a comma is
  // due.
  if (object.size() > 1) object += ',';
  object += key_text;
  object += ':';
  object += value_text;
}

}  // namespace

std::string unknown_variant(std::string_view found, std::span<const std::string_view> names) {
  std::string out = "unknown variant `" + std::string(found) + "`, expected ";
  // One name is listed alone, two are joined by "or", and three or more follow "one of" with
  // commas between them.
  if (names.size() >= 3) out += "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += names.size() == 2 ? " or " : ", ";
    out += '`';
    out += names[i];
    out += '`';
  }
  return out;
}

void read_record_members(Reader& r, const RecordInfo& info, void* record) {
  std::uint64_t seen = 0;  // no record has more than 64 fields
  std::string key;
  while (r.next_key(key)) {
    std::size_t index = info.fields.size();
    for (std::size_t i = 0; i < info.fields.size(); ++i) {
      if (info.fields[i].key == key) {
        index = i;
        break;
      }
    }
    // An unknown key is skipped without an error, and since it sets no bit it may also be
    // repeated.
    if (index == info.fields.size()) {
      r.skip_value();
      continue;
    }
    const std::uint64_t bit = std::uint64_t{1} << index;
    // Tested before the value is read, so a duplicate cannot overwrite the first value. The error
    // is placed at the key.
    if (seen & bit) {
      r.fail_at_key("duplicate field `" + key + "`");
      return;
    }
    seen |= bit;
    info.fields[index].read(r, record);
  }
  // A failure inside a field must end the read here, before the missing-field check could report
  // on a record that was read in part.
  if (r.failed()) return;
  for (std::size_t i = 0; i < info.fields.size(); ++i) {
    if (info.fields[i].required && !(seen & (std::uint64_t{1} << i))) {
      r.fail("missing field `" + std::string(info.fields[i].key) + "`");
      return;
    }
  }
}

void read_record(Reader& r, const RecordInfo& info, void* record) {
  const auto kind = r.peek();
  if (kind == json::Kind::object) {
    r.begin_object();
    read_record_members(r, info, record);
  } else if (kind == json::Kind::array) {
    r.begin_array();
    read_record_elements(r, info, record);
  } else if (kind) {
    r.fail_invalid_type(info.type_text);
  }
}

void read_tagged(Reader& r, const TaggedInfo& info, void* holder) {
  const auto kind = r.peek();
  if (kind == json::Kind::object) {
    r.begin_object();
    const VariantInfo* variant = nullptr;
    // Rebuilt without the tag: {"a":1,"type":"burn","b":2} leaves {"a":1,"b":2}. Repeated payload
    // keys are kept in the text, so read_record_members() can still report them.
    std::string payload = "{";
    std::string key;
    while (r.next_key(key)) {
      if (key == "type") {
        if (variant) {
          r.fail_at_key("duplicate field `type`");
          return;
        }
        variant = read_tag(r, info);
        continue;
      }
      const std::string key_text(r.last_key_text());  // reading the value moves the window on
      append_member(payload, key_text, r.capture_value());
    }
    if (r.failed()) return;
    if (!variant) {
      r.fail("missing field `type`");
      return;
    }
    payload += '}';
    read_payload(r, *variant, payload, holder);
  } else if (kind == json::Kind::array) {
    r.begin_array();
    if (!r.next_element()) {
      if (!r.failed()) r.fail("missing field `type`");
      return;
    }
    const VariantInfo* variant = read_tag(r, info);
    // The tag is the first element and the rest become the payload array, so ["burn",1,2] leaves
    // [1,2].
    std::string payload = "[";
    while (r.next_element()) {
      if (payload.size() > 1) payload += ',';
      payload += r.capture_value();
    }
    // The dereference below needs this test, since read_tag() returns null when the tag could not
    // be read.
    if (r.failed()) return;
    payload += ']';
    read_payload(r, *variant, payload, holder);
  } else if (kind) {
    r.fail_invalid_type(info.tagged_text);
  }
}

void read_flattened_tagged(Reader& r, std::span<const HeldMember> members, const TaggedInfo& info,
                           void* holder) {
  // An error from the enclosing object is kept, and the held members are not looked at.
  if (r.failed()) return;
  const VariantInfo* variant = nullptr;
  std::string payload = "{";
  for (const HeldMember& m : members) {
    if (m.key != "type") {
      append_member(payload, m.key_text, m.value_text);
      continue;
    }
    if (variant) {
      r.fail("duplicate field `type`");
      return;
    }
    // The held value is parsed on its own text. Its error message is then raised on the outer
    // reader, which supplies the position.
    Reader sub(m.value_text);
    variant = read_tag_or_index(sub, info);
    if (sub.failed()) {
      r.fail(sub.error().message);
      return;
    }
  }
  if (!variant) {
    r.fail("missing field `type`");
    return;
  }
  payload += '}';
  read_payload(r, *variant, payload, holder);
}

std::optional<std::size_t> read_named(Reader& r, std::span<const std::string_view> names) {
  const auto find = [&](std::string_view name) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return i;
    }
    r.fail(unknown_variant(name, names));
    return std::nullopt;
  };
  const auto kind = r.peek();
  if (kind == json::Kind::string) {
    const std::string name = r.read_string();
    if (r.failed()) return std::nullopt;
    return find(name);
  }
  if (kind != json::Kind::object) {
    if (kind) r.fail("expected value");
    return std::nullopt;
  }
  // {"name": null}: exactly one key, whose value is null.
  r.begin_object();
  std::string name;
  if (!r.next_key(name)) {
    if (!r.failed()) r.fail("expected value");
    return std::nullopt;
  }
  // The name is looked up before its value is read, so an unknown name is reported ahead of a
  // value that is not null.
  const auto index = find(name);
  if (!index) return std::nullopt;
  if (!r.take_null()) {
    if (!r.failed()) r.fail_invalid_type("unit");
    return std::nullopt;
  }
  // The name is overwritten here, which does no harm because the index is already settled. A
  // second key is refused whatever it is.
  if (r.next_key(name)) {
    r.fail("expected value");
    return std::nullopt;
  }
  if (r.failed()) return std::nullopt;
  return index;
}

void read_value(Reader& r, float& out) { out = r.read_f32(); }
void read_value(Reader& r, std::int32_t& out) { out = r.read_i32(); }
void read_value(Reader& r, std::uint32_t& out) { out = r.read_u32(); }
void read_value(Reader& r, std::size_t& out) { out = r.read_size(); }
void read_value(Reader& r, bool& out) { out = r.read_bool(); }
void read_value(Reader& r, std::string& out) { out = r.read_string(); }

void read_value(Reader& r, Cell& out) {
  constexpr std::string_view expected = "a tuple of size 2";
  const auto kind = r.peek();
  if (kind != json::Kind::array) {
    if (kind) r.fail_invalid_type(expected);
    return;
  }
  r.begin_array();
  // The column comes first: [3, 7] gives col 3 and row 7.
  std::size_t* parts[] = {&out.col, &out.row};
  for (std::size_t i = 0; i < 2; ++i) {
    if (!r.next_element()) {
      if (!r.failed()) r.fail("invalid length " + std::to_string(i) + ", expected " + std::string(expected));
      return;
    }
    *parts[i] = r.read_size();
    if (r.failed()) return;
  }
  r.end_array_exactly();
}

void read_value(Reader& r, FloatMap& out) {
  out.clear();
  const auto kind = r.peek();
  if (kind != json::Kind::object) {
    if (kind) r.fail_invalid_type("a map");
    return;
  }
  r.begin_object();
  std::string key;
  while (r.next_key(key)) {
    const float value = r.read_f32();
    if (r.failed()) return;
    out.insert_or_assign(key, value);  // a repeated key keeps its later value
  }
}

}  // namespace kr_sim::config
