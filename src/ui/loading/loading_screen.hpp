#pragma once
// The loading screen over everything while a level's world is built, with the act, the level's
// title, its first twist, a smoothed bar and a status line; and the world curtain under the
// interface that hides the world until it is ready.
#include <cstddef>
#include <cstdint>

#include "engine/prelude.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"
#include "state/game_state.hpp"
#include "state/resources.hpp"
#include "ui/loading/world_ready.hpp"
#include "ui/theme/ui_assets.hpp"
#include "ui/mod/render_ready.hpp"
#include "visuals/environment/pending.hpp"
#include "visuals/terrain/material.hpp"

namespace kestrune::ui::loading {

struct WorldCurtain {};
struct LoadingRoot {};
struct LoadingGlow {};
struct LoadingAct {};
struct LoadingTitle {};
struct LoadingTwist {};
struct LoadingFill {};
struct LoadingStatus {};

inline constexpr float loading_bar_width = 554.0f;  // the frame's inner width

// The screen's memory between frames.
struct LoadingScreenState {
  std::size_t level = 0;
  std::uint8_t texts = 2;  // 0 level texts shown, 1 menu texts, 2 none since the episode began
  float progress = 0.0f;
  float hold = 0.0f;
  bool showing = false;
};

// The displayed progress one frame on: it closes 7 × dt of the gap (dt at most 0.1 s) and never falls.
float smoothed_progress(float shown, float target, float dt);

// "Raising the land… 12%": the status word for the mode and the progress, then the percentage.
std::string loading_status(bool level_mode, float progress);

struct CurtainState {
  bool initialised = false;
  float alpha = 1.0f;
};
struct ReadinessCounter {
  std::uint32_t quiet_frames = 0;
  float built_secs = 0.0f;
};

// Built: nothing loading, no world request waiting, and a terrain standing.
bool world_built(const visuals::environment::LevelLoading& loading, std::size_t pending, std::size_t terrains);

// Post-update: the world is ready 8 quiet renderer frames (or 6 s) after it is built; the curtain
// then fades in 0.4 s, and turns opaque at once when the world stops being built.
void fade_world_curtain(engine::prelude::Local<CurtainState> curtain, engine::prelude::Local<ReadinessCounter> counter,
                        engine::prelude::Res<engine::time::RealTime> time,
                        engine::prelude::Res<visuals::environment::LevelLoading> loading,
                        engine::prelude::Query<engine::prelude::Entity,
                                               engine::prelude::With<visuals::environment::PendingEnvironment>>
                            pending,
                        engine::prelude::Query<engine::prelude::Entity,
                                               engine::prelude::With<visuals::terrain::TerrainMaterial>>
                            terrains,
                        std::optional<engine::prelude::Res<RenderReadyProbe>> probe,
                        engine::prelude::ResMut<WorldReady> ready,
                        engine::prelude::Query<engine::ui::Node&, engine::ui::BackgroundColor&,
                                               engine::prelude::With<WorldCurtain>>
                            curtains);

void spawn_loading_screen(engine::prelude::Res<theme::UiAssets> assets, engine::prelude::Commands commands);

// On every node of the card that the update writes: one query per written component then reaches
// them all, which keeps the system's access free of overlaps.
struct LoadingPart {};

using LoadingNodes =
    engine::prelude::Query<engine::ui::Node&, engine::prelude::Optional<engine::ui::BackgroundGradient&>,
                           engine::prelude::Optional<const LoadingRoot&>, engine::prelude::Optional<const LoadingGlow&>,
                           engine::prelude::Optional<const LoadingFill&>, engine::prelude::With<LoadingPart>>;
using LoadingTexts =
    engine::prelude::Query<engine::ui::Text&, engine::prelude::Optional<const LoadingAct&>,
                           engine::prelude::Optional<const LoadingTitle&>, engine::prelude::Optional<const LoadingTwist&>,
                           engine::prelude::Optional<const LoadingStatus&>, engine::prelude::With<LoadingPart>>;

void update_loading_screen(engine::prelude::Local<LoadingScreenState> memory,
                           engine::prelude::Res<engine::time::RealTime> time,
                           engine::prelude::Res<visuals::environment::LevelLoading> loading,
                           engine::prelude::Res<WorldReady> ready, engine::prelude::Res<state::LoadedConfig> config,
                           engine::prelude::Res<engine::prelude::State<state::GameState>> state,
                           engine::prelude::Res<engine::prelude::NextState<state::GameState>> next, LoadingNodes nodes,
                           LoadingTexts texts);

}  // namespace kestrune::ui::loading

