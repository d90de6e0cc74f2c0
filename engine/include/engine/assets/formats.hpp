#pragma once
// The asset types of plain files and their decoders, and the registration of every loader
// the engine ships (images, fonts, audio, shader text, glTF).
#include "engine/assets/loader.hpp"
#include "engine/render/image.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine::assets {

class AssetServer;

// A TrueType or OpenType file, kept as bytes for the text layer.
struct FontBytes {
  std::vector<std::uint8_t> bytes;
};

// Shader source text, as written.
struct ShaderSource {
  std::string text;
};

// Decodes PNG or JPEG bytes to 8-bit RGBA, one level, repeating sampler.
LoadResult<render::Image> decode_image(std::span<const std::uint8_t> bytes, bool srgb);

// Registers: png, jpg, jpeg (sRGB images); ttf, otf; ogg; glsl, wgsl, wesl, vert, frag;
// gltf, glb.
void register_default_loaders(AssetServer& server);

}  // namespace engine::assets
