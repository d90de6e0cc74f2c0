#pragma once
// Entity ids: an index that may be reused and a generation that tells reuses apart.
#include <fmt/format.h>

#include <compare>
#include <cstdint>
#include <functional>
#include <limits>

namespace engine::ecs {

struct Entity {
  static constexpr std::uint32_t invalid_index = std::numeric_limits<std::uint32_t>::max();

  std::uint32_t index = invalid_index;
  std::uint32_t generation = 0;

  // A value that names no entity, for fields that are filled in later.
  static constexpr Entity placeholder() { return Entity{}; }
  constexpr bool is_placeholder() const { return index == invalid_index; }
  constexpr std::uint64_t to_bits() const { return (std::uint64_t{generation} << 32) | index; }

  friend constexpr auto operator<=>(Entity, Entity) = default;
};

}  // namespace engine::ecs

template <>
struct std::hash<engine::ecs::Entity> {
  std::size_t operator()(engine::ecs::Entity e) const noexcept {
    return std::hash<std::uint64_t>{}(e.to_bits());
  }
};

template <>
struct fmt::formatter<engine::ecs::Entity> : fmt::formatter<std::string_view> {
  template <class Context>
  auto format(engine::ecs::Entity e, Context& ctx) const {
    if (e.is_placeholder()) return fmt::format_to(ctx.out(), "placeholder");
    return fmt::format_to(ctx.out(), "{}v{}", e.index, e.generation);
  }
};
