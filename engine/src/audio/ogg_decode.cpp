/*
 * Decodes a whole Ogg Vorbis file held in memory into interleaved 16-bit samples. The callbacks
 * let vorbisfile read and seek in the byte span as if it were a file, and the decoder then pulls
 * blocks until the stream ends. A failure returns an error and no partial sound.
 */
#include "engine/audio/source.hpp"

#include <cstring>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace engine::audio {
namespace {

struct Reader {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

std::size_t read_cb(void* out, std::size_t size, std::size_t count, void* user) {
  auto* r = static_cast<Reader*>(user);
  const std::size_t want = size * count;
  // Cannot wrap below zero: seek_cb refuses targets past the end, so at stays within the span.
  const std::size_t n = std::min(want, r->bytes.size() - r->at);
  if (n) std::memcpy(out, r->bytes.data() + r->at, n);
  r->at += n;
  return size ? n / size : 0;
}

int seek_cb(void* user, ogg_int64_t offset, int whence) {
  auto* r = static_cast<Reader*>(user);
  const auto size = static_cast<ogg_int64_t>(r->bytes.size());
  ogg_int64_t base = whence == SEEK_CUR ? static_cast<ogg_int64_t>(r->at) : whence == SEEK_END ? size : 0;
  const ogg_int64_t to = base + offset;
  if (to < 0 || to > size) return -1;
  r->at = static_cast<std::size_t>(to);
  return 0;
}

long tell_cb(void* user) { return static_cast<long>(static_cast<Reader*>(user)->at); }

}  // namespace

assets::LoadResult<AudioSource> decode_ogg_vorbis(std::span<const std::uint8_t> bytes) {
  Reader reader{bytes};
  OggVorbis_File file;
  // No close callback, because the bytes belong to the caller.
  const ov_callbacks callbacks{read_cb, seek_cb, nullptr, tell_cb};
  if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
    return assets::LoadError{"not an Ogg Vorbis stream"};
  // Created only once the open has succeeded, so ov_clear runs on each return below.
  struct Closer {
    OggVorbis_File* f;
    ~Closer() { ov_clear(f); }
  } closer{&file};

  const vorbis_info* info = ov_info(&file, -1);
  if (!info || info->channels < 1 || info->channels > 2)
    return assets::LoadError{"only mono and stereo are supported"};
  auto pcm = std::make_shared<Pcm>();
  pcm->channels = info->channels;
  pcm->sample_rate = static_cast<int>(info->rate);
  const auto total = ov_pcm_total(&file, -1);
  // The total counts samples per channel, hence the multiplication. It is negative on error, and
  // serves only to avoid regrowing the vector.
  if (total > 0) pcm->samples.reserve(static_cast<std::size_t>(total) * info->channels);

  alignas(std::int16_t) char buffer[16384];
  int section = 0;
  for (;;) {
    // Asks for little-endian, 2-byte, signed samples. The result counts bytes: 4096 bytes of
    // stereo are 2048 values, or 1024 per channel.
    const long n = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
    if (n == 0) break;
    if (n < 0) return assets::LoadError{"corrupt Ogg Vorbis data"};
    const auto* s = reinterpret_cast<const std::int16_t*>(buffer);
    pcm->samples.insert(pcm->samples.end(), s, s + n / 2);
  }
  return AudioSource{std::move(pcm)};
}

}  // namespace engine::audio
