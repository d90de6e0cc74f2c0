#pragma once
// Small generational handles for renderer assets: an index and the generation of the slot.
#include <compare>
#include <cstdint>
#include <functional>

namespace engine::render {

template <typename T>
struct Handle {
  std::uint32_t index = UINT32_MAX;
  std::uint32_t generation = 0;

  bool valid() const { return index != UINT32_MAX; }
  friend auto operator<=>(const Handle&, const Handle&) = default;
};

}  // namespace engine::render

template <typename T>
struct std::hash<engine::render::Handle<T>> {
  std::size_t operator()(const engine::render::Handle<T>& h) const noexcept {
    return (static_cast<std::size_t>(h.generation) << 32) ^ h.index;
  }
};
