/*
 * Checks steer_camera, rig_transform and fitted_distance directly, with no world, window or
 * renderer. A test writes input and flags into a Steer, calls frame(), and reads back the rig, the
 * shake trauma or the returned transform. The rig, drag record and trauma live in Steer and carry
 * over from one frame to the next, so multi-frame gestures depend on the order of the calls. The
 * expected numbers assume the default rig: focus at the origin, yaw 0, pitch 0.9 and distance 28.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "input/camera.hpp"

namespace kestrune::input {
namespace {

using engine::input::KeyCode;
using engine::input::MouseButton;
using state::GameState;

// Compares per axis, so a failure names the component that is off.
void expect_vec_near(glm::vec3 got, glm::vec3 want, float eps, const char* what = "") {
  EXPECT_NEAR(got.x, want.x, eps) << what;
  EXPECT_NEAR(got.y, want.y, eps) << what;
  EXPECT_NEAR(got.z, want.z, eps) << what;
}

// The input is declared before `in`, which is built on it and has to see later changes to it. A
// copied Steer would not be independent for that reason.
struct Steer {
  engine::input::InputState input;
  CameraInput in{input};
  MainCamera rig;
  DragRecord drag;
  float trauma = 0.0f;
  Steer() {
    in.state = GameState::Gameplay;
    in.game_delta = in.real_delta = 1.0f / 60.0f;
  }
  // Steering comes before begin_frame, so it sees what the test has just written. Held buttons
  // last into the next frame, which the drag test relies on.
  std::optional<engine::prelude::Transform> frame() {
    auto placed = steer_camera(rig, drag, trauma, in);
    input.begin_frame();
    return placed;
  }
};

// At pitch 0.9 and distance 28 the height is 28 sin 0.9 = 21.933 and the depth 28 cos 0.9 =
// 17.405.
TEST(Camera, TheStartPoseLooksAtTheOrigin) {
  const auto t = rig_transform(MainCamera{});
  expect_vec_near(t.translation, {0.0f, 21.933f, 17.405f}, 1e-3f);
  const glm::vec3 forward = t.rotation * glm::vec3(0, 0, -1);
  expect_vec_near(forward, -glm::normalize(t.translation), 1e-5f);
}

TEST(Camera, KeysPanAtFifteenUnitsASecondOfGameTime) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    float game_delta;
    glm::vec3 moved;
  };
  // Two keys at right angles share the speed of 15, so a diagonal is no faster: 10.607 on each
  // axis.
  const float d = 15.0f / std::sqrt(2.0f);
  const Case cases[] = {
      {"W and D", {KeyCode::W, KeyCode::D}, 1.0f, {d, 0, -d}},
      {"W and S cancel", {KeyCode::W, KeyCode::S}, 1.0f, {0, 0, 0}},
      {"arrow up at speed 4", {KeyCode::ArrowUp}, 4.0f, {0, 0, -60}},
      {"paused clock", {KeyCode::A}, 0.0f, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    Steer s;
    s.in.game_delta = c.game_delta;
    s.in.pointer_over_ui = true;  // keys pan over panels too
    for (KeyCode k : c.keys) s.input.keys.press(k);
    s.frame();
    expect_vec_near(s.rig.focus, c.moved, 1e-3f, c.what);
  }
}

// The first frame moves exactly 6 pixels, which is not yet a drag. The next 2 pixels pan by about
// 0.0322 units each, so the focus moves 0.064 and the first 6 are not made up.
TEST(Camera, ALeftDragPansOnlyPastSixPixelsAndOnlyWhenArmed) {
  Steer s;
  s.input.mouse_buttons.press(MouseButton::Left);
  s.input.mouse_motion = {6, 0};
  s.frame();
  EXPECT_EQ(s.rig.focus, glm::vec3(0));
  s.input.mouse_motion = {0, 2};  // past the threshold: this frame's motion only
  s.frame();
  const float pan = 28.0f * 2.0f * 0.41421357f / 720.0f;
  expect_vec_near(s.rig.focus, {0, 0, -2 * pan}, 1e-5f);

  struct Case {
    const char* what;
    bool build, ability, over_ui;
  };
  for (const Case& c : {Case{"card armed", true, false, false}, Case{"ability armed", false, true, false},
                        Case{"over a panel", false, false, true}}) {
    Steer b;
    b.in.build_armed = c.build;
    b.in.ability_armed = c.ability;
    b.in.pointer_over_ui = c.over_ui;
    b.input.mouse_buttons.press(MouseButton::Left);
    b.frame();
    // The flags are cleared before the motion, so the press alone must have decided that this hold
    // is no drag.
    b.in.build_armed = b.in.ability_armed = b.in.pointer_over_ui = false;
    b.input.mouse_motion = {40, 40};
    b.frame();
    EXPECT_EQ(b.rig.focus, glm::vec3(0)) << c.what;
  }
}

// A pinch of 0.1 takes a tenth off the distance, 30 to 27. Three wheel lines from 12 would pass
// the near limit and stop at exactly 10.
TEST(Camera, ZoomInputsClampTheDistance) {
  Steer s;
  s.rig.distance = 30;
  s.input.pinch.push_back({0.1f});
  s.frame();
  EXPECT_NEAR(s.rig.distance, 27.0f, 1e-4f);
  s.rig.distance = 12;
  s.input.wheel.push_back({0, 3, engine::input::ScrollUnit::Line});
  s.frame();
  EXPECT_EQ(s.rig.distance, 10.0f);
  s.in.pointer_over_ui = true;
  s.input.wheel.push_back({0, -3, engine::input::ScrollUnit::Line});
  s.frame();
  EXPECT_EQ(s.rig.distance, 10.0f) << "the wheel over a panel does nothing";
}

TEST(Camera, TheMenuTurnsTheCameraAndBlocksAllButTheRightDrag) {
  Steer s;
  s.in.state = GameState::MainMenu;
  s.in.real_delta = 0.5f;
  s.input.wheel.push_back({0, 3, engine::input::ScrollUnit::Line});
  s.input.mouse_buttons.press(MouseButton::Left);
  s.input.mouse_motion = {0, 50};
  s.frame();
  EXPECT_EQ(s.rig.distance, 28.0f);
  EXPECT_EQ(s.rig.focus, glm::vec3(0));
  EXPECT_NEAR(s.rig.yaw, 0.02f, 1e-6f);
  s.input.mouse_buttons.press(MouseButton::Right);
  s.input.mouse_motion = {10, 20};
  s.frame();
  // Another half second turns 0.02 further, and 10 pixels to the right take off 0.05. The 20
  // pixels down raise the pitch from 0.9 to 1.0.
  EXPECT_NEAR(s.rig.yaw, 0.04f - 0.05f, 1e-6f);
  EXPECT_NEAR(s.rig.pitch, 1.0f, 1e-6f);
}

TEST(Camera, TheGuideFreezesTheCameraAndItsShake) {
  Steer s;
  s.in.guide_open = true;
  s.trauma = 0.7f;
  s.input.keys.press(KeyCode::W);
  // An empty result means there is no new placement for the camera this frame.
  EXPECT_FALSE(s.frame());
  EXPECT_EQ(s.trauma, 0.7f);
  EXPECT_EQ(s.rig.focus, glm::vec3(0));
}

TEST(Camera, ShakeMovesAtMostItsAmplitudeAndDecaysOnTheRealClock) {
  Steer s;
  s.trauma = 1.0f;
  const auto clean = rig_transform(s.rig).translation;
  // 0.625 s is 37.5 frames, so 40 frames see the trauma reach exactly zero.
  for (int i = 0; i < 40; ++i) {
    s.in.real_elapsed = static_cast<float>(i) / 60.0f;
    const auto placed = s.frame();
    ASSERT_TRUE(placed);
    const glm::vec3 offset = placed->translation - clean;
    for (int axis = 0; axis < 3; ++axis) EXPECT_LE(std::abs(offset[axis]), 0.45f + 1e-5f);
  }
  EXPECT_EQ(s.trauma, 0.0f) << "gone within 0.625 s";
}

TEST(Camera, TheFocusStaysOverTheMap) {
  Steer s;
  map::MapGrid map;
  map.width = 10;
  map.depth = 4;
  map.cell_size = 2;
  s.in.map = &map;
  s.rig.focus = {100, 5, -100};
  s.frame();
  // The map reaches 10 units in x and 4 in z from the origin, and the focus may go 3 beyond that.
  // Its height is left alone.
  expect_vec_near(s.rig.focus, {13, 5, -7}, 1e-5f);
}

// The wanted values are 0.72 times the larger of the width and 1.2 times the depth, in world
// units. 16x12 gives max(32, 28.8) = 32 and so 23.04, while 10x10 gives max(20, 24) = 24 and so
// 17.28.
TEST(Camera, FittedDistanceFollowsTheLargerSide) {
  struct Case {
    std::size_t width, depth;
    float want;
  };
  for (const Case& c : {Case{16, 12, 23.04f}, Case{10, 10, 17.28f}, Case{40, 30, 57.6f}}) {
    map::MapGrid map;
    map.width = c.width;
    map.depth = c.depth;
    map.cell_size = 2;
    EXPECT_NEAR(fitted_distance(map), c.want, 1e-4f) << c.width << "x" << c.depth;
  }
}

}  // namespace
}  // namespace kestrune::input
