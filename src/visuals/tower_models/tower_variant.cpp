/*
 * Turns a kind id and an optional specialisation id into a variant number by searching one
 * constant table, whose row order alone fixes the numbers.
 */
#include "visuals/tower_models/tower_variant.hpp"

#include <array>

namespace kestrune::visuals::tower_models {

namespace {

struct KindVariants {
  std::string_view kind;
  std::array<std::string_view, 2> specialisations;
};

// In variant order: the kind at index i owns variants 3i, 3i + 1 and 3i + 2.
constexpr std::array<KindVariants, 8> kinds{{
    {"arbalest", {"marksman", "repeater"}},
    {"catapult", {"firestorm", "crusher"}},
    {"frost_obelisk", {"glacier", "frostbite"}},
    {"arcane_spire", {"chain_lightning", "void_lance"}},
    {"skyhunter", {"flak", "dragonslayer"}},
    {"plague_mortar", {"rot", "acid"}},
    {"sun_lens", {"prism", "solar_flare"}},
    {"warding_beacon", {"ostra", "seer"}},
}};

}  // namespace

std::uint8_t tower_variant(std::string_view kind, std::optional<std::string_view> specialisation) {
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i].kind != kind) continue;
    // Three numbers per kind, base first: sun_lens is at index 6, so its base is 18, prism 19 and
    // solar_flare 20.
    const auto base = static_cast<std::uint8_t>(3 * i);
    if (!specialisation) return base;
    for (std::size_t s = 0; s < 2; ++s) {
      if (kinds[i].specialisations[s] == *specialisation) return static_cast<std::uint8_t>(base + 1 + s);
    }
    return base;
  }
  // The same number as the base arbalest, so a caller cannot tell an unknown kind from it.
  return 0;
}

}  // namespace kestrune::visuals::tower_models
