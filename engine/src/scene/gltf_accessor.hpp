#pragma once
// Internal: bounds-checked reads of glTF accessors into float or integer tuples.
#include <tiny_gltf.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace engine::scene::detail {

// Reads `N` components per element as floats (normalised integers scaled to 0..1 or -1..1).
// None, with `error` set, when the accessor is missing, of another shape or out of bounds.
template <std::size_t N>
std::optional<std::vector<std::array<float, N>>> read_floats(const tinygltf::Model& model, int accessor,
                                                             std::string* error);

// Reads unsigned integer scalars (indices) or tuples (joints).
template <std::size_t N>
std::optional<std::vector<std::array<std::uint32_t, N>>> read_uints(const tinygltf::Model& model,
                                                                    int accessor, std::string* error);

}  // namespace engine::scene::detail
