#pragma once
// Audio output through OpenAL Soft. Without a device it logs one warning and runs silent:
// sinks then keep time themselves, so positions and the finished flag behave the same.
#include "engine/audio/source.hpp"

#include <memory>

namespace engine::audio {

namespace detail {
struct Device;
struct Voice;
}  // namespace detail

struct PlaybackParams {
  bool looping = false;
  float volume = 1.0f;  // linear
  float speed = 1.0f;   // playback rate; pitch follows
};

// One playing sound. Dropping it stops the sound.
class AudioSink {
 public:
  AudioSink() = default;
  explicit AudioSink(std::shared_ptr<detail::Voice> voice) : voice_(std::move(voice)) {}

  void set_volume(float volume);
  float volume() const;
  void set_speed(float speed);
  float speed() const;
  void set_looping(bool looping);
  void pause();
  void resume();
  bool paused() const;
  // Seconds into the source.
  float position() const;
  // A sound played once has reached its end (never true while looping).
  bool finished() const;
  bool valid() const { return voice_ != nullptr; }

 private:
  std::shared_ptr<detail::Voice> voice_;
};

class AudioOutput {
 public:
  // Opens the default device; on failure logs one warning and stays silent.
  AudioOutput();
  ~AudioOutput();
  AudioOutput(AudioOutput&&) noexcept;
  AudioOutput& operator=(AudioOutput&&) noexcept;

  // A silent output without trying a device (headless apps).
  static AudioOutput silent();

  bool has_device() const;
  AudioSink play(const AudioSource& source, const PlaybackParams& params);
  // Linear gain over every sound.
  void set_global_volume(float volume);
  float global_volume() const;
  // Advances silent sinks; call once per frame with the real frame time.
  void update(float dt_seconds);

 private:
  struct SilentTag {};
  explicit AudioOutput(SilentTag);
  std::shared_ptr<detail::Device> device_;
};

}  // namespace engine::audio
