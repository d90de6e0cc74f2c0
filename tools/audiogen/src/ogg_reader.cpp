/*
 * Turns Ogg Vorbis bytes held in memory into float samples, or into nothing but their peak. Both
 * entry points pass a block callback to one shared loop, which pulls the bytes through a cursor.
 * The peak route keeps a single running maximum, so its memory use does not grow with the length
 * of the sound. Failures travel as text in the result's error field.
 */
#include "ogg_reader.hpp"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace audiogen {

namespace {

struct Cursor {
  std::span<const unsigned char> bytes;
  std::size_t at = 0;
};

// Follows the contract of fread, as vorbisfile expects: the result counts whole items, and 0 tells
// the decoder that the input has ended. The copy is clipped to what remains, so a request for 4096
// bytes with 100 left yields 100.
std::size_t read(void* out, std::size_t size, std::size_t count, void* source) {
  auto* c = static_cast<Cursor*>(source);
  const std::size_t n = std::min(size * count, c->bytes.size() - c->at);
  std::memcpy(out, c->bytes.data() + c->at, n);
  c->at += n;
  return size == 0 ? 0 : n / size;
}

// Reads a stream from the front, handing each decoded block to on_block(pcm, channels,
// frames); returns the stream's channels and rate, or an error.
template <typename OnBlock>
Decoded read_stream(std::span<const unsigned char> bytes, OnBlock on_block) {
  Decoded out;
  Cursor cursor{bytes};
  OggVorbis_File file;
  // No seek callback: the stream is read once from the front.
  const ov_callbacks callbacks{read, nullptr, nullptr, nullptr};
  if (ov_open_callbacks(&cursor, &file, nullptr, 0, callbacks) != 0) {
    out.error = "not an Ogg Vorbis stream";
    return out;
  }
  const vorbis_info* info = ov_info(&file, -1);
  out.channels = info->channels;
  out.rate = static_cast<int>(info->rate);
  int section = 0;
  while (true) {
    float** pcm = nullptr;
    // The decoder owns the buffers behind pcm and reuses them on the next read, so on_block must
    // consume or copy them before it returns. 4096 is only an upper limit on n.
    const long n = ov_read_float(&file, &pcm, 4096, &section);
    if (n == 0) break;
    if (n < 0) {
      out.error = "corrupt audio data";
      break;
    }
    on_block(pcm, out.channels, n);
  }
  ov_clear(&file);
  return out;
}

}  // namespace

Decoded decode_ogg(std::span<const unsigned char> bytes) {
  std::vector<std::vector<float>> samples;
  Decoded out = read_stream(bytes, [&](float** pcm, int channels, long n) {
    samples.resize(static_cast<std::size_t>(channels));
    for (int c = 0; c < channels; ++c) {
      samples[static_cast<std::size_t>(c)].insert(samples[static_cast<std::size_t>(c)].end(), pcm[c],
                                                  pcm[c] + n);
    }
  });
  // After a decode error this still holds the blocks read before it, so callers must look at error
  // first.
  out.samples = std::move(samples);
  return out;
}

float decoded_peak(std::span<const unsigned char> bytes) {
  float p = 0.0f;
  const Decoded info = read_stream(bytes, [&](float** pcm, int channels, long n) {
    for (int c = 0; c < channels; ++c) {
      for (long i = 0; i < n; ++i) p = std::max(p, std::fabs(pcm[c][i]));
    }
  });
  return info.error.empty() ? p : -1.0f;
}

}  // namespace audiogen
