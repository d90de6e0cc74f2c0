#pragma once
// Turns the frame's sound requests into playing sounds: distance gain, limiter, a random
// variant, the sound's volume and a small random pitch change.
#include <cstddef>
#include <optional>
#include <random>

#include <glm/vec3.hpp>

#include "audio/sfx.hpp"
#include "audio/sfx_library.hpp"
#include "audio/sfx_limiter.hpp"
#include "engine/prelude.hpp"
#include "input/main_camera.hpp"
#include "save/save_data.hpp"

namespace kestrune::audio {

// The view side's own generator: sounds never touch the simulation's randomness.
struct AudioRandom {
  std::mt19937 engine{std::random_device{}()};
};

// Full gain up to 13 units from the listener, silent from 19, smooth between; the sound sits
// at (x, 0.3, z). Without a listener positioned sounds are silent.
float distance_gain(std::optional<glm::vec3> listener, kr_sim::grid::Vec2 position);

// A uniform index in 0..count-1 (count at least 1).
std::size_t choose_variant(std::size_t count, std::mt19937& rng);

// 1 + jitter x (2r - 1), r uniform in [0, 1).
float jitter_speed(float jitter, std::mt19937& rng);

// Once per frame. The limiter runs on the real clock, so sounds asked for while the game is
// paused (interface clicks) are still let through as their window passes.
void play_sfx(
    engine::prelude::MessageReader<PlaySfx> plain, engine::prelude::MessageReader<PlaySfxAt> positioned,
    engine::prelude::Res<SfxLibrary> library, engine::prelude::ResMut<SfxLimiter> limiter,
    engine::prelude::Res<save::GameSettings> settings, engine::prelude::Res<engine::prelude::RealTime> clock,
    engine::prelude::Query<const engine::prelude::Transform&, engine::prelude::With<input::MainCamera>>
        cameras,
    engine::prelude::Local<AudioRandom> random, engine::prelude::Commands commands);

}  // namespace kestrune::audio
