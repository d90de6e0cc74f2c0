// Readers of the enemy trait records, boss blocks and death effects.
#include "kr_sim/config/enemy.hpp"

#include "reading.hpp"

namespace kr_sim::config {
namespace {

// The trait records from here to the tower disable have no optional members. The enemy's own table
// lets a whole trait be absent, but one that is present must be complete: a heal aura with
// "radius" and no "per_second" is refused.
constexpr FieldInfo heal_aura_fields[] = {required_field<&HealAura::radius>("radius"),
                                          required_field<&HealAura::per_second>("per_second")};
// The spawned enemy is given by id and is not looked up here: this record sits inside the enemy
// list, whose later entries have not been read yet.
constexpr FieldInfo death_spawn_fields[] = {required_field<&DeathSpawn::enemy_id>("enemy_id"),
                                            required_field<&DeathSpawn::count>("count")};
constexpr FieldInfo enrage_fields[] = {required_field<&Enrage::below>("below"),
                                       required_field<&Enrage::speed_mult>("speed_mult")};
constexpr FieldInfo brood_fields[] = {required_field<&Brood::enemy_id>("enemy_id"),
                                      required_field<&Brood::interval>("interval"),
                                      required_field<&Brood::count>("count")};
constexpr FieldInfo ethereal_fields[] = {required_field<&Ethereal::period>("period"),
                                         required_field<&Ethereal::duration>("duration")};
constexpr FieldInfo burrow_fields[] = {required_field<&Burrow::from>("from"),
                                       required_field<&Burrow::to>("to")};
constexpr FieldInfo shield_aura_fields[] = {required_field<&ShieldAura::radius>("radius"),
                                            required_field<&ShieldAura::amount>("amount"),
                                            required_field<&ShieldAura::interval>("interval")};
constexpr FieldInfo haste_aura_fields[] = {required_field<&HasteAura::radius>("radius"),
                                           required_field<&HasteAura::speed_mult>("speed_mult")};
constexpr FieldInfo tower_disable_fields[] = {required_field<&TowerDisable::radius>("radius"),
                                              required_field<&TowerDisable::duration>("duration"),
                                              required_field<&TowerDisable::interval>("interval")};
// Only the threshold "below" is required. The other three are optional independently of each
// other, so one phase may change just the speed while another gives a shield and spawns enemies.
constexpr FieldInfo boss_phase_fields[] = {
    required_field<&BossPhase::below>("below"),
    optional_field<&BossPhase::speed_mult>("speed_mult"),
    optional_field<&BossPhase::shield>("shield"),
    optional_field<&BossPhase::spawn>("spawn"),
};
// A boss needs only a title; one without "phases" is valid.
constexpr FieldInfo boss_fields[] = {required_field<&BossConfig::title>("title"),
                                     optional_field<&BossConfig::phases>("phases")};

using D = DeathEffect;
// This table and the next both have "radius" and "duration", but their member pointers belong to
// different alternatives, so the two cannot share rows.
constexpr FieldInfo freeze_fields[] = {required_field<&D::FreezeTowers::radius>("radius"),
                                       required_field<&D::FreezeTowers::duration>("duration")};
constexpr FieldInfo embers_fields[] = {required_field<&D::Embers::radius>("radius"),
                                       required_field<&D::Embers::duration>("duration"),
                                       required_field<&D::Embers::fire_rate_mult>("fire_rate_mult")};
constexpr LongArray seq = LongArray::in_sequence;
// A "freeze_towers" object is read with freeze_fields into D::FreezeTowers. The table and the type
// in a row must name the same alternative, or member pointers would be used on a type they do not
// belong to.
constexpr VariantInfo death_variants[] = {
    {"freeze_towers",
     {"struct variant DeathEffect::FreezeTowers", freeze_fields, seq},
     &emplace_variant<D, D::FreezeTowers>},
    {"embers", {"struct variant DeathEffect::Embers", embers_fields, seq}, &emplace_variant<D, D::Embers>},
};

}  // namespace

// These overloads are chosen by the type of the value being filled, so a new trait record needs
// its own overload here as well as a field table and a row in the enemy's table.
void read_value(Reader& r, HealAura& out) { read_record(r, {"struct HealAura", heal_aura_fields}, &out); }
void read_value(Reader& r, DeathSpawn& out) {
  read_record(r, {"struct DeathSpawn", death_spawn_fields}, &out);
}
void read_value(Reader& r, Enrage& out) { read_record(r, {"struct Enrage", enrage_fields}, &out); }
void read_value(Reader& r, Brood& out) { read_record(r, {"struct Brood", brood_fields}, &out); }
void read_value(Reader& r, Ethereal& out) { read_record(r, {"struct Ethereal", ethereal_fields}, &out); }
void read_value(Reader& r, Burrow& out) { read_record(r, {"struct Burrow", burrow_fields}, &out); }
void read_value(Reader& r, ShieldAura& out) {
  read_record(r, {"struct ShieldAura", shield_aura_fields}, &out);
}
void read_value(Reader& r, HasteAura& out) { read_record(r, {"struct HasteAura", haste_aura_fields}, &out); }
void read_value(Reader& r, TowerDisable& out) {
  read_record(r, {"struct TowerDisable", tower_disable_fields}, &out);
}
void read_value(Reader& r, BossPhase& out) { read_record(r, {"struct BossPhase", boss_phase_fields}, &out); }
void read_value(Reader& r, BossConfig& out) { read_record(r, {"struct BossConfig", boss_fields}, &out); }

// A death effect is one of several alternatives, so it goes through read_tagged and the variant
// table, where the plain records above use read_record.
void read_value(Reader& r, DeathEffect& out) {
  read_tagged(r, TaggedInfo{"internally tagged enum DeathEffect", death_variants}, &out);
}

}  // namespace kr_sim::config
