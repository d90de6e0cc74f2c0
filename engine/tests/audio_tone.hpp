/*
 * Builds a complete Ogg Vorbis stream: the three Vorbis headers go out first, then sine samples
 * are fed to the encoder in chunks. Finished blocks become packets, packets become pages, and
 * pages are appended to the result until the page that ends the stream has been written.
 */
#pragma once
// Writes a sine tone as Ogg Vorbis in memory, so audio tests need no files of their own.
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace test_audio {

inline std::vector<std::uint8_t> encode_tone(double seconds, int rate = 22050, int channels = 1,
                                             float hz = 440.0f) {
  std::vector<std::uint8_t> out;
  vorbis_info info;
  vorbis_info_init(&info);
  vorbis_encode_init_vbr(&info, channels, rate, 0.3f);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  // The serial number only has to tell streams in one file apart, and there is a single one here.
  ogg_stream_init(&stream, 7);
  ogg_page page;
  ogg_packet packet;
  // A page points into memory owned by the stream, so its bytes are copied out before the next
  // call on it.
  auto flush_page = [&] {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet header, header_comment, header_code;
  // A decoder needs these three packets before any audio. They are flushed to pages at once, so
  // the audio starts on a page of its own.
  vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &header_comment);
  ogg_stream_packetin(&stream, &header_code);
  while (ogg_stream_flush(&stream, &page)) flush_page();

  const long frames = std::lround(seconds * rate);
  long written = 0;
  bool eos = false;
  while (!eos) {
    // 0.25 s at 22050 Hz is 5513 frames: five chunks of 1024, one of 393, then a chunk of 0 that
    // ends the input.
    const long chunk = std::min(1024L, frames - written);
    if (chunk > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
      // The phase counts from the start of the tone, not of the chunk, so the wave runs on without
      // a jump between chunks.
      for (long i = 0; i < chunk; ++i)
        for (int c = 0; c < channels; ++c)
          buffer[c][i] = 0.5f * std::sin(6.2831853f * hz * float(written + i) / float(rate));
      written += chunk;
      vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
    } else {
      // Writing zero frames tells the encoder that the input is over; it then marks the last
      // packet, which sets the end flag on its page.
      vorbis_analysis_wrote(&dsp, 0);
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) {
          flush_page();
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&stream);
  // The block goes before the state it belongs to, and the info last, as the others refer to it.
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace test_audio
