#pragma once
// Synergy hints, the panel's synergy lines, the celebration of a new synergy and the links.
#include "engine/app/app.hpp"

namespace kestrune::ui::synergy {

// Per frame: celebrate_new_synergies in the presentation set; draw_synergy_links after the set and
// the hovered cell, before the effect meshes; show_synergy_hint then update_synergy_panel after
// the hovered cell.
class SynergyPlugin final : public engine::app::Plugin {
 public:
  void build(engine::app::App& app) override;
};

}  // namespace kestrune::ui::synergy
