/*
 * Compresses float signals to Ogg Vorbis in memory and writes byte buffers to disk. An encode runs
 * samples through libvorbis analysis into packets, packs those into Ogg pages and appends the
 * pages to one byte vector. The result is then decoded again to measure its true peak, and the
 * encode repeats from a quieter copy of the input while that peak is too high. The encoder object
 * serves one stream: start, then write once, then take.
 */
#include "ogg_writer.hpp"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <fstream>
#include <cmath>
#include <span>

#include "ogg_reader.hpp"

namespace audiogen {

namespace {

constexpr int stream_serial = 0x0A71D0;
constexpr std::size_t block_frames = 1024;
constexpr float encoded_peak_limit = 0.97f;

void scale_signal(Mono& signal, float scale) {
  for (float& s : signal) s *= scale;
}

void scale_signal(Stereo& signal, float scale) {
  scale_signal(signal.left, scale);
  scale_signal(signal.right, scale);
}

// Owns the libvorbis and libogg state for one encode and frees it on every path out.
class Encoder {
 public:
  Encoder() {
    vorbis_info_init(&info_);
    vorbis_comment_init(&comment_);
  }
  // Teardown runs in reverse order of setup, since the block refers to the dsp state and the dsp
  // state to the info. The two flags matter when start fails early: the stream, block and dsp
  // state were then never initialised and must not be cleared.
  ~Encoder() {
    if (stream_ready_) ogg_stream_clear(&stream_);
    if (analysis_ready_) {
      vorbis_block_clear(&block_);
      vorbis_dsp_clear(&dsp_);
    }
    vorbis_comment_clear(&comment_);
    vorbis_info_clear(&info_);
  }
  // A copy would share the library's heap pointers, and both destructors would free them.
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // Must succeed before write is called. The three header packets go in first, in this order,
  // because a Vorbis decoder needs them before it can read any audio.
  std::string start(int channels, float quality) {
    if (vorbis_encode_init_vbr(&info_, channels, sample_rate, quality) != 0) {
      return "vorbis_encode_init_vbr refused the settings";
    }
    vorbis_analysis_init(&dsp_, &info_);
    vorbis_block_init(&dsp_, &block_);
    analysis_ready_ = true;
    ogg_stream_init(&stream_, stream_serial);
    stream_ready_ = true;

    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp_, &comment_, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream_, &header);
    ogg_stream_packetin(&stream_, &header_comment);
    ogg_stream_packetin(&stream_, &header_code);
    // The headers get pages of their own so the audio starts on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&stream_, &page) != 0) append(page);
    return {};
  }

  // Feeds all frames and ends the stream, so it can run only once per encoder. Each channel must
  // hold at least `frames` samples. With 2500 frames the loop submits 1024, 1024 and 452.
  void write(std::span<const std::vector<float>* const> channels, std::size_t frames) {
    std::size_t done = 0;
    while (done < frames) {
      const std::size_t n = std::min(block_frames, frames - done);
      // The library lends this buffer, one array per channel, and a new request is needed for each
      // chunk; vorbis_analysis_wrote then says how much of it was filled.
      float** buffer = vorbis_analysis_buffer(&dsp_, static_cast<int>(n));
      for (std::size_t c = 0; c < channels.size(); ++c) {
        std::copy_n(channels[c]->data() + done, n, buffer[c]);
      }
      vorbis_analysis_wrote(&dsp_, static_cast<int>(n));
      drain();
      done += n;
    }
    // A count of zero tells libvorbis that the input is over. Without it the last samples would
    // stay in the analysis window and the final packet would lack its end-of-stream mark.
    vorbis_analysis_wrote(&dsp_, 0);
    drain();
    // The end-of-stream packet may still sit in a page that is not full.
    ogg_page page;
    while (ogg_stream_flush(&stream_, &page) != 0) append(page);
  }

  std::vector<unsigned char> take() { return std::move(bytes_); }

 private:
  void append(const ogg_page& page) {
    bytes_.insert(bytes_.end(), page.header, page.header + page.header_len);
    bytes_.insert(bytes_.end(), page.body, page.body + page.body_len);
  }

  // Moves whatever libvorbis can finish now into bytes_. Blocks overlap, so a chunk may yield no
  // block or several, and the rest waits for the next call. Only full pages leave here; write
  // flushes the last one.
  void drain() {
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
      vorbis_analysis(&block_, nullptr);
      vorbis_bitrate_addblock(&block_);
      while (vorbis_bitrate_flushpacket(&dsp_, &packet) != 0) {
        ogg_stream_packetin(&stream_, &packet);
        while (ogg_stream_pageout(&stream_, &page) != 0) append(page);
      }
    }
  }

  vorbis_info info_{};
  vorbis_comment comment_{};
  vorbis_dsp_state dsp_{};
  vorbis_block block_{};
  ogg_stream_state stream_{};
  bool analysis_ready_ = false;
  bool stream_ready_ = false;
  std::vector<unsigned char> bytes_;
};

EncodeResult encode(std::span<const std::vector<float>* const> channels, float quality) {
  Encoder encoder;
  if (std::string error = encoder.start(static_cast<int>(channels.size()), quality); !error.empty()) {
    return {{}, error};
  }
  // The first channel sets the length for all, so the list must not be empty and the channels must
  // be equally long.
  encoder.write(channels, channels.front()->size());
  return {encoder.take(), {}};
}

// The codec can overshoot sharp transients past full scale. When the decoded peak comes too
// close, the input is scaled down and encoded again.
template <typename Signal>
EncodeResult encode_below_full_scale(const Signal& signal, float quality, auto channels_of) {
  EncodeResult result = encode(channels_of(signal), quality);
  float scale = 1.0f;
  for (int attempt = 0; attempt < 4 && result.error.empty(); ++attempt) {
    const float p = decoded_peak(result.bytes);
    if (p <= encoded_peak_limit) break;
    // The factor builds up over the attempts because each copy starts from the untouched signal.
    // The extra 0.97 aims a little below the limit, as the codec's overshoot does not scale
    // exactly: a first peak of 1.2 gives 0.97 * 0.97 / 1.2, about 0.784.
    scale *= 0.97f * encoded_peak_limit / p;
    Signal quieter = signal;
    scale_signal(quieter, scale);
    result = encode(channels_of(quieter), quality);
  }
  return result;
}

}  // namespace

EncodeResult encode_ogg(const Mono& signal, float quality) {
  return encode_below_full_scale(signal, quality,
                                 [](const Mono& s) { return std::vector<const std::vector<float>*>{&s}; });
}

EncodeResult encode_ogg(const Stereo& signal, float quality) {
  return encode_below_full_scale(signal, quality, [](const Stereo& s) {
    return std::vector<const std::vector<float>*>{&s.left, &s.right};
  });
}

std::string write_file(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return "cannot create " + path.parent_path().string() + ": " + ec.message();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so a full disk may show up only here; the stream is tested
  // afterwards for that reason.
  out.close();
  if (!out) return "cannot write " + path.string();
  return {};
}

}  // namespace audiogen
