#pragma once
// The model variant of a tower: one number for each kind and each of its specialisations, so
// presentation tables index by it instead of comparing ids.
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrune::visuals::tower_models {

// 0 to 23 in groups of three per kind, base first. An unknown kind gives 0; a specialisation
// that is not one of the kind's own gives the kind's base. Ids compare byte for byte.
std::uint8_t tower_variant(std::string_view kind, std::optional<std::string_view> specialisation);

}  // namespace kestrune::visuals::tower_models
