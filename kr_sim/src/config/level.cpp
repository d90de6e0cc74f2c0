// Readers of levels, maps, level modifiers and modifier kinds.
#include "kr_sim/config/level.hpp"

#include <cmath>
#include <string>

#include "reading.hpp"

namespace kr_sim::config {
namespace {

using M = MapConfig;
// A map with one path needs only "waypoints"; "extra_paths", "blocked" and "shrines" may be
// absent. The table demands that "cell_size" is present, while its value is checked by the
// LevelConfig reader.
constexpr FieldInfo map_fields[] = {
    required_field<&M::grid_width>("grid_width"), required_field<&M::grid_depth>("grid_depth"),
    required_field<&M::cell_size>("cell_size"),   required_field<&M::theme>("theme"),
    required_field<&M::waypoints>("waypoints"),   optional_field<&M::extra_paths>("extra_paths"),
    optional_field<&M::blocked>("blocked"),       optional_field<&M::shrines>("shrines"),
};

using L = LevelConfig;
constexpr FieldInfo level_fields[] = {
    required_field<&L::level_id>("level_id"),
    required_field<&L::name>("name"),
    optional_field<&L::enemy_hp_mult>("enemy_hp_mult"),
    optional_field<&L::challenges>("challenges"),
    optional_field<&L::hp_ramp>("hp_ramp"),
    optional_field<&L::reward_mult>("reward_mult"),
    optional_field<&L::bonus_gold>("bonus_gold"),
    optional_field<&L::max_tower_level>("max_tower_level"),
    required_field<&L::map>("map"),
    required_field<&L::waves>("waves"),
    optional_field<&L::modifiers>("modifiers"),
    optional_field<&L::mix>("mix"),
};

using K = ModifierKind;
constexpr FieldInfo tower_range_fields[] = {required_field<&K::TowerRange::mult>("mult")};
constexpr FieldInfo terrain_fields[] = {required_field<&K::Terrain::cells>("cells"),
                                        required_field<&K::Terrain::speed_mult>("speed_mult")};
constexpr FieldInfo shrines_fields[] = {required_field<&K::Shrines::damage_mult>("damage_mult"),
                                        required_field<&K::Shrines::range_mult>("range_mult")};
constexpr FieldInfo eruption_fields[] = {required_field<&K::Eruption::interval>("interval"),
                                         required_field<&K::Eruption::duration>("duration")};
constexpr FieldInfo flood_fields[] = {required_field<&K::Flood::levels>("levels")};
constexpr FieldInfo eclipse_fields[] = {required_field<&K::Eclipse::shield_fraction>("shield_fraction")};

constexpr LongArray seq = LongArray::in_sequence;
// The fields of these kinds sit beside "waves" in the same object. No kind may have a field of
// that name, because the LevelModifier reader takes the key for itself and it would never reach
// this table.
constexpr VariantInfo modifier_variants[] = {
    {"tower_range",
     {"struct variant ModifierKind::TowerRange", tower_range_fields, seq},
     &emplace_variant<K, K::TowerRange>},
    {"terrain",
     {"struct variant ModifierKind::Terrain", terrain_fields, seq},
     &emplace_variant<K, K::Terrain>},
    {"shrines",
     {"struct variant ModifierKind::Shrines", shrines_fields, seq},
     &emplace_variant<K, K::Shrines>},
    {"eruption",
     {"struct variant ModifierKind::Eruption", eruption_fields, seq},
     &emplace_variant<K, K::Eruption>},
    {"flood", {"struct variant ModifierKind::Flood", flood_fields, seq}, &emplace_variant<K, K::Flood>},
    {"eclipse",
     {"struct variant ModifierKind::Eclipse", eclipse_fields, seq},
     &emplace_variant<K, K::Eclipse>},
};

}  // namespace

void read_value(Reader& r, MapConfig& out) { read_record(r, {"struct MapConfig", map_fields}, &out); }
void read_value(Reader& r, LevelConfig& out) {
  read_record(r, {"struct LevelConfig", level_fields}, &out);
  // The terrain and the battlefield are measured in cells; a cell without a size has no ground.
  const float cell = out.map.cell_size;
  // After a failed read the size may never have been filled in, so the check is skipped. The
  // isfinite test is needed for infinity, which passes the comparison with zero. A cell_size of -1
  // fails with a message ending in "not -1.000000".
  if (!r.failed() && !(std::isfinite(cell) && cell > 0.0f)) {
    r.fail("level " + std::to_string(out.level_id) + ": the map's cell_size must be a positive number, not " +
           std::to_string(cell));
  }
}

// A modifier mixes its own "waves" with the members of its kind in one flat object, which a single
// field table cannot describe, so the keys are walked by hand and the kind is read afterwards from
// what was held back.
void read_value(Reader& r, LevelModifier& out) {
  const auto kind = r.peek();
  if (kind != json::Kind::object) {
    // When peek gives no kind there is no value whose type could be wrong, so no type error is
    // raised.
    if (kind) r.fail_invalid_type("struct LevelModifier");
    return;
  }
  // "waves" is read at once; every other member is set aside for the flattened kind.
  r.begin_object();
  // Serves only to catch a second "waves". A modifier without the key is accepted and leaves
  // out.waves as it was.
  bool waves_seen = false;
  std::vector<HeldMember> held;
  std::string key;
  while (r.next_key(key)) {
    if (key == "waves") {
      if (waves_seen) {
        r.fail_at_key("duplicate field `waves`");
        return;
      }
      waves_seen = true;
      read_value(r, out.waves);
      continue;
    }
    std::string key_text(r.last_key_text());  // reading the value moves the window on
    std::string value_text = r.capture_value();
    // Values are held as text because the tag may come after the fields it governs, and until it
    // is known their types are not. The key is copied, not moved, since the loop goes on using it
    // for the next member.
    held.push_back(HeldMember{key, std::move(key_text), std::move(value_text)});
  }
  // The loop can also end on an error. The held list may then be incomplete, and the kind must not
  // be read from it.
  if (r.failed()) return;
  read_flattened_tagged(r, held, TaggedInfo{"internally tagged enum ModifierKind", modifier_variants},
                        &out.kind);
}

}  // namespace kr_sim::config
