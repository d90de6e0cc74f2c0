// Start-up loading of the sound library and the playlists, with the built assets and with none.
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/music_tracks.hpp"
#include "audio/setup_audio.hpp"
#include "audio/sfx_library.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/audio/audio_plugin.hpp"

namespace {

using namespace engine::prelude;
using namespace kestrune::audio;
using engine::assets::AssetServer;
using engine::assets::LoadState;

// Runs the real start-up system once against an asset folder and lets the tests look at the
// result. The constructor does the whole sequence, so a test gets an app whose loads have already
// ended, in success or failure. One test uses the project's assets and compares handles and track
// lengths with the tables; the other uses a folder without sounds and checks that handles still
// exist but report failure.
struct StartedApp {
  explicit StartedApp(const std::filesystem::path& folder) {
    app.add_plugins(HeadlessPlugins{}, engine::assets::AssetPlugin(folder),
                    engine::audio::AudioPlugin(false));
    app.add_systems(Startup, setup_audio);
    // The first update runs the Startup schedule, which requests the files. Waiting until the
    // server is idle and updating once more lets the results arrive before a test reads them;
    // without the wait the load states would depend on timing.
    app.update();
    server().wait_idle();
    app.update();
  }
  const AssetServer& server() { return *app.world().find_resource<AssetServer>(); }
  const SfxLibrary& library() { return *app.world().resource<SfxLibrary>(); }
  const MusicPlaylists& playlists() { return *app.world().resource<MusicPlaylists>(); }

  App app;
};

TEST(SetupAudio, LoadsEveryVariantAndTrackOfTheBuiltAssets) {
  StartedApp started(std::filesystem::path(OV_SOURCE_DIR) / "assets");
  const auto& sources = *started.app.world().resource<engine::assets::Assets<engine::audio::AudioSource>>();
  for (std::size_t id = 0; id < sfx_count; ++id) {
    const auto& variants = started.library().of(static_cast<Sfx>(id));
    // Asserted, not just expected, and by name, so a sound with a missing variant is easy to find.
    ASSERT_EQ(variants.size(), sfx_table[id].variants) << sfx_table[id].name;
    for (const auto& handle : variants) EXPECT_EQ(started.server().load_state(handle), LoadState::Loaded);
  }
  // Track lengths come from the table, not the files, and the order is the table's.
  const struct {
    MusicMood mood;
    std::vector<float> lengths;
  } moods[] = {
      {MusicMood::Menu, {72.5f}},
      {MusicMood::Build, {72.0f, 158.6f, 105.5f}},
      {MusicMood::Battle, {108.0f, 76.0f, 90.8f}},
      {MusicMood::Boss, {123.5f}},
  };
  for (const auto& m : moods) {
    const auto& list = started.playlists().of(m.mood);
    ASSERT_EQ(list.size(), m.lengths.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i].length, m.lengths[i]);
      // The source must be present before its duration is read on the next line.
      ASSERT_NE(sources.get(list[i].source), nullptr);
      // Only files that are too short fail: for a table length of 72.5 s the file has to run
      // longer than 69.5 s.
      EXPECT_GT(sources.get(list[i].source)->duration_seconds(), m.lengths[i] - 3.0);
    }
  }
}

TEST(SetupAudio, WithoutSoundFilesTheHandlesFailAndTheGameRunsOn) {
  StartedApp started(std::filesystem::temp_directory_path() / "ov_audio_setup_no_assets");
  const auto& arrows = started.library().of(Sfx::arrow);
  // The variant list has its full size even though no file could be read, so indexing it stays
  // valid.
  ASSERT_EQ(arrows.size(), 3u);
  EXPECT_EQ(started.server().load_state(arrows[0]), LoadState::Failed);
  EXPECT_EQ(started.server().load_state(started.playlists().of(MusicMood::Boss)[0].source),
            LoadState::Failed);
  // A sound entity for a failed file is cleaned up rather than kept forever.
  const Entity sound = started.app.world().spawn(engine::audio::AudioPlayer{arrows[1]},
                                                 engine::audio::PlaybackSettings::despawn());
  started.app.update();
  EXPECT_FALSE(started.app.world().contains(sound));
}

}  // namespace
