/*
 * Starts a sound for each entity that has an AudioPlayer and cleans up once it ends. The plugin
 * registers the asset type, the output and the global volume, then runs play_audio in PostUpdate.
 * An entity's AudioSink marks its sound as started: without one the system tries to play, with one
 * it only waits for the end.
 */
#include "engine/assets/plugin.hpp"
#include "engine/audio/audio_plugin.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/time/time.hpp"

#include <vector>

namespace engine::audio {

void AudioPlugin::build(app::App& app) {
  assets::init_asset<AudioSource>(app);
  app.insert_resource(open_device_ ? AudioOutput() : AudioOutput::silent());
  app.init_resource<GlobalVolume>();
  app.add_systems(app::PostUpdate, ecs::system(&play_audio, "play_audio").in_set(AudioSystems::play));
}

void play_audio(ecs::World& world) {
  auto* output = world.find_resource<AudioOutput>();
  const auto* sources = world.find_resource<assets::Assets<AudioSource>>();
  const auto* server = world.find_resource<assets::AssetServer>();
  if (!output || !sources) return;
  if (const auto* global = world.find_resource<GlobalVolume>();
      global && global->volume != output->global_volume())
    output->set_global_volume(global->volume);
  const auto* real = world.find_resource<time::RealTime>();
  // Real time drives the silent clock, matching sounds on a device, which do not follow game time.
  output->update(real ? real->delta_secs() : 0.0f);

  auto* players = world.find_storage<AudioPlayer>();
  if (!players) return;
  // A copy, because the loop removes players and despawns entities, which changes the storage's
  // own list.
  const std::vector<ecs::Entity> entities(players->entities().begin(), players->entities().end());
  for (ecs::Entity e : entities) {
    const PlaybackSettings settings =
        world.get<PlaybackSettings>(e) ? *world.get<PlaybackSettings>(e) : PlaybackSettings{};
    if (const AudioSink* sink = world.get<AudioSink>(e)) {
      if (!sink->finished()) continue;
      if (settings.mode == PlaybackMode::Despawn) {
        hierarchy::despawn_recursive(world, e);
      } else if (settings.mode == PlaybackMode::Remove) {
        world.remove<AudioSink>(e);
        // The player goes too; with only the sink removed, the sound would start again on the next
        // run.
        world.remove<AudioPlayer>(e);
      }
      // In the other modes a finished sink stays, which keeps the sound from being played twice.
      continue;
    }
    const auto& handle = world.get<AudioPlayer>(e)->source;
    const AudioSource* source = sources->get(handle);
    if (!source) {
      // A sound that can never play must not keep a despawn-on-finish entity forever.
      if (server && server->load_state(handle) == assets::LoadState::Failed &&
          settings.mode == PlaybackMode::Despawn)
        hierarchy::despawn_recursive(world, e);
      // Not available yet, so the entity is left as it is and tried again on the next run.
      continue;
    }
    AudioSink sink = output->play(
        *source, PlaybackParams{settings.mode == PlaybackMode::Loop, settings.volume, settings.speed});
    // Playback has already begun, so a sound that should start paused is paused straight after.
    if (settings.paused) sink.pause();
    world.insert(e, std::move(sink));
  }
}

}  // namespace engine::audio
