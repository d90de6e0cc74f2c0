/*
 * Turns player input into the pose of one orbit camera. control_camera gathers clocks, window,
 * pointer and game state into a CameraInput, and steer_camera applies it to a copy of the rig. The
 * rig is the lasting state; the transform is derived from it through rig_transform, with shake
 * added to the result alone. fit_camera_to_map resets the zoom distance when the level index
 * changes, using the same formula for the pose.
 */
#include "input/camera.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/geometric.hpp>

#include "engine/audio/audio_plugin.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_plugin.hpp"

namespace kestrune::input {

using namespace engine::prelude;
using engine::input::KeyCode;
using engine::input::MouseButton;
using engine::render::Color;

Transform rig_transform(const MainCamera& rig) {
  const float cp = std::cos(rig.pitch), sp = std::sin(rig.pitch);
  const float cy = std::cos(rig.yaw), sy = std::sin(rig.yaw);
  Transform t;
  t.translation = rig.focus + rig.distance * glm::vec3(cp * sy, sp, cp * cy);
  t.rotation = glm::angleAxis(rig.yaw, glm::vec3(0, 1, 0)) * glm::angleAxis(-rig.pitch, glm::vec3(1, 0, 0));
  return t;
}

void spawn_main_camera(Commands commands) {
  const MainCamera rig;
  engine::render::Camera3d camera;
  camera.tonemapping = engine::render::Tonemapping::AgX;
  camera.grading.shadows = {0.9f, 1.0f, 1.0f, 1.0f, -0.01f};
  camera.grading.midtones = {1.1f, 1.08f, 1.0f, 1.0f, 0.0f};
  camera.grading.highlights = {1.0f, 1.0f, 1.0f, 1.03f, 0.0f};
  // Rig and transform come from the same value, so they agree before control_camera has run.
  commands.spawn(rig, rig_transform(rig), camera);

  engine::render::DirectionalLight sun;
  sun.color = Color::srgb(0.98f, 0.95f, 0.9f);
  sun.illuminance = 12000.0f;
  sun.shadows_enabled = true;
  sun.shadow_depth_bias = 0.02f;
  sun.shadow_normal_bias = 1.8f;
  sun.cascades = engine::render::build_cascades(2, 0.1f, 90.0f, 30.0f, 0.2f);
  Transform placed;
  // The right factor acts first: a turn of 0.6 about Y, then a tilt of -1.1 about X, the reverse
  // of the order in rig_transform.
  placed.rotation = glm::angleAxis(-1.1f, glm::vec3(1, 0, 0)) * glm::angleAxis(0.6f, glm::vec3(0, 1, 0));
  commands.spawn(sun, placed);
  commands.insert_resource(engine::audio::GlobalVolume{1.0f});
}

namespace {

// Two keys for the same direction count once, and opposite directions held together cancel to 0.
float held_axis(const engine::input::ButtonInput<KeyCode>& keys, KeyCode minus_a, KeyCode minus_b, KeyCode plus_a,
                KeyCode plus_b) {
  float v = 0.0f;
  if (keys.pressed(minus_a) || keys.pressed(minus_b)) v -= 1.0f;
  if (keys.pressed(plus_a) || keys.pressed(plus_b)) v += 1.0f;
  return v;
}

}  // namespace

std::optional<Transform> steer_camera(MainCamera& rig, DragRecord& drag, float& trauma, const CameraInput& in) {
  // The menu's slow turn comes before the guide check, so it goes on in the rig while the guide is
  // open. Everything below, shake decay included, waits until the guide closes.
  if (in.state == state::GameState::MainMenu) rig.yaw += 0.04f * in.real_delta;
  if (in.guide_open) return std::nullopt;

  // Wheel and drag panning use the yaw from here, before this frame's rotation input; the keys
  // further down take the yaw after it.
  const float c = std::cos(rig.yaw), s = std::sin(rig.yaw);
  const glm::vec3 right(c, 0.0f, -s), forward(-s, 0.0f, -c);
  // World units per logical pixel, growing with the zoom distance: at distance 28 and height 720
  // it is about 0.032, so a drag of 100 pixels moves the focus about 3.2.
  const float pan = rig.distance * 2.0f * 0.41421357f / std::max(in.window_height, 1.0f);
  // This gates scroll, pinch, rotation and the arming of a left drag. Orbiting with the right
  // button and the movement keys do not depend on it.
  const bool blocked = in.state == state::GameState::MainMenu || in.pointer_over_ui;
  // Motion arrives in physical pixels; the rule is written for logical ones.
  const glm::vec2 motion = in.input.mouse_motion / std::max(in.scale_factor, 1e-6f);

  if (!blocked) {
    for (const auto& wheel : in.input.wheel) {
      // Pixel scrolling pans, while line scrolling zooms by 2 units per line: from 28, one line up
      // gives 26.
      if (wheel.unit == engine::input::ScrollUnit::Pixel) {
        rig.focus += pan * (wheel.y * forward - wheel.x * right);
      } else if (wheel.y != 0.0f) {
        rig.distance = std::clamp(rig.distance - 2.0f * wheel.y, 10.0f, 50.0f);
      }
    }
    for (const auto& pinch : in.input.pinch) rig.distance = std::clamp(rig.distance * (1.0f - pinch.delta), 10.0f, 50.0f);
    for (const auto& rotation : in.input.rotation) rig.yaw += rotation.delta;  // radians already
  }

  const auto& buttons = in.input.mouse_buttons;
  if (buttons.pressed(MouseButton::Right)) {
    rig.yaw -= motion.x * 0.005f;
    // The upper limit of 1.4 stays below a quarter turn (about 1.57), so the camera cannot tip
    // over the top of the focus.
    rig.pitch = std::clamp(rig.pitch + motion.y * 0.005f, 0.2f, 1.4f);
  }
  // Whether a drag may pan is settled at the press and holds until release: one begun over a panel
  // never pans, and one begun on the ground goes on across a panel.
  if (buttons.just_pressed(MouseButton::Left)) {
    drag.travelled = 0.0f;
    drag.armed = !blocked && !in.build_armed && !in.ability_armed;
  }
  if (buttons.pressed(MouseButton::Left) && drag.armed) {
    // This sums the path length, not the distance from the press. After moves of 4 and 3 pixels
    // the total is 7, so the second move pans by its own 3 pixels and the first 4 are not made up.
    drag.travelled += glm::length(motion);
    if (drag.travelled > 6.0f) rig.focus += pan * (motion.y * forward - motion.x * right);
  } else if (!buttons.pressed(MouseButton::Left)) {
    drag.armed = false;
  }

  const auto& keys = in.input.keys;
  // W is the minus side because the vector (sy, 0, cy) points from the focus back towards the
  // camera.
  const float fwd = held_axis(keys, KeyCode::W, KeyCode::ArrowUp, KeyCode::S, KeyCode::ArrowDown);
  const float side = held_axis(keys, KeyCode::A, KeyCode::ArrowLeft, KeyCode::D, KeyCode::ArrowRight);
  if (fwd != 0.0f || side != 0.0f) {
    const float cy = std::cos(rig.yaw), sy = std::sin(rig.yaw);
    glm::vec3 d = side * glm::vec3(cy, 0.0f, -sy) + fwd * glm::vec3(sy, 0.0f, cy);
    // Normalising keeps a diagonal at the same 15 units per second as a single key.
    if (glm::length(d) > 0.0f) d = glm::normalize(d);
    rig.focus += d * 15.0f * in.game_delta;
  }

  // The map is centred on the origin, so the limits are symmetric with a margin of 3: 20 cells of
  // size 2 allow -23 to 23. A width of 0 would pin the focus near the origin, hence the check.
  if (in.map && in.map->width != 0) {
    const float hx = static_cast<float>(in.map->width) * in.map->cell_size * 0.5f + 3.0f;
    const float hz = static_cast<float>(in.map->depth) * in.map->cell_size * 0.5f + 3.0f;
    rig.focus.x = std::clamp(rig.focus.x, -hx, hx);
    rig.focus.z = std::clamp(rig.focus.z, -hz, hz);
  }

  Transform placed = rig_transform(rig);
  if (trauma > 0.0f) {
    const float t = in.real_elapsed;
    // Squaring makes small shakes fade quickly: trauma 1 gives an amplitude of 0.45, trauma 0.5
    // only 0.1125. At 1.6 per second, full trauma is gone after 0.625 seconds.
    const float a = trauma * trauma * 0.45f;
    placed.translation += a * glm::vec3(std::sin(38.0f * t), std::cos(1.3f * 38.0f * t), std::sin(0.7f * 38.0f * t));
    trauma = std::max(trauma - 1.6f * in.real_delta, 0.0f);
  }
  return placed;
}

void control_camera(Query<MainCamera&, Transform&> cameras, std::optional<Res<engine::input::InputState>> input,
                    Res<engine::time::VirtualTime> game_time, Res<engine::time::RealTime> real_time,
                    ResMut<visuals::environment::CameraShake> shake, Res<State<state::GameState>> state,
                    std::optional<Res<ui::field_guide::FieldGuide>> guide, Res<ui::theme::PointerOverUi> pointer,
                    Res<state::SelectedBuild> build, Res<ui::AbilityTargeting> targeting,
                    std::optional<Res<map::MapGrid>> map, std::optional<Res<engine::window::PrimaryWindow>> window,
                    Local<DragRecord> drag) {
  auto camera = cameras.single();
  if (!camera) return;
  auto& [rig, transform] = *camera;

  static const engine::input::InputState no_input;  // a headless game still turns and shakes
  CameraInput in{input ? **input : no_input};
  in.game_delta = game_time->delta_secs();
  in.real_delta = real_time->delta_secs();
  in.real_elapsed = real_time->elapsed_secs();
  in.state = state->get();
  in.guide_open = guide && (*guide)->open;
  in.pointer_over_ui = pointer->value;
  in.build_armed = build->tower.has_value();
  in.ability_armed = targeting->armed;
  in.map = map ? &**map : nullptr;
  if (window) {
    const float factor = (*window)->scale_factor > 0.0f ? (*window)->scale_factor : 1.0f;
    in.scale_factor = factor;
    // Height in logical pixels, matching the scaled mouse motion: 1440 physical pixels at a factor
    // of 2 give 720.
    in.window_height = std::max(static_cast<float>((*window)->physical_size.y) / factor, 1.0f);
  }

  float trauma = shake.get().trauma;
  // The rule runs on copies, and the results are written back only where they differ, so an idle
  // frame leaves rig, shake and transform untouched.
  MainCamera next = rig.get();
  const auto placed = steer_camera(next, drag.operator*(), trauma, in);
  rig.set_if_neq(next);
  if (trauma != shake.get().trauma) shake->trauma = trauma;
  if (placed) transform.set_if_neq(*placed);
}

// A map of 20 by 12 cells of size 2 spans 40 and gives 28.8. Small maps are treated as 24 wide, so
// the result is never below 17.28.
float fitted_distance(const map::MapGrid& map) {
  const float cells = static_cast<float>(std::max(map.width, map.depth));
  return std::max(cells * map.cell_size, 24.0f) * 0.72f;
}

void fit_camera_to_map(std::optional<Res<map::MapGrid>> map, Res<state::LevelState> level,
                       Query<MainCamera&, Transform&> cameras, Local<std::optional<std::size_t>> last_fitted) {
  // Returning before the level is recorded lets the fit be tried again on later frames, until the
  // map has cells.
  if (!map || (*map)->width == 0) return;
  // The empty initial value equals no level, so level 0 is fitted too. While the index stays the
  // same, the player's own zoom is kept.
  if (*last_fitted == level->level) return;
  *last_fitted = level->level;
  auto camera = cameras.single();
  if (!camera) return;
  auto& [rig, transform] = *camera;
  rig->distance = fitted_distance(**map);
  transform.set_if_neq(rig_transform(rig.get()));
}

}  // namespace kestrune::input
