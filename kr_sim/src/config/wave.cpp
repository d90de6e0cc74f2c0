/*
 * Maps the JSON keys of a wave and of its enemy groups to struct members. Each of the two
 * read_value overloads passes its own compile-time table to read_record. Only a group's path and
 * spawn_at are marked optional.
 */
#include "kr_sim/config/wave.hpp"

#include "reading.hpp"

namespace kr_sim::config {
namespace {

using G = WaveEnemyGroup;
constexpr FieldInfo group_fields[] = {
    required_field<&G::enemy_id>("enemy_id"), required_field<&G::count>("count"),
    required_field<&G::interval>("interval"), optional_field<&G::path>("path"),
    optional_field<&G::spawn_at>("spawn_at"),
};
constexpr FieldInfo wave_fields[] = {required_field<&WaveConfig::wave_number>("wave_number"),
                                     required_field<&WaveConfig::groups>("groups")};

}  // namespace

void read_value(Reader& r, WaveEnemyGroup& out) {
  read_record(r, {"struct WaveEnemyGroup", group_fields}, &out);
}
void read_value(Reader& r, WaveConfig& out) { read_record(r, {"struct WaveConfig", wave_fields}, &out); }

}  // namespace kr_sim::config
