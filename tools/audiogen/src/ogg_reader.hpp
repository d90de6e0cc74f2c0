#pragma once

#include <span>
#include <string>
#include <vector>

namespace audiogen {

struct Decoded {
  int channels = 0;
  int rate = 0;
  std::vector<std::vector<float>> samples;  // one vector per channel
  std::string error;                        // empty on success
};

// Decodes a whole Ogg Vorbis stream held in memory.
Decoded decode_ogg(std::span<const unsigned char> bytes);

// The largest decoded magnitude of a stream, without keeping the samples; -1 when the
// stream does not decode.
float decoded_peak(std::span<const unsigned char> bytes);

}  // namespace audiogen
