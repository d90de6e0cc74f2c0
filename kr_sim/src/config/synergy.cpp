/*
 * Maps the JSON keys of a synergy to the members of SynergyConfig. read_value passes a
 * compile-time table, together with the type's name, to read_record. The table marks the first
 * five keys as required and the rest as optional.
 */
#include "kr_sim/config/synergy.hpp"

#include "reading.hpp"

namespace kr_sim::config {
namespace {

using S = SynergyConfig;
constexpr FieldInfo synergy_fields[] = {
    required_field<&S::id>("id"),
    required_field<&S::name>("name"),
    required_field<&S::description>("description"),
    required_field<&S::tower>("tower"),
    required_field<&S::partner>("partner"),
    optional_field<&S::cells>("cells"),
    optional_field<&S::damage_mult>("damage_mult"),
    optional_field<&S::range_mult>("range_mult"),
    optional_field<&S::fire_rate_mult>("fire_rate_mult"),
    optional_field<&S::specials>("specials"),
    optional_field<&S::anti_air>("anti_air"),
};

}  // namespace

void read_value(Reader& r, SynergyConfig& out) {
  read_record(r, {"struct SynergyConfig", synergy_fields}, &out);
}

}  // namespace kr_sim::config
