#pragma once
// Announcements across the middle of the screen: a band of two text lines that pops in, holds,
// fades and removes itself. Wave starts and bosses replace what is shown; other callers add.
#include <string>

#include "engine/prelude.hpp"
#include "engine/render/color.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"
#include "kr_sim/sim/sim.hpp"
#include "sim_bridge/frame_events.hpp"
#include "ui/theme/ui_assets.hpp"

namespace kestrune::ui::juice {

// On a banner's root node.
struct Banner {
  float age = 0.0f;   // seconds since it appeared
  float hold = 0.0f;  // seconds fully shown after the pop-in
};

// On each text line: its full colour; the shown colour carries the fade as alpha.
struct BannerText {
  engine::render::Color color;
};

// The announcements' own gold and red.
inline const engine::render::Color banner_gold = engine::render::Color::srgb(0.95f, 0.76f, 0.36f);
inline const engine::render::Color banner_red = engine::render::Color::srgb(0.95f, 0.32f, 0.24f);

// Queues a banner as a new root (it leaves with the level); the big line goes above the small
// one when `big_first`. Removes no other banner.
void spawn_banner(engine::prelude::Commands& commands, const theme::UiAssets& assets, std::string small,
                  std::string big, engine::render::Color color, float hold, bool big_first);

// Every frame, on the real clock: scales and fades each banner, and despawns it hold + 0.85 s
// after it appeared.
void animate_banners(
    engine::prelude::Res<engine::time::RealTime> time,
    engine::prelude::Query<engine::prelude::Entity, Banner&, engine::ui::UiTransform&,
                           engine::prelude::Optional<const engine::prelude::Children&>>
        banners,
    engine::prelude::Query<const BannerText&, engine::ui::TextColor&> texts, engine::prelude::Commands commands);

// Every frame: a wave start or a boss's arrival among this frame's events replaces the shown
// banners with its own. Nothing without the fonts.
void announce_waves(engine::prelude::Res<sim_bridge::FrameEvents> frame, engine::prelude::Res<kr_sim::sim::Sim> sim,
                    std::optional<engine::prelude::Res<theme::UiAssets>> assets,
                    engine::prelude::Query<engine::prelude::Entity, engine::prelude::With<Banner>> banners,
                    engine::prelude::Commands commands);

}  // namespace kestrune::ui::juice
