/*
 * Flies the camera along the enemy path at a level start and hands it over to the overview pose.
 * The per-frame system first cleans up an outdated flight, then waits for a finished world,
 * decides once whether an intro is due, and stores the smoothed path and end pose in Cinematics.
 * From then on each frame derives the rig from the elapsed real time; only the heading carries
 * over from frame to frame. A press or the time limit puts the rig exactly on the end pose and
 * removes the title.
 */
#include "visuals/cinematics/intro.hpp"

#include "input/camera.hpp"
#include "ui/theme/builders.hpp"

#include "engine/ui/style.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace kestrune::visuals::cinematics {
namespace {

using engine::ecs::Entity;
using engine::render::Color;

// Eases 0 to 1 with no slope at either end, so motions start and stop softly. The input must
// already lie in 0 to 1; beyond that the curve turns back.
float smooth(float x) { return x * x * (3.0f - 2.0f * x); }

// The heading that looks along the ground direction (dx, dz); straight towards -Z when it has
// no length.
float heading(float dx, float dz) {
  const float length = std::hypot(dx, dz);
  // A zero length makes this infinite, which the check below catches before it can turn the
  // products into NaN.
  const float inverse = 1.0f / length;
  if (!(std::isfinite(inverse) && inverse > 0.0f)) return std::atan2(-0.0f, -1.0f);
  // Yaw 0 looks along -Z and (1, 0) gives -pi/2, the same convention as the start yaw in
  // flight_path.
  return std::atan2(-dx * inverse, -dz * inverse);
}

// Replaces each segment by its quarter and three-quarter points and keeps both ends, so n points
// become 2n. The input must not be empty.
std::vector<glm::vec3> cut_corners(const std::vector<glm::vec3>& points) {
  std::vector<glm::vec3> out;
  out.reserve(2 * points.size());
  out.push_back(points.front());
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    out.push_back(0.75f * points[i] + 0.25f * points[i + 1]);
    out.push_back(0.25f * points[i] + 0.75f * points[i + 1]);
  }
  out.push_back(points.back());
  return out;
}

// Both texts start with alpha 0 and carry IntroTitle, through which the running flight fades them.
// The returned root is what end_flight later removes together with its children.
Entity spawn_title(engine::ecs::Commands& commands, const ui::theme::UiAssets& fonts, std::size_t number,
                   std::string_view title) {
  engine::ui::Node root;
  root.position_type = engine::ui::PositionType::Absolute;
  root.left = engine::ui::Val::px(0);
  root.right = engine::ui::Val::px(0);
  root.top = engine::ui::Val::percent(20);
  root.flex_direction = engine::ui::FlexDirection::Column;
  root.align_items = engine::ui::AlignItems::Center;
  root.row_gap = engine::ui::Val::px(6);
  const engine::ui::TextShadow shadow{{4.0f, 4.0f}, Color::linear(0.0f, 0.0f, 0.0f, 0.75f)};
  auto entity = commands.spawn(root, engine::ui::GlobalZIndex{30}, map::MapTile{});
  entity.with_children([&](auto& children) {
    ui::theme::spawn_bundle(children,
                            ui::theme::text_bundle("LEVEL " + std::to_string(number), fonts.title_font, 26.0f,
                                                   Color::srgb(0.93f, 0.89f, 0.82f, 0.0f)),
                            engine::ui::Node{}, shadow, IntroTitle{});
    ui::theme::spawn_bundle(children,
                            ui::theme::text_bundle(std::string(title), fonts.heavy_font, 64.0f,
                                                   Color::srgb(0.95f, 0.76f, 0.36f, 0.0f)),
                            engine::ui::Node{}, shadow, IntroTitle{});
  });
  return entity.id();
}

void set_pose(input::MainCamera& rig, const input::MainCamera& pose) {
  rig.focus = pose.focus;
  rig.distance = pose.distance;
  rig.pitch = pose.pitch;
  rig.yaw = pose.yaw;
}

}  // namespace

FlightPath flight_path(std::span<const glm::vec3> main_path) {
  std::vector<glm::vec3> points;
  points.reserve(main_path.size() + 1);
  for (const glm::vec3& p : main_path) points.push_back({p.x, 0.4f, p.z});
  const glm::vec3 step = points[1] - points[0];
  const float length = glm::length(step);
  // If the first two points coincide there is no direction to normalise, so +Z stands in and
  // avoids a division by zero.
  const glm::vec3 dir = length > 0.0f ? step / length : glm::vec3(0.0f, 0.0f, 1.0f);
  points.insert(points.begin(), points.front() - 2.0f * dir);
  // Every pass doubles the count: 4 path points plus the lead-in make 5, and four passes turn them
  // into 80.
  for (int pass = 0; pass < 4; ++pass) points = cut_corners(points);
  return {std::move(points), std::atan2(-dir.x, -dir.z)};
}

glm::vec3 point_along(std::span<const glm::vec3> path, float fraction) {
  if (path.empty()) return glm::vec3(0.0f);
  float total = 0.0f;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) total += glm::distance(path[i], path[i + 1]);
  float left = std::clamp(fraction, 0.0f, 1.0f) * total;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const float piece = glm::distance(path[i], path[i + 1]);
    // With segments of length 3 and 1, fraction 0.875 leaves 3.5: the first uses up 3, and 0.5
    // lands halfway along the second. The length check keeps repeated points from dividing by
    // zero.
    if (left <= piece && piece > 0.0f) return path[i] + (path[i + 1] - path[i]) * (left / piece);
    left -= piece;
  }
  // Reached by a single-point path, or when rounding leaves a small remainder after the last
  // segment.
  return path.back();
}

float wrap_angle(float a) {
  const float two_pi = glm::two_pi<float>();
  // fmod keeps the sign of its input, hence the correction for negatives below. For example 3.5
  // becomes 6.64, then 0.36, and returns about -2.78.
  float r = std::fmod(a + glm::pi<float>(), two_pi);
  if (r < 0.0f) r += two_pi;
  return r - glm::pi<float>();
}

float title_alpha(float elapsed) {
  // Fade-in times remaining fade-out: half visible at 0.7 s and again at 4.05 s, and fully visible
  // between the two ramps.
  return smooth(std::clamp((elapsed - 0.4f) / 0.6f, 0.0f, 1.0f)) *
         (1.0f - smooth(std::clamp((elapsed - 3.6f) / 0.9f, 0.0f, 1.0f)));
}

std::string_view level_title(std::string_view name) {
  const auto colon = name.find(": ");
  // The result is a view into the name, so the name must outlive it.
  return colon == std::string_view::npos ? name : name.substr(colon + 2);
}

bool wants_intro(const state::LaunchModes& modes, bool wave_active, std::optional<std::size_t> intro_level,
                 std::size_t level) {
  if (modes.capture && !modes.capture_intro) return false;
  if (wave_active) return false;
  // An empty intro_level differs from every level, so the first start after the menu qualifies,
  // while restarting the same level does not repeat the intro.
  return intro_level != level;
}

input::MainCamera overview_pose(const map::MapGrid& map) {
  input::MainCamera pose;
  pose.focus = glm::vec3(0.0f);
  pose.distance = input::fitted_distance(map);
  pose.pitch = 0.9f;
  pose.yaw = 0.0f;
  return pose;
}

bool any_press(const engine::input::InputState& input) {
  using engine::input::KeyCode;
  using engine::input::MouseButton;
  for (std::size_t k = 0; k < static_cast<std::size_t>(KeyCode::Count); ++k)
    if (input.keys.just_pressed(static_cast<KeyCode>(k))) return true;
  for (std::size_t b = 0; b < static_cast<std::size_t>(MouseButton::Count); ++b)
    if (input.mouse_buttons.just_pressed(static_cast<MouseButton>(b))) return true;
  return false;
}

void run_intro_camera(engine::prelude::Res<engine::prelude::State<state::GameState>> state,
                      engine::prelude::Res<environment::LevelLoading> loading,
                      engine::prelude::Res<ui::loading::WorldReady> ready,
                      engine::prelude::Res<map::MapGrid> map, engine::prelude::Res<kr_sim::sim::Sim> sim,
                      engine::prelude::Res<state::LevelState> level, engine::prelude::Res<state::LoadedConfig> config,
                      engine::prelude::Res<state::LaunchModes> modes,
                      engine::prelude::Res<engine::time::RealTime> real_time,
                      std::optional<engine::prelude::Res<engine::input::InputState>> input,
                      std::optional<engine::prelude::Res<ui::theme::UiAssets>> ui_assets,
                      engine::prelude::ResMut<Cinematics> cinematics,
                      engine::prelude::Query<input::MainCamera&> cameras,
                      engine::prelude::Query<engine::ui::TextColor&, engine::prelude::With<IntroTitle>> titles,
                      engine::prelude::Query<const engine::ui::Node&> nodes, engine::prelude::Commands commands) {
  // Runs before every early return, so the flag lasts until this system's next run and no longer.
  if (cinematics.get().input_taken) cinematics->input_taken = false;
  const auto end_flight = [&] {
    // The title may already be gone along with its world, so it is looked up before being
    // despawned.
    if (nodes.contains(cinematics.get().title)) commands.entity(cinematics.get().title).despawn_recursive();
    cinematics->flight.reset();
    cinematics->title = Entity::placeholder();
  };
  // A flight left running when another world is being built belongs to the old level.
  if (cinematics.get().flight && loading->active) {
    end_flight();
    return;
  }
  if (state->get() != state::GameState::Gameplay) return;
  const auto camera = cameras.single();
  if (!camera) return;
  input::MainCamera& rig = *camera.value;

  if (!cinematics.get().flight) {
    // The loading card lifts only once the world is ready; a flight begun earlier runs unseen.
    if (!cinematics.get().intro_pending || loading->active || !ready->ready || map->main_path.size() < 2) return;
    // Cleared only after all the waiting conditions hold, so an unready world is tried again next
    // frame, and before the decision, so each world is decided once.
    cinematics->intro_pending = false;
    cinematics->stage_pending = false;
    const input::MainCamera overview = overview_pose(*map);
    if (!wants_intro(*modes, sim->wave_active, cinematics.get().intro_level, level->level)) {
      set_pose(rig, overview);
      return;
    }
    if (!ui_assets) return;
    FlightPath path = flight_path(map->main_path);
    const auto& levels = (*config)->levels;
    // Past the last level the title stays on the last one: with 5 levels, level 7 shows index 4 as
    // "LEVEL 5". intro_level below still stores the unclamped number.
    const std::size_t shown = levels.empty() ? 0 : std::min(levels.size() - 1, level->level);
    const std::string_view title = levels.empty() ? std::string_view{} : level_title(levels[shown].name);
    Cinematics& c = *cinematics;
    c.intro_level = level->level;
    c.flight = std::move(path.points);
    c.title = spawn_title(commands, **ui_assets, shown + 1, title);
    c.end_focus = overview.focus;
    c.end_distance = overview.distance;
    c.end_pitch = overview.pitch;
    c.end_yaw = overview.yaw;
    c.elapsed = 0.0f;
    c.yaw = path.start_yaw;
  }

  Cinematics& c = *cinematics;
  const float dt = real_time->delta_secs();
  c.elapsed += dt;
  if ((input && any_press(**input)) || c.elapsed / intro_seconds >= 1.0f) {
    // Stays false when the flight merely runs out, so hotkeys and world clicks are held back only
    // for a real press.
    c.input_taken = input && any_press(**input);
    set_pose(rig, {c.end_focus, c.end_yaw, c.end_pitch, c.end_distance});
    end_flight();
    return;
  }
  const float u = c.elapsed / intro_seconds;
  // The rise to the overview starts at 55% of the time, about 3.6 s, while the path itself is
  // finished at 72%, about 4.7 s, so the two motions overlap.
  const float a = std::clamp((u - 0.55f) / 0.45f, 0.0f, 1.0f);
  const float b = std::clamp(u / 0.72f, 0.0f, 1.0f);
  const float w = smooth(b);
  const std::vector<glm::vec3>& flight = *c.flight;
  const glm::vec3 p = point_along(flight, w);
  // The heading spans from slightly behind to well ahead, so the camera turns into bends early. At
  // the path's end the point behind still supplies a direction.
  const glm::vec3 ahead = point_along(flight, std::min(w + 0.14f, 1.0f));
  const glm::vec3 behind = point_along(flight, std::max(w - 0.02f, 0.0f));
  const float target = heading(ahead.x - behind.x, ahead.z - behind.z);
  // Exponential easing keeps the turning rate independent of the frame rate. Wrapping picks the
  // short way round: from 3.0 to -3.0 the difference of -6.0 becomes about 0.28.
  c.yaw += (1.0f - std::exp(-1.6f * dt)) * wrap_angle(target - c.yaw);
  const float k = smooth(a);
  // With k at 0 the rig follows the path at distance 6.5 and pitch 0.32; at 1 it matches the
  // stored end pose, so ending the flight causes no jump.
  rig.focus = p * (1.0f - k) + c.end_focus * k;
  rig.distance = 6.5f + (c.end_distance - 6.5f) * k;
  rig.pitch = 0.32f + (c.end_pitch - 0.32f) * k;
  rig.yaw = c.yaw + wrap_angle(c.end_yaw - c.yaw) * k;
  const float alpha = title_alpha(c.elapsed);
  titles.for_each([&](auto color) {
    // Skips the write while the alpha holds steady, as it does between the two fades.
    if (color.get().color.a != alpha) color->color.a = alpha;
  });
}

}  // namespace kestrune::visuals::cinematics
