#pragma once
// Audio in the app: an entity with AudioPlayer (and PlaybackSettings) starts playing once its
// source has loaded and gets an AudioSink to steer it; Despawn mode removes the entity when
// the sound ends. GlobalVolume scales everything.
#include "engine/app/app.hpp"
#include "engine/assets/handle.hpp"
#include "engine/audio/output.hpp"

namespace engine::audio {

struct AudioPlayer {
  assets::Handle<AudioSource> source;
};

enum class PlaybackMode : std::uint8_t {
  Once,     // play to the end, keep the entity
  Loop,     // repeat forever
  Despawn,  // play once, then despawn the entity (and its children)
  Remove,   // play once, then remove the player and sink
};

struct PlaybackSettings {
  PlaybackMode mode = PlaybackMode::Once;
  float volume = 1.0f;  // linear
  float speed = 1.0f;
  bool paused = false;

  static PlaybackSettings once() { return {}; }
  static PlaybackSettings loop() { return {PlaybackMode::Loop}; }
  static PlaybackSettings despawn() { return {PlaybackMode::Despawn}; }
  static PlaybackSettings remove() { return {PlaybackMode::Remove}; }
  PlaybackSettings with_volume(float v) const {
    PlaybackSettings s = *this;
    s.volume = v;
    return s;
  }
  PlaybackSettings with_speed(float v) const {
    PlaybackSettings s = *this;
    s.speed = v;
    return s;
  }
};

struct GlobalVolume {
  float volume = 1.0f;
};

enum class AudioSystems { play };

class AudioPlugin final : public app::Plugin {
 public:
  // `open_device` false keeps the output silent (headless tools).
  explicit AudioPlugin(bool open_device = true) : open_device_(open_device) {}
  void build(app::App& app) override;

 private:
  bool open_device_;
};

// Starts players whose source has loaded, ends finished ones by their mode, keeps time for
// silent output and applies GlobalVolume. Runs in PostUpdate.
void play_audio(ecs::World& world);

}  // namespace engine::audio
