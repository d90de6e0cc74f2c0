/*
 * Describes the JSON form of Special in constant tables and compares specials by value. Each
 * variant row joins a tag, the table of its payload fields and a function that makes that
 * alternative the held value. read_tagged() finds the row by its tag, calls that function and
 * fills the new payload through the field table. The field tables also set the order of the array
 * form, so reordering one changes how existing arrays are read.
 */
#include "kr_sim/config/special.hpp"

#include "reading.hpp"

namespace kr_sim::config {
namespace {

using S = Special;

// Both {"type":"burn","dps_fraction":0.5,"duration":2} and ["burn",0.5,2] give the same value. The
// fields are required, so leaving one out is an error.
constexpr FieldInfo burn_fields[] = {required_field<&S::Burn::dps_fraction>("dps_fraction"),
                                     required_field<&S::Burn::duration>("duration")};
constexpr FieldInfo stun_fields[] = {required_field<&S::Stun::duration>("duration")};
constexpr FieldInfo vulnerable_fields[] = {required_field<&S::Vulnerable::multiplier>("multiplier"),
                                           required_field<&S::Vulnerable::duration>("duration")};
constexpr FieldInfo chain_fields[] = {required_field<&S::Chain::jumps>("jumps"),
                                      required_field<&S::Chain::falloff>("falloff"),
                                      required_field<&S::Chain::range>("range")};
constexpr FieldInfo bonus_vs_air_fields[] = {required_field<&S::BonusVsAir::multiplier>("multiplier")};
constexpr FieldInfo pool_fields[] = {required_field<&S::Pool::dps_fraction>("dps_fraction"),
                                     required_field<&S::Pool::radius>("radius"),
                                     required_field<&S::Pool::duration>("duration")};
constexpr FieldInfo armor_shred_fields[] = {required_field<&S::ArmorShred::amount>("amount"),
                                            required_field<&S::ArmorShred::duration>("duration")};
constexpr FieldInfo split_fields[] = {required_field<&S::Split::targets>("targets")};
constexpr FieldInfo death_blast_fields[] = {
    required_field<&S::DeathBlast::radius>("radius"),
    required_field<&S::DeathBlast::damage_fraction>("damage_fraction")};
constexpr FieldInfo vs_slowed_fields[] = {required_field<&S::VsSlowed::multiplier>("multiplier")};

// Makes an overlong payload array report its length: ["stun",1,2] gives "invalid length 2,
// expected 1 element in sequence".
constexpr LongArray seq = LongArray::in_sequence;
// An unknown tag's error lists the tags in this order. Rows with {} have no fields: ["reveal"] is
// accepted, a further element is an error, and extra members in the object form are skipped.
constexpr VariantInfo variants[] = {
    {"armor_pierce", {"struct variant Special::ArmorPierce", {}, seq}, &emplace_variant<S, S::ArmorPierce>},
    {"burn", {"struct variant Special::Burn", burn_fields, seq}, &emplace_variant<S, S::Burn>},
    {"stun", {"struct variant Special::Stun", stun_fields, seq}, &emplace_variant<S, S::Stun>},
    {"vulnerable",
     {"struct variant Special::Vulnerable", vulnerable_fields, seq},
     &emplace_variant<S, S::Vulnerable>},
    {"chain", {"struct variant Special::Chain", chain_fields, seq}, &emplace_variant<S, S::Chain>},
    {"bonus_vs_air",
     {"struct variant Special::BonusVsAir", bonus_vs_air_fields, seq},
     &emplace_variant<S, S::BonusVsAir>},
    {"pool", {"struct variant Special::Pool", pool_fields, seq}, &emplace_variant<S, S::Pool>},
    {"armor_shred",
     {"struct variant Special::ArmorShred", armor_shred_fields, seq},
     &emplace_variant<S, S::ArmorShred>},
    {"contagion", {"struct variant Special::Contagion", {}, seq}, &emplace_variant<S, S::Contagion>},
    {"split", {"struct variant Special::Split", split_fields, seq}, &emplace_variant<S, S::Split>},
    {"death_blast",
     {"struct variant Special::DeathBlast", death_blast_fields, seq},
     &emplace_variant<S, S::DeathBlast>},
    {"reveal", {"struct variant Special::Reveal", {}, seq}, &emplace_variant<S, S::Reveal>},
    {"vs_slowed",
     {"struct variant Special::VsSlowed", vs_slowed_fields, seq},
     &emplace_variant<S, S::VsSlowed>},
};

}  // namespace

void read_value(Reader& r, Special& out) {
  read_tagged(r, TaggedInfo{"internally tagged enum Special", variants}, &out);
}

// Different alternatives are unequal whatever their numbers. A payload holding a NaN does not even
// equal itself, so has_special() cannot find it.
bool special_equals(const Special& a, const Special& b) {
  // Defaulted == on the payloads compares floats numerically, which is the rule wanted here.
  return a.value == b.value;
}

// The whole payload must match, not just the kind: a burn with another duration is not found. An
// empty list gives false.
bool has_special(std::span<const Special> list, const Special& s) {
  for (const Special& entry : list) {
    if (special_equals(entry, s)) return true;
  }
  return false;
}

}  // namespace kr_sim::config
