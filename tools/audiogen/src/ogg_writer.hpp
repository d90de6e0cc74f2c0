#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "signal.hpp"

namespace audiogen {

struct EncodeResult {
  std::vector<unsigned char> bytes;
  std::string error;  // empty on success
};

// Encodes 44.1 kHz audio as Ogg Vorbis with variable bit rate at `quality` (-0.1 .. 1).
// The stream serial is fixed, so equal input gives equal bytes.
EncodeResult encode_ogg(const Mono& signal, float quality);
EncodeResult encode_ogg(const Stereo& signal, float quality);

// Writes bytes to path (creating its folder); returns an error message or empty.
std::string write_file(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);

}  // namespace audiogen
