#pragma once
// The reading rules shared by every record of config.json: object and array forms, defaults,
// lists, optionals, cells, maps, named values and internally tagged variants. Internal to the
// configuration reader.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kr_sim/config/config.hpp"
#include "kr_sim/config/heap_optional.hpp"
#include "kr_sim/json/reader.hpp"

namespace kr_sim::config {

using json::Reader;

// One field of a record: its key, whether it is required, and how its value is read into the
// record (passed type-erased, so the table machinery stays non-template).
struct FieldInfo {
  std::string_view key;
  bool required = false;
  void (*read)(Reader&, void*) = nullptr;
};

// What an array form with more elements than fields gives.
enum class LongArray : std::uint8_t {
  trailing_characters,  // records
  in_sequence,          // payloads of tagged variants: "invalid length N, expected M elements in sequence"
};

struct RecordInfo {
  std::string_view type_text;  // "struct TowerConfig"
  std::span<const FieldInfo> fields;
  LongArray long_array = LongArray::trailing_characters;
};

// A record in object or array form; anything else is an invalid type naming the type text.
void read_record(Reader& r, const RecordInfo& info, void* record);
// A record in object form only (the reader stands just after the opening brace).
void read_record_members(Reader& r, const RecordInfo& info, void* record);

// One variant of a tagged type: its tag, its payload record and how to make it the held value.
struct VariantInfo {
  std::string_view tag;
  RecordInfo payload;  // no fields: a unit variant
  void* (*emplace)(void* holder) = nullptr;
};

struct TaggedInfo {
  std::string_view tagged_text;  // "internally tagged enum AttackKind"
  std::span<const VariantInfo> variants;
};

// An internally tagged value in object or array form; payload errors are placed at its end.
void read_tagged(Reader& r, const TaggedInfo& info, void* holder);

// A member of an object set aside unread, in document order.
struct HeldMember {
  std::string key;
  std::string key_text;    // as written, quotes included
  std::string value_text;  // as written
};

// A tagged value flattened into an enclosing object: its tag and payload are the held members.
// The tag may also be the variant's index. Errors are placed where the object ended.
void read_flattened_tagged(Reader& r, std::span<const HeldMember> members, const TaggedInfo& info,
                           void* holder);

// A named value: a string holding one of the names, or {"name": null}. The index of the name.
std::optional<std::size_t> read_named(Reader& r, std::span<const std::string_view> names);

// "unknown variant `x`, expected ..." listing the names in order.
std::string unknown_variant(std::string_view found, std::span<const std::string_view> names);

// Values by type.
void read_value(Reader& r, float& out);
void read_value(Reader& r, std::int32_t& out);
void read_value(Reader& r, std::uint32_t& out);
void read_value(Reader& r, std::size_t& out);
void read_value(Reader& r, bool& out);
void read_value(Reader& r, std::string& out);
void read_value(Reader& r, Cell& out);
void read_value(Reader& r, FloatMap& out);
void read_value(Reader& r, DamageType& out);
void read_value(Reader& r, StatusKind& out);
void read_value(Reader& r, Special& out);
void read_value(Reader& r, AttackKind& out);
void read_value(Reader& r, AbilityEffect& out);
void read_value(Reader& r, DeathEffect& out);
void read_value(Reader& r, BranchConfig& out);
void read_value(Reader& r, TowerConfig& out);
void read_value(Reader& r, AbilityConfig& out);
void read_value(Reader& r, SynergyConfig& out);
void read_value(Reader& r, CodexBonus& out);
void read_value(Reader& r, CodexRank& out);
void read_value(Reader& r, CodexBranch& out);
void read_value(Reader& r, ChallengeTuning& out);
void read_value(Reader& r, HealAura& out);
void read_value(Reader& r, DeathSpawn& out);
void read_value(Reader& r, Enrage& out);
void read_value(Reader& r, Brood& out);
void read_value(Reader& r, Ethereal& out);
void read_value(Reader& r, Burrow& out);
void read_value(Reader& r, ShieldAura& out);
void read_value(Reader& r, HasteAura& out);
void read_value(Reader& r, TowerDisable& out);
void read_value(Reader& r, BossPhase& out);
void read_value(Reader& r, BossConfig& out);
void read_value(Reader& r, EnemyConfig& out);
void read_value(Reader& r, WaveEnemyGroup& out);
void read_value(Reader& r, WaveConfig& out);
void read_value(Reader& r, MapConfig& out);
void read_value(Reader& r, LevelModifier& out);
void read_value(Reader& r, LevelConfig& out);
void read_value(Reader& r, PlayerConfig& out);
void read_value(Reader& r, DifficultyConfig& out);
void read_value(Reader& r, DifficultiesConfig& out);
void read_value(Reader& r, RankConfig& out);
void read_value(Reader& r, GameConfig& out);

// A list: "a sequence" expected; replaces whatever the value held (defaults included).
template <typename T>
void read_value(Reader& r, std::vector<T>& out) {
  out.clear();
  const auto kind = r.peek();
  if (kind != json::Kind::array) {
    if (kind) r.fail_invalid_type("a sequence");
    return;
  }
  r.begin_array();
  while (r.next_element()) {
    T element{};
    read_value(r, element);
    if (r.failed()) return;
    // Grown by a quarter: while a long list grows it holds 2.25 times its records, not three.
    if (out.size() == out.capacity()) out.reserve(out.size() + out.size() / 4 + 1);
    out.push_back(std::move(element));
  }
}

template <typename O>
concept OptionalField = std::same_as<O, std::optional<typename O::value_type>> ||
                        std::same_as<O, HeapOptional<typename O::value_type>>;

// An optional: null gives none, anything else is read as T.
template <OptionalField O>
void read_value(Reader& r, O& out) {
  using T = typename O::value_type;
  out.reset();
  if (r.take_null() || r.failed()) return;
  T value{};
  read_value(r, value);
  if (!r.failed()) out = std::move(value);
}

namespace detail {
template <typename M>
struct MemberOf;
template <typename C, typename T>
struct MemberOf<T C::*> {
  using Record = C;
};
}  // namespace detail

template <auto Member>
void read_member(Reader& r, void* record) {
  using Record = typename detail::MemberOf<decltype(Member)>::Record;
  read_value(r, static_cast<Record*>(record)->*Member);
}

template <auto Member>
constexpr FieldInfo required_field(std::string_view key) {
  return FieldInfo{key, true, &read_member<Member>};
}

template <auto Member>
constexpr FieldInfo optional_field(std::string_view key) {
  return FieldInfo{key, false, &read_member<Member>};
}

// Makes the alternative Alt the value of a tagged holder and returns it for its payload.
template <typename Holder, typename Alt>
void* emplace_variant(void* holder) {
  return &static_cast<Holder*>(holder)->value.template emplace<Alt>();
}

}  // namespace kr_sim::config
