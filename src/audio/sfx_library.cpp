/*
 * Fills one list of handles per sound id, with file number n at index n - 1, since files count
 * from 1.
 */
#include "audio/sfx_library.hpp"

namespace kestrune::audio {

SfxLibrary load_sfx_library(const engine::assets::AssetServer& server) {
  SfxLibrary library;
  for (std::size_t id = 0; id < sfx_count; ++id) {
    const Sfx sfx = static_cast<Sfx>(id);
    for (std::size_t n = 1; n <= sfx_info(sfx).variants; ++n)
      library.variants[id].push_back(server.load<engine::audio::AudioSource>(sfx_path(sfx, n)));
  }
  return library;
}

}  // namespace kestrune::audio
