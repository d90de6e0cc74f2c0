/*
 * Copies the renderer's compile count into a shared atomic after each draw, and shows the window
 * once that count settles or time runs out.
 */
#include "ui/mod/render_ready.hpp"

#include "ui/loading/world_ready.hpp"

namespace kestrune::ui {

using namespace engine::prelude;

void count_render_entries(Res<engine::render::RenderStats> stats, Res<RenderReadyProbe> probe) {
  probe->count->store(stats->last.shader_variants_compiled, std::memory_order_relaxed);
}

// If the probe was last non-zero on frame 5, quiet reaches 3 on frame 8 and the window shows then.
bool reveal_step(RevealState& state, std::optional<std::uint32_t> probe, float real_delta) {
  if (state.revealed) return true;
  state.frames += 1;
  // The first delta is left out, so time spent before the first frame does not use up the limit.
  if (state.frames > 1) state.elapsed += real_delta;
  // A missing probe counts as quiet.
  state.quiet = probe && *probe != 0 ? 0 : state.quiet + 1;
  state.revealed = (state.frames >= 6 && state.quiet >= 3) || state.elapsed > 2.0f;
  return state.revealed;
}

void reveal_window(Res<engine::time::RealTime> time, std::optional<Res<RenderReadyProbe>> probe,
                   std::optional<ResMut<engine::window::PrimaryWindow>> window, Local<RevealState> state) {
  if (state->revealed) return;
  const std::optional<std::uint32_t> count = probe ? std::optional((*probe)->load()) : std::nullopt;
  if (!reveal_step(*state, count, time->delta_secs())) return;
  if (window) (*window)->settings.visible = true;
}

void add_render_ready_probe(App& app) {
  app.insert_resource(RenderReadyProbe{});
  app.init_resource<loading::WorldReady>();
  // Checked once, so the renderer's resource must exist before this call.
  if (app.world().contains_resource<engine::render::RenderStats>()) {
    // Added after the renderer's own system, so it runs after the frame is drawn.
    app.add_systems(engine::render::Render, system(count_render_entries, "count_render_entries"));
  }
}

}  // namespace kestrune::ui
