/*
 * Plays the closing scene around the last point of the main path, where the keep is taken to
 * stand. Outside the two result states it resets its record, so the next result begins from zero.
 * Within them it advances the time, moves the camera and, whenever the due time has passed, emits
 * one effect and sets the next due time.
 */
#include "ui/juice/finale.hpp"

#include <algorithm>
#include <cmath>

#include "visuals/vfx/presets/ability.hpp"

namespace kestrune::ui::juice {

using namespace engine::prelude;
using state::GameState;

namespace {

// Each step covers the fraction k of the remaining way, capped at 1 so that a long frame lands on
// the target instead of overshooting. The target offset follows the yaw, which keeps growing, and
// that turns the glide into an orbit.
void glide_camera(input::MainCamera& camera, glm::vec3 keep, float dt, bool victory) {
  const float k = std::min(0.9f * dt, 1.0f);
  const float y = camera.yaw;
  const glm::vec3 target{keep.x - 4.2f * std::cos(y), keep.y + 1.2f, keep.z + 4.2f * std::sin(y)};
  camera.focus += (target - camera.focus) * k;
  camera.distance += ((victory ? 12.0f : 10.5f) - camera.distance) * k;
  camera.pitch += (0.4f - camera.pitch) * k;
  camera.yaw += 0.06f * dt;
}

// Float to u32 as the effects count it: truncated, negatives and NaN as 0.
std::uint32_t hundredths(float time) {
  const float h = time * 100.0f;
  if (!(h > 0.0f)) return 0;
  if (h >= 4294967296.0f) return 0xffffffffu;
  return static_cast<std::uint32_t>(h);
}

}  // namespace

void run_finale(Res<engine::time::RealTime> time, Res<State<GameState>> game_state, Res<map::MapGrid> map_grid,
                ResMut<Finale> finale, ResMut<visuals::vfx::Vfx> vfx, Query<input::MainCamera&> cameras) {
  const GameState state = game_state->get();
  if (state != GameState::GameOver && state != GameState::Victory) {
    if (finale.get().outcome != Finale::none) *finale = Finale{};
    return;
  }
  const auto& path = map_grid->main_path;
  if (path.empty()) return;
  const glm::vec3 keep = path.back();
  const bool victory = state == GameState::Victory;
  const std::uint8_t outcome = victory ? Finale::victory : Finale::defeat;
  // A changed outcome restarts the clock, with the first effect due after 0.3 s.
  if (finale.get().outcome != outcome) *finale = Finale{0.0f, 0.3f, outcome};
  const float dt = time->delta_secs();
  finale->time += dt;
  for (auto camera : cameras) {
    glide_camera(*camera, keep, dt, victory);
    break;
  }
  Finale& f = *finale;
  if (f.time < f.next) return;
  const std::uint32_t s = hundredths(f.time);
  // The offsets are scattered by arithmetic on the time, within -3.0 to 2.9. At 1.00 s, s is 100:
  // 3700 % 60 is 40, so a is 1.0, and 5300 % 60 is 20, so b is -1.0.
  const float a = static_cast<float>((37u * s) % 60u) / 10.0f - 3.0f;
  const float b = static_cast<float>((53u * s) % 60u) / 10.0f - 3.0f;
  if (victory) {
    // Fireworks end after 9 s, whereas the smoke goes on for as long as the defeat state lasts.
    if (f.time >= 9.0f) return;
    visuals::vfx::finale_firework(*vfx, {keep.x + a, keep.y + 5.0f + static_cast<float>(s % 3u), keep.z + b}, s);
    f.next = f.time + 0.35f + 0.08f * static_cast<float>((7u * s) % 5u);
  } else {
    visuals::vfx::finale_keep_smoke(*vfx, {keep.x + 0.3f * a, keep.y, keep.z + 0.3f * b});
    f.next = f.time + 0.25f;
  }
}

}  // namespace kestrune::ui::juice
