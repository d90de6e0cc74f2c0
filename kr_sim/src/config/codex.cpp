/*
 * Reads the codex branches, their ranks and bonuses, and the challenge tuning from JSON. Each
 * record type has a table of its keys and a read_value overload that passes the table on. The
 * records nest: a branch holds ranks and a rank may hold a bonus, so reading one branch goes down
 * through all three. The tuning record stands apart from them.
 */
#include "kr_sim/config/codex.hpp"

#include "reading.hpp"

namespace kr_sim::config {
namespace {

using Bonus = CodexBonus;
// All bonuses are optional, so a rank lists only those it grants, and an empty object is a valid
// bonus.
constexpr FieldInfo bonus_fields[] = {
    optional_field<&Bonus::damage>("damage"),
    optional_field<&Bonus::range>("range"),
    optional_field<&Bonus::fire_rate>("fire_rate"),
    optional_field<&Bonus::splash>("splash"),
    optional_field<&Bonus::ability_cooldown>("ability_cooldown"),
    optional_field<&Bonus::ability_power>("ability_power"),
    optional_field<&Bonus::starting_gold>("starting_gold"),
    optional_field<&Bonus::lives>("lives"),
};

using Rank = CodexRank;
// A rank may come without a "bonus", but not without a "cost".
constexpr FieldInfo rank_fields[] = {
    required_field<&Rank::name>("name"),
    required_field<&Rank::description>("description"),
    required_field<&Rank::cost>("cost"),
    optional_field<&Rank::bonus>("bonus"),
};

using Branch = CodexBranch;
constexpr FieldInfo branch_fields[] = {
    required_field<&Branch::id>("id"),
    required_field<&Branch::name>("name"),
    required_field<&Branch::description>("description"),
    optional_field<&Branch::towers>("towers"),
    required_field<&Branch::icon>("icon"),
    required_field<&Branch::color_hex>("color_hex"),
    required_field<&Branch::ranks>("ranks"),
};

using Tuning = ChallengeTuning;
// A tuning object may set a single value, such as "heroic_hp", and leave out the rest.
constexpr FieldInfo tuning_fields[] = {
    optional_field<&Tuning::heroic_hp>("heroic_hp"),
    optional_field<&Tuning::iron_will_gold>("iron_will_gold"),
    optional_field<&Tuning::old_guard_gold>("old_guard_gold"),
    optional_field<&Tuning::no_iron_will>("no_iron_will"),
    optional_field<&Tuning::no_heroic>("no_heroic"),
    optional_field<&Tuning::no_old_guard>("no_old_guard"),
};

}  // namespace

void read_value(Reader& r, CodexBonus& out) { read_record(r, {"struct CodexBonus", bonus_fields}, &out); }
void read_value(Reader& r, CodexRank& out) { read_record(r, {"struct CodexRank", rank_fields}, &out); }
void read_value(Reader& r, CodexBranch& out) { read_record(r, {"struct CodexBranch", branch_fields}, &out); }
void read_value(Reader& r, ChallengeTuning& out) {
  read_record(r, {"struct ChallengeTuning", tuning_fields}, &out);
}

}  // namespace kr_sim::config
