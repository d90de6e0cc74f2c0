/*
 * Reads abilities and their effects from JSON. The constexpr tables tie each key to a member
 * pointer, and the two read_value overloads at the end hand these tables to the shared record and
 * tagged readers. An ability is a plain record whose "effect" is a tagged object: the tag picks
 * one row of the variant table, and that row gives the fields to read and the alternative to fill.
 * The effect read here is the type that Sim::apply_ability_effect takes.
 */
#include "kr_sim/config/ability.hpp"

#include "reading.hpp"

namespace kr_sim::config {
namespace {

using E = AbilityEffect;
// The effects have no optional fields, so a meteor without "delay" is refused instead of getting a
// default delay.
constexpr FieldInfo meteor_fields[] = {required_field<&E::Meteor::damage>("damage"),
                                       required_field<&E::Meteor::radius>("radius"),
                                       required_field<&E::Meteor::delay>("delay")};
constexpr FieldInfo blizzard_fields[] = {required_field<&E::Blizzard::slow>("slow"),
                                         required_field<&E::Blizzard::duration>("duration")};
constexpr FieldInfo barricade_fields[] = {required_field<&E::Barricade::health>("health"),
                                          required_field<&E::Barricade::duration>("duration")};
constexpr FieldInfo time_rift_fields[] = {required_field<&E::TimeRift::radius>("radius"),
                                          required_field<&E::TimeRift::duration>("duration")};
constexpr FieldInfo holy_strike_fields[] = {required_field<&E::HolyStrike::targets>("targets"),
                                            required_field<&E::HolyStrike::damage>("damage")};
constexpr FieldInfo gold_rush_fields[] = {required_field<&E::GoldRush::mult>("mult"),
                                          required_field<&E::GoldRush::duration>("duration")};
constexpr FieldInfo war_horn_fields[] = {required_field<&E::WarHorn::fire_rate_mult>("fire_rate_mult"),
                                         required_field<&E::WarHorn::duration>("duration")};

constexpr LongArray seq = LongArray::in_sequence;
// The parts of a row belong together: the tag in the file, the table of that alternative's
// members, and the function that creates that alternative. The member pointers fit one type only,
// so a new effect needs its own field table and a row that names the same type in both places.
constexpr VariantInfo variants[] = {
    {"meteor", {"struct variant AbilityEffect::Meteor", meteor_fields, seq}, &emplace_variant<E, E::Meteor>},
    {"blizzard",
     {"struct variant AbilityEffect::Blizzard", blizzard_fields, seq},
     &emplace_variant<E, E::Blizzard>},
    {"barricade",
     {"struct variant AbilityEffect::Barricade", barricade_fields, seq},
     &emplace_variant<E, E::Barricade>},
    {"time_rift",
     {"struct variant AbilityEffect::TimeRift", time_rift_fields, seq},
     &emplace_variant<E, E::TimeRift>},
    {"holy_strike",
     {"struct variant AbilityEffect::HolyStrike", holy_strike_fields, seq},
     &emplace_variant<E, E::HolyStrike>},
    {"gold_rush",
     {"struct variant AbilityEffect::GoldRush", gold_rush_fields, seq},
     &emplace_variant<E, E::GoldRush>},
    {"war_horn",
     {"struct variant AbilityEffect::WarHorn", war_horn_fields, seq},
     &emplace_variant<E, E::WarHorn>},
};

using A = AbilityConfig;
constexpr FieldInfo ability_fields[] = {
    required_field<&A::id>("id"),
    required_field<&A::name>("name"),
    required_field<&A::description>("description"),
    required_field<&A::cooldown>("cooldown"),
    required_field<&A::effect>("effect"),
    optional_field<&A::unlock_level>("unlock_level"),
    optional_field<&A::color_hex>("color_hex"),
};

}  // namespace

void read_value(Reader& r, AbilityEffect& out) {
  read_tagged(r, TaggedInfo{"internally tagged enum AbilityEffect", variants}, &out);
}

void read_value(Reader& r, AbilityConfig& out) {
  read_record(r, {"struct AbilityConfig", ability_fields}, &out);
}

}  // namespace kr_sim::config
