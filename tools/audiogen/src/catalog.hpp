#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ogg_writer.hpp"

namespace audiogen {

// One file to write: its path below the asset folder and how to make its bytes.
struct Job {
  std::string path;
  double cost;  // rough relative work, so the slow ones start first
  std::function<EncodeResult()> make;
};

// Every sound-effect variant and every music track the game loads.
std::vector<Job> all_jobs();

// The bytes of one effect variant, as written to its file.
EncodeResult encode_sfx(std::string_view name, int variant);

constexpr float sfx_quality = 0.4f;
constexpr float music_quality = 0.3f;

}  // namespace audiogen
