#pragma once
// The modes the environment starts the game in, read once at start-up.
#include "app/env.hpp"

namespace kestrune::state {

struct LaunchModes {
  bool capture = false;          // KR_CAPTURE_DIR: no saving, no pause on focus loss
  bool capture_desktop = false;  // KR_CAPTURE_DESKTOP: capture mode still pauses on focus loss
  bool bench = false;            // KR_BENCH: no vsync, and the vsync setting is not applied
  bool capture_intro = false;    // KR_CAPTURE_INTRO: capture mode still shows the level intro
  bool capture_tutorial = false; // KR_CAPTURE_TUTORIAL: capture mode still runs the tutorial

  static LaunchModes from_env(const app::Env& env = app::process_env) {
    return {app::env_is_set(env, "KR_CAPTURE_DIR"), app::env_is_set(env, "KR_CAPTURE_DESKTOP"),
            app::env_is_set(env, "KR_BENCH"), app::env_is_set(env, "KR_CAPTURE_INTRO"),
            app::env_is_set(env, "KR_CAPTURE_TUTORIAL")};
  }
};

}  // namespace kestrune::state
