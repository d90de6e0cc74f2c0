#pragma once
// The field guide's state and the requests that drive it.
#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

namespace kestrune::ui::field_guide {

namespace pages {
struct Enemy {
  std::size_t enemy = 0;  // index into GameConfig::enemies
  friend bool operator==(const Enemy&, const Enemy&) = default;
};
struct Symbols {
  friend bool operator==(const Symbols&, const Symbols&) = default;
};
struct Synergies {
  friend bool operator==(const Synergies&, const Synergies&) = default;
};
}  // namespace pages

using GuidePage = std::variant<pages::Enemy, pages::Symbols, pages::Synergies>;

namespace guide_action {
// Without an enemy: close when open, else open. With one: open (or stay open) on its page.
struct Toggle {
  std::optional<std::size_t> enemy;
  friend bool operator==(const Toggle&, const Toggle&) = default;
};
struct Close {
  friend bool operator==(const Close&, const Close&) = default;
};
struct ShowPage {
  GuidePage page;
  friend bool operator==(const ShowPage&, const ShowPage&) = default;
};
}  // namespace guide_action

using GuideAction = std::variant<guide_action::Toggle, guide_action::Close, guide_action::ShowPage>;

struct FieldGuide {
  std::optional<GuidePage> page;     // kept while closed
  std::vector<GuideAction> requests;  // emptied every frame by the guide
  bool open = false;
  bool paused_clock = false;  // opening paused the virtual clock, so closing unpauses it
  bool dirty = false;         // the panel must be rebuilt
};

}  // namespace kestrune::ui::field_guide
