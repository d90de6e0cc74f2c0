#pragma once
// Codex branches bought with stars, and the per-level challenge tuning.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kr_sim::config {

// Fractions added to 1 as factors by the run configuration; golds and lives are added as is.
struct CodexBonus {
  float damage = 0.0f;
  float range = 0.0f;
  float fire_rate = 0.0f;
  float splash = 0.0f;
  float ability_cooldown = 0.0f;
  float ability_power = 0.0f;
  std::int32_t starting_gold = 0;
  std::int32_t lives = 0;
  bool operator==(const CodexBonus&) const = default;
};

struct CodexRank {
  std::string name;
  std::string description;
  std::uint32_t cost = 0;  // stars
  CodexBonus bonus;
  bool operator==(const CodexRank&) const = default;
};

struct CodexBranch {
  std::string id;
  std::string name;
  std::string description;
  std::vector<std::string> towers;  // empty: applies to every tower, ability and difficulty
  std::string icon;
  std::string color_hex;
  std::vector<CodexRank> ranks;
  bool operator==(const CodexBranch&) const = default;
};

struct ChallengeTuning {
  float heroic_hp = 1.4f;
  std::int32_t iron_will_gold = 0;
  std::int32_t old_guard_gold = 0;
  bool no_iron_will = false;
  bool no_heroic = false;
  bool no_old_guard = false;
  bool operator==(const ChallengeTuning&) const = default;
};

enum class ChallengeKind : std::uint8_t { IronWill = 0, Heroic = 1, OldGuard = 2 };

// The byte that stands for "no challenge"; every value above 2 counts as none.
constexpr std::uint8_t no_challenge = 255;

// The challenge a byte names, or none for any value above 2.
std::optional<ChallengeKind> challenge_from_byte(std::uint8_t value);
// "iron_will", "heroic", "old_guard": the ids the save keeps.
std::string_view challenge_id(ChallengeKind kind);
// "Iron Will", "Heroic", "Old Guard": the names the level select shows.
std::string_view challenge_name(ChallengeKind kind);

// One total per branch: the field-by-field sum of the bonuses of its first k bought ranks.
std::vector<CodexBonus> codex_bonus_totals(std::span<const CodexBranch> branches,
                                           std::span<const std::uint8_t> bought);

}  // namespace kr_sim::config
