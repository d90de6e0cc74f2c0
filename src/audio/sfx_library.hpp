#pragma once
// Every sound effect's loaded variants, asked for once at start-up.
#include <array>
#include <vector>

#include "audio/sfx.hpp"
#include "engine/assets/handle.hpp"
#include "engine/assets/server.hpp"
#include "engine/audio/source.hpp"

namespace kestrune::audio {

struct SfxLibrary {
  // For each sound, one handle per variant file, variant 1 first.
  std::array<std::vector<engine::assets::Handle<engine::audio::AudioSource>>, sfx_count> variants;

  const std::vector<engine::assets::Handle<engine::audio::AudioSource>>& of(Sfx sfx) const {
    return variants[static_cast<std::size_t>(sfx)];
  }
};

// Starts loading every variant of every sound. Loads run in the background; a missing file
// is reported by the server and its handle simply never plays.
SfxLibrary load_sfx_library(const engine::assets::AssetServer& server);

}  // namespace kestrune::audio
