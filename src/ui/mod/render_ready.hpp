#pragma once
// The renderer's count of work still waiting, carried to the game side, and the window reveal
// that waits for it to settle.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/prelude.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/window/window_plugin.hpp"

namespace kestrune::ui {

// Shader variants the renderer compiled in its last frame; 0 means nothing was waiting.
struct RenderReadyProbe {
  std::shared_ptr<std::atomic<std::uint32_t>> count = std::make_shared<std::atomic<std::uint32_t>>(0);
  std::uint32_t load() const { return count->load(std::memory_order_relaxed); }
};

// Render schedule, after the frame is drawn: stores the frame's count in the probe.
void count_render_entries(engine::prelude::Res<engine::render::RenderStats> stats,
                          engine::prelude::Res<RenderReadyProbe> probe);

struct RevealState {
  std::uint32_t frames = 0;
  std::uint32_t quiet = 0;  // frames in a row with a zero probe
  float elapsed = 0.0f;     // real seconds from the second frame on
  bool revealed = false;
};

// One frame of the reveal rule; true once the window should be shown (and from then on).
bool reveal_step(RevealState& state, std::optional<std::uint32_t> probe, float real_delta);

// Last schedule: sets the window visible once six frames ran with three quiet ones in a row, or
// after a little over 2 s.
void reveal_window(engine::prelude::Res<engine::time::RealTime> time,
                   std::optional<engine::prelude::Res<RenderReadyProbe>> probe,
                   std::optional<engine::prelude::ResMut<engine::window::PrimaryWindow>> window,
                   engine::prelude::Local<RevealState> state);

// Inserts the probe and WorldReady; with a renderer, counts its frames into the probe.
void add_render_ready_probe(engine::app::App& app);

}  // namespace kestrune::ui
