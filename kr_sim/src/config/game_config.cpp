// Readers of the root record and its player, difficulty and rank records.
#include "kr_sim/config/game_config.hpp"

#include "reading.hpp"

namespace kr_sim::config {
namespace {

// Even a single member goes through a table, so another player setting takes only a member in
// PlayerConfig and a row here.
constexpr FieldInfo player_fields[] = {required_field<&PlayerConfig::sell_refund_ratio>("sell_refund_ratio")};

using D = DifficultyConfig;
// No value falls back to another difficulty's: each difficulty must state its own multipliers,
// starting gold and lives.
constexpr FieldInfo difficulty_fields[] = {
    required_field<&D::name>("name"),
    required_field<&D::description>("description"),
    required_field<&D::enemy_hp_mult>("enemy_hp_mult"),
    required_field<&D::enemy_speed_mult>("enemy_speed_mult"),
    required_field<&D::gold_reward_mult>("gold_reward_mult"),
    required_field<&D::starting_gold>("starting_gold"),
    required_field<&D::lives>("lives"),
};

// The difficulties are three named members, all required, and not an open list. A fourth takes a
// new member in DifficultiesConfig and a row here.
constexpr FieldInfo difficulties_fields[] = {required_field<&DifficultiesConfig::easy>("easy"),
                                             required_field<&DifficultiesConfig::normal>("normal"),
                                             required_field<&DifficultiesConfig::hard>("hard")};

using R = RankConfig;
// A listed rank must give all five values. The default ranks stand in only for a missing "ranks"
// list, not for a value missing inside one rank.
constexpr FieldInfo rank_fields[] = {
    required_field<&R::name>("name"),
    required_field<&R::cost_mult>("cost_mult"),
    required_field<&R::damage_mult>("damage_mult"),
    required_field<&R::fire_rate_mult>("fire_rate_mult"),
    required_field<&R::range_mult>("range_mult"),
};

using G = GameConfig;
// Player, difficulties, towers, enemies and levels must be present. Abilities, codex, synergies
// and ranks may be left out, so a file without them still loads.
constexpr FieldInfo game_fields[] = {
    required_field<&G::player>("player"),       required_field<&G::difficulties>("difficulties"),
    required_field<&G::towers>("towers"),       required_field<&G::enemies>("enemies"),
    optional_field<&G::abilities>("abilities"), required_field<&G::levels>("levels"),
    optional_field<&G::codex>("codex"),         optional_field<&G::synergies>("synergies"),
    optional_field<&G::ranks>("ranks"),
};

}  // namespace

void read_value(Reader& r, PlayerConfig& out) {
  read_record(r, {"struct PlayerConfig", player_fields}, &out);
}
void read_value(Reader& r, DifficultyConfig& out) {
  read_record(r, {"struct DifficultyConfig", difficulty_fields}, &out);
}
void read_value(Reader& r, DifficultiesConfig& out) {
  read_record(r, {"struct DifficultiesConfig", difficulties_fields}, &out);
}
void read_value(Reader& r, RankConfig& out) { read_record(r, {"struct RankConfig", rank_fields}, &out); }
// `ranks` keeps default_ranks() from the record's initialiser unless the file gives it.
void read_value(Reader& r, GameConfig& out) { read_record(r, {"struct GameConfig", game_fields}, &out); }

}  // namespace kr_sim::config
