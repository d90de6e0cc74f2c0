/*
 * Pins the number that tower_variant returns for a kind and an optional specialisation. One table
 * holds the matching pairs; the other feeds in pairs that do not belong together and expects the
 * number of the bare kind, or 0 when the kind itself is unknown. The checks are non-fatal, so one
 * run reports every wrong row.
 */
#include "visuals/tower_models/tower_variant.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

namespace {

using kestrune::visuals::tower_models::tower_variant;

struct Case {
  std::string_view kind;
  std::optional<std::string_view> specialisation;
  int variant;
};

TEST(TowerVariant, EveryKindAndSpecialisationHasItsNumber) {
  // Numbers run in threes: the kind at position k gives 3k when bare, then 3k + 1 and 3k + 2.
  // Skyhunter at position 4 therefore has 12, 13 and 14.
  const std::vector<Case> cases{
      {"arbalest", std::nullopt, 0},
      {"arbalest", "marksman", 1},
      {"arbalest", "repeater", 2},
      {"catapult", std::nullopt, 3},
      {"catapult", "firestorm", 4},
      {"catapult", "crusher", 5},
      {"frost_obelisk", std::nullopt, 6},
      {"frost_obelisk", "glacier", 7},
      {"frost_obelisk", "frostbite", 8},
      {"arcane_spire", std::nullopt, 9},
      {"arcane_spire", "chain_lightning", 10},
      {"arcane_spire", "void_lance", 11},
      {"skyhunter", std::nullopt, 12},
      {"skyhunter", "flak", 13},
      {"skyhunter", "dragonslayer", 14},
      {"plague_mortar", std::nullopt, 15},
      {"plague_mortar", "rot", 16},
      {"plague_mortar", "acid", 17},
      {"sun_lens", std::nullopt, 18},
      {"sun_lens", "prism", 19},
      {"sun_lens", "solar_flare", 20},
      {"warding_beacon", std::nullopt, 21},
      {"warding_beacon", "ostra", 22},
      {"warding_beacon", "seer", 23},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tower_variant(c.kind, c.specialisation), c.variant)
        << c.kind << " " << c.specialisation.value_or("-");
  }
}

TEST(TowerVariant, ForeignOrUnknownIdsFallBack) {
  // Ids must match exactly: the capital in "Prism" leaves sun_lens at its bare 18, and the
  // trailing space in "arbalest " makes the kind unknown.
  const std::vector<Case> cases{
      // A specialisation only counts under its own kind.
      {"arbalest", "crusher", 0},
      {"catapult", "marksman", 3},
      {"catapult", "flak", 3},
      {"warding_beacon", "", 21},
      {"sun_lens", "Prism", 18},
      // Unknown kinds give 0 whatever the specialisation.
      {"Catapult", "crusher", 0},
      {"", std::nullopt, 0},
      {"ballista", "marksman", 0},
      {"arbalest ", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tower_variant(c.kind, c.specialisation), c.variant)
        << "'" << c.kind << "' " << c.specialisation.value_or("-");
  }
}

}  // namespace
