#pragma once
// What the dispatcher keeps between presses: the ability waiting for a target point and the
// first press of a two-step sale.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/time/time.hpp"

namespace kestrune::ui {

struct AbilityTargeting {
  bool armed = false;
  std::size_t ability = 0;  // index into the configuration's abilities
  friend bool operator==(const AbilityTargeting&, const AbilityTargeting&) = default;
};

struct PendingSale {
  std::uint32_t tower = 0;           // simulation id
  engine::time::Duration armed_at{};  // real-clock elapsed time of the first press
  friend bool operator==(const PendingSale&, const PendingSale&) = default;
};

struct SellConfirm {
  std::optional<PendingSale> pending;
  friend bool operator==(const SellConfirm&, const SellConfirm&) = default;
};

// A second press confirms a sale armed less than this long ago.
inline constexpr engine::time::Duration sell_confirm_window = std::chrono::milliseconds(2500);

}  // namespace kestrune::ui
