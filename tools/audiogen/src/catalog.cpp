/*
 * Lists the files to encode, music before effects, as closures that render when called, so
 * building the list stays cheap. Asking for a single effect goes through the same render call and
 * quality as its job.
 */
#include "catalog.hpp"

#include "music.hpp"
#include "sfx.hpp"

namespace audiogen {

std::vector<Job> all_jobs() {
  std::vector<Job> jobs;
  for (const MusicPiece& piece : music_pieces()) {
    // The closure holds a reference, so the table behind `piece` must outlive the jobs.
    jobs.push_back({std::string(piece.path), piece.seconds,
                    [&piece] { return encode_ogg(render_music(piece), music_quality); }});
  }
  for (const SfxRecipe& recipe : sfx_recipes()) {
    for (int n = 1; n <= recipe.variants; ++n) {
      // `n` is captured by value because the loop changes it before the job runs.
      jobs.push_back({sfx_path(recipe.name, n), 1.0,
                      [&recipe, n] { return encode_ogg(render_sfx(recipe, n), sfx_quality); }});
    }
  }
  return jobs;
}

EncodeResult encode_sfx(std::string_view name, int variant) {
  for (const SfxRecipe& recipe : sfx_recipes()) {
    if (recipe.name == name && variant >= 1 && variant <= recipe.variants) {
      return encode_ogg(render_sfx(recipe, variant), sfx_quality);
    }
  }
  return {{}, "no effect " + std::string(name) + " variant " + std::to_string(variant)};
}

}  // namespace audiogen
