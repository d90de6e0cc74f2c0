/*
 * Plays sounds through OpenAL, or keeps time for them without sound when there is no device or no
 * free source. Each call to play makes a voice owned by the returned sink, and dropping the sink
 * ends the playback. A voice whose source is 0 is silent: update advances its clock, whereas
 * OpenAL keeps the clock of the others. Voices share ownership of the device, so it outlives the
 * output object if sinks remain.
 */
#include "engine/audio/output.hpp"

#include "engine/log.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace engine::audio {
namespace detail {

struct Device {
  // Both pointers are null for silent output; a null context is what the rest of the code tests.
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  float global_volume = 1.0f;

  struct Buffer {
    // A raw pointer, so a buffer must not outlive its device. Voice ensures this by declaring
    // device before buffer, as members are destroyed in reverse order.
    Device* owner;
    ALuint id = 0;
    ~Buffer() {
      owner->make_current();
      alDeleteBuffers(1, &id);
    }
  };
  // One upload per Pcm, shared by its voices. The weak pointer tells when the samples are gone and
  // the entry can be dropped.
  std::unordered_map<const Pcm*, std::pair<std::weak_ptr<const Pcm>, std::shared_ptr<Buffer>>> buffers;
  // Weak, so that a voice ends with its sink and not with this list.
  std::vector<std::weak_ptr<Voice>> silent_voices;

  bool audible() const { return context != nullptr; }
  void make_current() const {
    if (context && alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }
  std::shared_ptr<Buffer> buffer_for(const std::shared_ptr<const Pcm>& pcm);

  ~Device() {
    // Must come before the context is destroyed, since ~Buffer still makes AL calls in it.
    buffers.clear();
    if (context) {
      if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }
};

struct Voice {
  std::shared_ptr<Device> device;
  std::shared_ptr<const Pcm> pcm;
  std::shared_ptr<Device::Buffer> buffer;
  ALuint source = 0;
  PlaybackParams params;
  bool paused = false;
  // Silent playback keeps its own clock.
  double silent_position = 0.0;
  bool silent_finished = false;

  // Seconds at normal speed. Samples are interleaved, so 88200 stereo values at 44100 Hz are 44100
  // frames, or 1.0 second. Missing or invalid sound data gives 0.
  double duration() const {
    return pcm && pcm->sample_rate > 0 && pcm->channels > 0
               ? double(pcm->samples.size() / pcm->channels) / pcm->sample_rate
               : 0.0;
  }
  // Deletes the source before the buffer member is released, because AL refuses to delete a buffer
  // still attached to a source.
  ~Voice() {
    if (source) {
      device->make_current();
      alSourceStop(source);
      alDeleteSources(1, &source);
    }
  }
};

std::shared_ptr<Device::Buffer> Device::buffer_for(const std::shared_ptr<const Pcm>& pcm) {
  // Expired entries go first: the map is keyed by address, and a new Pcm could sit where a freed
  // one was and be given the old sound.
  for (auto it = buffers.begin(); it != buffers.end();)
    it = it->second.first.expired() ? buffers.erase(it) : std::next(it);
  if (auto it = buffers.find(pcm.get()); it != buffers.end()) return it->second.second;
  auto buffer = std::make_shared<Buffer>();
  buffer->owner = this;
  make_current();
  // Clears any earlier error, so the check below reports only on these calls.
  alGetError();
  alGenBuffers(1, &buffer->id);
  alBufferData(buffer->id, pcm->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm->samples.data(),
               static_cast<ALsizei>(pcm->samples.size() * sizeof(std::int16_t)), pcm->sample_rate);
  // Dropping the local pointer deletes the AL buffer. The caller then falls back to silent
  // playback.
  if (alGetError() != AL_NO_ERROR) return nullptr;
  buffers[pcm.get()] = {pcm, buffer};
  return buffer;
}

}  // namespace detail

namespace {

// Keeps the AL pitch above zero: a speed of 0 becomes 0.001, and 250 becomes 100.
float clamp_speed(float speed) { return std::clamp(speed, 0.001f, 100.0f); }

// Does nothing for a silent voice, whose params update reads afresh on each call.
void apply_params(detail::Voice& v) {
  if (!v.source) return;
  v.device->make_current();
  alSourcef(v.source, AL_GAIN, std::max(v.params.volume, 0.0f));
  alSourcef(v.source, AL_PITCH, clamp_speed(v.params.speed));
  alSourcei(v.source, AL_LOOPING, v.params.looping ? AL_TRUE : AL_FALSE);
}

}  // namespace

AudioOutput::AudioOutput() : device_(std::make_shared<detail::Device>()) {
  device_->device = alcOpenDevice(nullptr);
  if (device_->device) device_->context = alcCreateContext(device_->device, nullptr);
  if (!device_->context) {
    log::get("engine::audio")->warn("No audio device could be opened; sound is off");
    if (device_->device) alcCloseDevice(device_->device);
    // Cleared so that ~Device does not close it a second time.
    device_->device = nullptr;
    return;
  }
  device_->make_current();
  alDistanceModel(AL_NONE);  // the game computes its own fall-off
}

AudioOutput::AudioOutput(SilentTag) : device_(std::make_shared<detail::Device>()) {}
AudioOutput AudioOutput::silent() { return AudioOutput(SilentTag{}); }
AudioOutput::~AudioOutput() = default;
AudioOutput::AudioOutput(AudioOutput&&) noexcept = default;
AudioOutput& AudioOutput::operator=(AudioOutput&&) noexcept = default;

bool AudioOutput::has_device() const { return device_ && device_->audible(); }

// Never fails outright: without a device, buffer or source the sink still works, on the silent
// clock.
AudioSink AudioOutput::play(const AudioSource& source, const PlaybackParams& params) {
  auto voice = std::make_shared<detail::Voice>();
  voice->device = device_;
  voice->pcm = source.pcm;
  voice->params = params;
  if (!source.pcm || source.pcm->samples.empty()) {
    // Nothing to play, so it is finished at once. A looping empty sound never finishes, as it is
    // not put on the silent list either.
    voice->silent_finished = !params.looping;
    return AudioSink(std::move(voice));
  }
  if (device_->audible()) {
    voice->buffer = device_->buffer_for(source.pcm);
    if (voice->buffer) {
      device_->make_current();
      alGetError();
      alGenSources(1, &voice->source);
      if (alGetError() != AL_NO_ERROR) voice->source = 0;
    }
  }
  if (voice->source) {
    // Positions are now relative to the listener, so at the default origin the sound stays centred
    // wherever the listener is.
    alSourcei(voice->source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcei(voice->source, AL_BUFFER, static_cast<ALint>(voice->buffer->id));
    // Set before playback starts, so the first samples already have the right volume and speed.
    apply_params(*voice);
    alSourcePlay(voice->source);
  } else {
    // Out of sources, or no device: keep time silently.
    device_->silent_voices.push_back(voice);
  }
  return AudioSink(std::move(voice));
}

// Applied to the listener, so it scales every source at once on top of its own volume. The value
// is kept even without a device, for global_volume to return.
void AudioOutput::set_global_volume(float volume) {
  device_->global_volume = std::max(volume, 0.0f);
  if (device_->audible()) {
    device_->make_current();
    alListenerf(AL_GAIN, device_->global_volume);
  }
}

float AudioOutput::global_volume() const { return device_->global_volume; }

void AudioOutput::update(float dt) {
  auto& voices = device_->silent_voices;
  voices.erase(std::remove_if(voices.begin(), voices.end(), [](const auto& w) { return w.expired(); }),
               voices.end());
  for (const auto& weak : voices) {
    auto v = weak.lock();
    if (!v || v->paused || v->silent_finished) continue;
    // With a length of 2.0, position 1.9, dt 0.1 and speed 2, this gives 2.1. A looping voice
    // wraps to 0.1; any other stops at 2.0 and is finished. Negative speeds count as 0, so time
    // never runs backwards.
    v->silent_position += double(dt) * std::max(v->params.speed, 0.0f);
    const double length = v->duration();
    if (v->silent_position < length) continue;
    if (v->params.looping && length > 0.0) {
      v->silent_position = std::fmod(v->silent_position, length);
    } else {
      v->silent_position = length;
      v->silent_finished = true;
    }
  }
}

void AudioSink::set_volume(float volume) {
  if (!voice_) return;
  voice_->params.volume = volume;
  apply_params(*voice_);
}
float AudioSink::volume() const { return voice_ ? voice_->params.volume : 0.0f; }

void AudioSink::set_speed(float speed) {
  if (!voice_) return;
  voice_->params.speed = speed;
  apply_params(*voice_);
}
float AudioSink::speed() const { return voice_ ? voice_->params.speed : 0.0f; }

void AudioSink::set_looping(bool looping) {
  if (!voice_) return;
  voice_->params.looping = looping;
  apply_params(*voice_);
}

void AudioSink::pause() {
  if (!voice_ || voice_->paused) return;
  voice_->paused = true;
  if (voice_->source) {
    voice_->device->make_current();
    alSourcePause(voice_->source);
  }
}

void AudioSink::resume() {
  if (!voice_ || !voice_->paused) return;
  voice_->paused = false;
  if (voice_->source) {
    voice_->device->make_current();
    ALint state = 0;
    alGetSourcei(voice_->source, AL_SOURCE_STATE, &state);
    // Only a source that AL really paused is restarted. One that had already ended when pause was
    // called would otherwise play again from the start.
    if (state == AL_PAUSED) alSourcePlay(voice_->source);
  }
}

bool AudioSink::paused() const { return voice_ && voice_->paused; }

float AudioSink::position() const {
  if (!voice_) return 0.0f;
  if (!voice_->source) return static_cast<float>(voice_->silent_position);
  // A stopped source no longer reports where it ended, so the full length is returned instead.
  if (finished()) return static_cast<float>(voice_->duration());
  voice_->device->make_current();
  ALfloat seconds = 0.0f;
  alGetSourcef(voice_->source, AL_SEC_OFFSET, &seconds);
  return seconds;
}

// True for a sink without a voice. A paused sound is not finished, since only AL_STOPPED counts.
bool AudioSink::finished() const {
  if (!voice_) return true;
  if (!voice_->source) return voice_->silent_finished;
  voice_->device->make_current();
  ALint state = 0;
  alGetSourcei(voice_->source, AL_SOURCE_STATE, &state);
  return state == AL_STOPPED;
}

}  // namespace engine::audio
