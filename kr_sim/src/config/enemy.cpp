/*
 * Reads enemy records and status names from JSON. An enemy is one flat table of keys in which the
 * special traits, such as auras, enrage and the boss block, are optional members, so a plain enemy
 * gives little more than its base stats, model and animations. The trait records have read_value
 * overloads of their own, and a status is read from a bare name instead of an object.
 */
#include "kr_sim/config/enemy.hpp"

#include "reading.hpp"

namespace kr_sim::config {
namespace {

// The position in this list becomes the enum value in the StatusKind reader below, so the order
// must stay that of the enumerators: "slow" is at index 1 and becomes the kind with value 1.
constexpr std::string_view status_names[] = {"burn", "slow", "stun"};

using E = EnemyConfig;
constexpr FieldInfo enemy_fields[] = {
    required_field<&E::id>("id"),
    required_field<&E::name>("name"),
    optional_field<&E::description>("description"),
    required_field<&E::health>("health"),
    required_field<&E::speed>("speed"),
    required_field<&E::gold_reward>("gold_reward"),
    required_field<&E::damage_to_base>("damage_to_base"),
    required_field<&E::color_hex>("color_hex"),
    optional_field<&E::is_flying>("is_flying"),
    required_field<&E::model>("model"),
    required_field<&E::model_scale>("model_scale"),
    required_field<&E::move_anim>("move_anim"),
    optional_field<&E::anim_speed>("anim_speed"),
    required_field<&E::death_anim>("death_anim"),
    optional_field<&E::fall_anim>("fall_anim"),
    optional_field<&E::land_anim>("land_anim"),
    optional_field<&E::y_offset>("y_offset"),
    optional_field<&E::health_bar_y>("health_bar_y"),
    optional_field<&E::armor>("armor"),
    optional_field<&E::shield>("shield"),
    optional_field<&E::regen>("regen"),
    optional_field<&E::heal_aura>("heal_aura"),
    optional_field<&E::on_death_spawn>("on_death_spawn"),
    optional_field<&E::enrage>("enrage"),
    optional_field<&E::brood>("brood"),
    optional_field<&E::ethereal>("ethereal"),
    optional_field<&E::physical_resist>("physical_resist"),
    optional_field<&E::magic_resist>("magic_resist"),
    optional_field<&E::evasion>("evasion"),
    optional_field<&E::burrow>("burrow"),
    optional_field<&E::shield_aura>("shield_aura"),
    optional_field<&E::haste_aura>("haste_aura"),
    optional_field<&E::immune>("immune"),
    optional_field<&E::tower_disable>("tower_disable"),
    optional_field<&E::death_effect>("death_effect"),
    optional_field<&E::boss>("boss"),
    optional_field<&E::tint>("tint"),
    optional_field<&E::tint_strength>("tint_strength"),
    optional_field<&E::material>("material"),
    optional_field<&E::glow>("glow"),
    optional_field<&E::glow_strength>("glow_strength"),
    optional_field<&E::ghost>("ghost"),
    optional_field<&E::aura>("aura"),
    optional_field<&E::rage_anim>("rage_anim"),
    optional_field<&E::rage_anim_speed>("rage_anim_speed"),
};
// Stops the build when a row is added or lost and this count is not changed with it. A 46th key
// means writing 46 here.
static_assert(std::size(enemy_fields) == 45);

}  // namespace

void read_value(Reader& r, StatusKind& out) {
  // When no index comes back, out keeps the value it had.
  if (const auto index = read_named(r, status_names)) out = static_cast<StatusKind>(*index);
}

void read_value(Reader& r, EnemyConfig& out) { read_record(r, {"struct EnemyConfig", enemy_fields}, &out); }

}  // namespace kr_sim::config
