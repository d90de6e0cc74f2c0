#pragma once
// Small dense ids and readable names for component, resource and set types.
#include <cstdint>
#include <string_view>

namespace engine::ecs {

using TypeId = std::uint32_t;

namespace detail {
TypeId next_type_id();
std::string_view parse_type_name(std::string_view pretty_function);
}  // namespace detail

// Dense per-program id of a type; ids start at 0 so they index vectors.
template <class T>
TypeId type_id() {
  static const TypeId id = detail::next_type_id();
  return id;
}

// The type's name as the compiler spells it, for messages.
template <class T>
std::string_view type_name() {
  return detail::parse_type_name(__PRETTY_FUNCTION__);
}

template <class>
inline constexpr bool dependent_false = false;

}  // namespace engine::ecs
