#pragma once
// A decoded sound: 16-bit PCM, interleaved, shared so players and the device's buffer cache
// can hold it without copies.
#include "engine/assets/loader.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine::audio {

struct Pcm {
  int channels = 1;
  int sample_rate = 44100;
  std::vector<std::int16_t> samples;  // interleaved frames
};

struct AudioSource {
  std::shared_ptr<const Pcm> pcm;

  std::size_t frames() const { return pcm && pcm->channels > 0 ? pcm->samples.size() / pcm->channels : 0; }
  double duration_seconds() const {
    return pcm && pcm->sample_rate > 0 ? double(frames()) / pcm->sample_rate : 0.0;
  }
};

// Decodes a whole Ogg Vorbis file held in memory; mono and stereo only.
assets::LoadResult<AudioSource> decode_ogg_vorbis(std::span<const std::uint8_t> bytes);

}  // namespace engine::audio
