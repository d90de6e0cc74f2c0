#pragma once
// What a codex button asks of the codex.
#include <cstddef>
#include <variant>

namespace kestrune::ui::codex {

namespace codex_action {
struct Open {
  friend bool operator==(const Open&, const Open&) = default;
};
struct Close {
  friend bool operator==(const Close&, const Close&) = default;
};
struct BuyRank {
  std::size_t branch = 0;  // position in GameConfig::codex
  friend bool operator==(const BuyRank&, const BuyRank&) = default;
};
struct RefundAll {
  friend bool operator==(const RefundAll&, const RefundAll&) = default;
};
}  // namespace codex_action

using CodexAction = std::variant<codex_action::Open, codex_action::Close, codex_action::BuyRank,
                                 codex_action::RefundAll>;

}  // namespace kestrune::ui::codex
