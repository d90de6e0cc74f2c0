/*
 * Turns a byte into a ChallengeKind, and a kind into its id or its display name.
 */
#include "kr_sim/config/codex.hpp"

namespace kr_sim::config {

std::optional<ChallengeKind> challenge_from_byte(std::uint8_t value) {
  // Bytes 0 to 2 convert and 3 or more give nullopt, so a fourth kind needs a higher limit here.
  if (value > 2) return std::nullopt;
  return static_cast<ChallengeKind>(value);
}

std::string_view challenge_id(ChallengeKind kind) {
  switch (kind) {
    case ChallengeKind::IronWill: return "iron_will";
    case ChallengeKind::Heroic: return "heroic";
    case ChallengeKind::OldGuard: return "old_guard";
  }
  // Only a value that is none of the three kinds gets here.
  return {};
}

std::string_view challenge_name(ChallengeKind kind) {
  switch (kind) {
    case ChallengeKind::IronWill: return "Iron Will";
    case ChallengeKind::Heroic: return "Heroic";
    case ChallengeKind::OldGuard: return "Old Guard";
  }
  return {};
}

}  // namespace kr_sim::config
