#pragma once
// The bar of the strongest living boss: title, health, shield and its coming phase thresholds.
#include <optional>

#include "engine/prelude.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "kr_sim/sim/sim.hpp"
#include "ui/hud/markers.hpp"

namespace kestrune::ui::hud {

// The living boss of greatest maximum health, the later one of equals; none without one.
std::optional<std::size_t> shown_boss(const kr_sim::sim::Sim& sim);

void update_boss_bar(engine::prelude::Res<kr_sim::sim::Sim> sim,
                     engine::prelude::Query<engine::prelude::Entity, engine::prelude::With<BossBar>> bars,
                     engine::prelude::Query<engine::ui::Text&, engine::prelude::With<BossBarTitle>> titles,
                     engine::prelude::Query<engine::prelude::Entity, engine::prelude::With<BossBarFill>> fills,
                     engine::prelude::Query<engine::prelude::Entity, engine::prelude::With<BossBarShield>> shields,
                     engine::prelude::Query<engine::prelude::Entity, const BossBarMarker&> markers,
                     engine::prelude::Query<engine::ui::Node&> nodes);

}  // namespace kestrune::ui::hud
