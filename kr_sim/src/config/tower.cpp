/*
 * Maps the JSON keys of towers and their branches to struct members. Each record type has a
 * compile-time field table, and its read_value overload passes that table and the type's name to
 * read_record. The damage type is read as a name instead, whose position in a list gives the
 * enumerator.
 */
#include "kr_sim/config/tower.hpp"

#include "reading.hpp"

namespace kr_sim::config {
namespace {

// Order matters here: read_value casts the position in this list straight to DamageType, so
// "magic" becomes the enumerator with value 1. A new name has to stand at its enumerator's value.
constexpr std::string_view damage_type_names[] = {"physical", "magic"};

using B = BranchConfig;
constexpr FieldInfo branch_fields[] = {
    required_field<&B::id>("id"),
    required_field<&B::name>("name"),
    required_field<&B::description>("description"),
    required_field<&B::cost>("cost"),
    required_field<&B::damage_mult>("damage_mult"),
    required_field<&B::fire_rate_mult>("fire_rate_mult"),
    required_field<&B::range_mult>("range_mult"),
    optional_field<&B::splash_radius>("splash_radius"),
    optional_field<&B::slow_factor>("slow_factor"),
    optional_field<&B::specials>("specials"),
    optional_field<&B::attack>("attack"),
};

using T = TowerConfig;
// splash_radius and slow_factor are marked required for a tower but optional for a branch.
constexpr FieldInfo tower_fields[] = {
    required_field<&T::id>("id"),
    required_field<&T::name>("name"),
    required_field<&T::description>("description"),
    required_field<&T::cost>("cost"),
    required_field<&T::range>("range"),
    required_field<&T::fire_rate>("fire_rate"),
    required_field<&T::damage>("damage"),
    required_field<&T::splash_radius>("splash_radius"),
    required_field<&T::slow_factor>("slow_factor"),
    required_field<&T::color_hex>("color_hex"),
    required_field<&T::projectile_speed>("projectile_speed"),
    optional_field<&T::can_target_flying>("can_target_flying"),
    optional_field<&T::air_damage_mult>("air_damage_mult"),
    optional_field<&T::ground_damage_mult>("ground_damage_mult"),
    optional_field<&T::damage_type>("damage_type"),
    optional_field<&T::specials>("specials"),
    optional_field<&T::branches>("branches"),
    optional_field<&T::attack>("attack"),
    optional_field<&T::unlock_level>("unlock_level"),
};

}  // namespace

void read_value(Reader& r, DamageType& out) {
  // out keeps its earlier value when read_named yields no index.
  if (const auto index = read_named(r, damage_type_names)) out = static_cast<DamageType>(*index);
}

void read_value(Reader& r, BranchConfig& out) {
  read_record(r, {"struct BranchConfig", branch_fields}, &out);
}
void read_value(Reader& r, TowerConfig& out) { read_record(r, {"struct TowerConfig", tower_fields}, &out); }

}  // namespace kr_sim::config
