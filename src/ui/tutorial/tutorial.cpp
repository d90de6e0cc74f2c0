/*
 * Drives the tutorial as a small step machine. Each frame run_tutorial checks tutorial_may_run,
 * starts the machine if it is idle, gathers a Progress from the simulation, the selection and the
 * camera, and lets next_step choose the step. Only a change of step touches the text and the
 * highlights. The Tutorial resource holds all the state between frames, and the finished flag in
 * the save data keeps the tutorial from starting again.
 */
#include "ui/tutorial/tutorial.hpp"

#include <cmath>

#include <glm/geometric.hpp>

namespace kestrune::ui::tutorial {

using namespace engine::prelude;
using engine::render::Color;
using state::GameState;

namespace {

const Color highlight_gold = Color::srgb(0.95f, 0.76f, 0.36f);



// Same order as Tutorial::reference: the focus first, the distance at index 3, where moved reads
// it.
std::array<float, 4> pose(const input::MainCamera& camera) {
  return {camera.focus.x, camera.focus.y, camera.focus.z, camera.distance};
}

// Panned by more than 1.5 or zoomed by more than 2 since the reference; turning does not count.
bool moved(const std::array<float, 4>& reference, const input::MainCamera& camera) {
  const glm::vec3 focus{reference[0], reference[1], reference[2]};
  return glm::distance(camera.focus, focus) > 1.5f || std::abs(camera.distance - reference[3]) > 2.0f;
}

struct Progress {
  const kr_sim::sim::Sim& sim;
  const state::SelectedBuild& build;
  bool selected_tower;
  bool upgraded;
  bool guide_open;
  bool moved;
  float timer;
};

// The step after `step`, the same one while it waits, or not_running when the tutorial is done.
std::uint8_t next_step(std::uint8_t step, const Progress& p) {
  // A standing tower takes steps 1 and 2 straight to 3, whatever is selected for building.
  const bool built = !p.sim.towers.empty();
  switch (step) {
    case 0: return p.timer > 9.0f || p.moved ? 1 : 0;
    case 1: return built ? 3 : p.build.tower ? 2 : 1;
    // The same rule as step 1, so dropping the build choice leads from step 2 back to step 1.
    case 2: return built ? 3 : p.build.tower ? 2 : 1;
    case 3: return p.sim.wave_active ? 4 : 3;
    // A selected tower counts only after 4 seconds, so a selection left from before does not skip
    // the step at once. An upgrade or a later wave moves on immediately.
    case 4: return p.upgraded || (p.timer > 4.0f && p.selected_tower) || p.sim.wave_index > 1 ? 5 : 4;
    case 5: return p.timer > 10.0f || p.guide_open ? not_running : 5;
    default: return step;
  }
}

void highlight(Commands& commands, Entity e, const OutlineQuery& outlines) {
  commands.entity(e).insert(hud::TutorialHighlight{});
  // An outline that is already there is kept, since a second insert would replace its width and
  // offset; the pulse sets its colour.
  if (!outlines.get(e)) commands.entity(e).insert(engine::ui::Outline{3, 3, highlight_gold});
}

}  // namespace

bool tutorial_may_run(const TutorialInputs& in) {
  // Paused is allowed so that a pause does not reset the progress. Capture mode blocks the
  // tutorial unless capture_tutorial is set too.
  return !in.save.tutorial_done && in.save.unlocked_levels <= 1 && in.level == 0 &&
         (in.state == GameState::Gameplay || in.state == GameState::Paused) && !in.loading && !in.intro_busy &&
         !in.autopilot && (!in.modes.capture || in.modes.capture_tutorial);
}

void run_tutorial(Res<engine::time::RealTime> time, ResMut<Tutorial> tutorial, ResMut<save::SaveData> save,
                  Res<State<GameState>> game_state, Res<state::LevelState> level,
                  Res<visuals::environment::LevelLoading> loading, Res<visuals::cinematics::Cinematics> cinematics,
                  std::optional<Res<state::Autopilot>> autopilot, std::optional<Res<theme::UiAssets>> assets,
                  Res<state::LaunchModes> modes, Res<kr_sim::sim::Sim> sim, Res<state::SelectedBuild> build,
                  Res<state::SelectedEntity> selected, std::optional<Res<field_guide::FieldGuide>> guide,
                  Query<const input::MainCamera&> cameras, Query<const towers::Tower&> tower_views, CardQuery cards,
                  StartWaveQuery start_wave, PanelQuery panels, TextQuery texts, HighlightQuery highlights,
                  OutlineQuery outlines, Commands commands) {
  const TutorialInputs in{save.get(),         game_state->get(), level->level, loading->active,
                          cinematics->intro_busy(), autopilot && (*autopilot)->active, *modes};
  if (!tutorial_may_run(in)) {
    // The reset happens only when something is left to reset, so frames without a tutorial queue
    // no commands.
    if (tutorial.get().step != not_running || !panels.is_empty()) {
      despawn_tutorial_panel(commands, panels, highlights, outlines);
      *tutorial = Tutorial{};
    }
    return;
  }
  const auto camera = cameras.single();
  // Until the assets and the camera are there nothing starts, and the timer of a running step
  // stands still.
  if (!assets || !camera) return;
  const kr_sim::sim::Sim& s = *sim;
  Tutorial& t = *tutorial;

  // A panel queued in this frame is not in the text query yet.
  std::optional<Entity> new_text;
  if (t.step == not_running) {
    // The start follows the state of the battle: a running wave begins at step 4, a standing tower
    // at step 3, an empty field at step 0.
    t.step = s.wave_active ? 4 : !s.towers.empty() ? 3 : 0;
    t.timer = 0.0f;
    t.reference = pose(*camera);
    new_text = spawn_tutorial_panel(commands, **assets, t.step);
  }
  t.timer += time->delta_secs();

  bool camera_moved = false;
  // For the first 0.6 seconds of step 0 the reference follows the camera, so movement in that time
  // does not count as the player looking around.
  if (t.step == 0 && t.timer < 0.6f)
    t.reference = pose(*camera);
  else
    camera_moved = t.reference && moved(*t.reference, *camera);

  bool upgraded = false;
  for (const towers::Tower& view : tower_views) upgraded = upgraded || view.level >= 2;
  // A selected entity that is not a tower, or no longer one, does not count.
  const bool selected_tower = selected->entity && tower_views.get(*selected->entity);
  const std::uint8_t next = next_step(
      t.step, {s, *build, selected_tower, upgraded, guide && (*guide)->open, camera_moved, t.timer});
  if (next == t.step) return;

  // Old highlights are cleared before new ones are queued; the other way round, the clearing could
  // undo a highlight on the same node.
  clear_tutorial_highlights(commands, highlights, outlines);
  // A start picks step 0, 3 or 4, and none of these leads straight to the end, so a panel queued
  // in this same frame never has to be despawned here.
  if (next == not_running) {
    save->tutorial_done = true;
    despawn_tutorial_panel(commands, panels, highlights, outlines);
    t = Tutorial{};
    return;
  }
  t.step = next;
  t.timer = 0.0f;
  for (Entity e : texts) commands.entity(e).insert(engine::ui::Text{step_text(next)});
  // A start can advance at once: begun at step 4 with a level 2 tower, it goes to step 5 in the
  // same frame, and the queued panel needs the newer text.
  if (new_text) commands.entity(*new_text).insert(engine::ui::Text{step_text(next)});
  if (next == 1 && !s.config->towers.empty()) {
    for (auto [e, card] : cards)
      if (card.tower == s.config->towers.front().id) {
        highlight(commands, e, outlines);
        break;
      }
  } else if (next == 3) {
    for (Entity e : start_wave) {
      highlight(commands, e, outlines);
      break;
    }
  }
}

void pulse_tutorial_highlight(Res<engine::time::RealTime> time,
                              Query<engine::ui::Outline&, With<hud::TutorialHighlight>> outlines) {
  // The absolute sine repeats every pi / 4 seconds, about 0.79.
  const float alpha = std::abs(std::sin(4.0f * time->elapsed_secs())) * 0.55f + 0.45f;
  outlines.for_each([&](Mut<engine::ui::Outline> outline) {
    engine::ui::Outline next = outline.get();
    next.color = highlight_gold;
    next.color.a = alpha;
    outline.set_if_neq(next);
  });
}

}  // namespace kestrune::ui::tutorial
