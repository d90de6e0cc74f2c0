#include "ogg_reader.hpp"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace audiogen {

namespace {

struct Cursor {
    std::span<const unsigned char> bytes;
    std::size_t at = 0;
};

std::size_t read(void* out, std::size_t size, std::size_t count, void* source) {
    auto* c = static_cast<Cursor*>(source);
    const std::size_t n = std::min(size * count, c->bytes.size() - c->at);
    std::memcpy(out, c->bytes.data() + c->at, n);
    c->at += n;
    return size == 0 ? 0 : n / size;
}

}  // namespace

Decoded decode_ogg(std::span<const unsigned char> bytes) {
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
    out.samples.resize(static_cast<std::size_t>(out.channels));
    int section = 0;
    while (true) {
        float** pcm = nullptr;
        const long n = ov_read_float(&file, &pcm, 4096, &section);
        if (n == 0) break;
        if (n < 0) {
            out.error = "corrupt audio data";
            break;
        }
        for (int c = 0; c < out.channels; ++c) {
            out.samples[static_cast<std::size_t>(c)].insert(out.samples[static_cast<std::size_t>(c)].end(), pcm[c], pcm[c] + n);
        }
    }
    ov_clear(&file);
    return out;
}

}  // namespace audiogen
