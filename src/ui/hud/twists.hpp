#pragma once
// The line that names a level's twists, warm while one of them is in force.
#include <string>
#include <string_view>

#include "engine/prelude.hpp"
#include "engine/ui/text.hpp"
#include "kr_sim/sim/sim.hpp"
#include "ui/hud/markers.hpp"

namespace kestrune::ui::hud {

// The sentence of one modifier on a map of `theme`.
std::string twist_descriptions(const kr_sim::config::ModifierKind& kind, std::string_view theme);

struct TwistLine {
  std::string text;
  bool lit = false;
};
TwistLine twist_line(const kr_sim::sim::Sim& sim);

void update_twist_text(engine::prelude::Res<kr_sim::sim::Sim> sim,
                       engine::prelude::Query<engine::ui::Text&, engine::ui::TextColor&,
                                              engine::prelude::With<TwistText>>
                           lines);

}  // namespace kestrune::ui::hud
