/*
 * Turns file bytes into typed assets and ties each decoder to its file extensions on an
 * AssetServer. The server looks the loader up by extension while a load job runs, so registration
 * has to come before the first load of such a file.
 */
#include "engine/assets/formats.hpp"

#include "engine/assets/server.hpp"
#include "engine/audio/source.hpp"
#include "scene/gltf_loader.hpp"

#include <stb_image.h>

#include <climits>
#include <cstring>
#include <memory>

namespace engine::assets {

LoadResult<render::Image> decode_image(std::span<const std::uint8_t> bytes, bool srgb) {
  // stb_image takes the length as an int, so a larger size would not survive the cast below.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX))
    return LoadError{"empty or oversized image"};
  int w = 0, h = 0, comp = 0;
  // The final 4 asks for RGBA whatever the file holds, which is why the copy below uses w * h * 4
  // and not comp: a 2 by 3 image gives 24 bytes.
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp, 4), stbi_image_free);
  if (!pixels) return LoadError{std::string("image decode failed: ") + stbi_failure_reason()};
  render::Image img;
  img.width = static_cast<std::uint32_t>(w);
  img.height = static_cast<std::uint32_t>(h);
  img.format = srgb ? render::ImageFormat::Rgba8Srgb : render::ImageFormat::Rgba8Unorm;
  img.data.resize(static_cast<std::size_t>(w) * h * 4);
  std::memcpy(img.data.data(), pixels.get(), img.data.size());
  return img;
}

void register_default_loaders(AssetServer& server) {
  // Images loaded through the server are decoded as sRGB; linear data needs its own decode_image()
  // call with false.
  server.register_loader<render::Image>(
      {"png", "jpg", "jpeg"},
      [](std::span<const std::uint8_t> b, LoadContext&) { return decode_image(b, true); });
  server.register_loader<FontBytes>(
      {"ttf", "otf"}, [](std::span<const std::uint8_t> b, LoadContext&) -> LoadResult<FontBytes> {
        if (b.size() < 12) return LoadError{"too short for a font"};
        return FontBytes{{b.begin(), b.end()}};
      });
  server.register_loader<ShaderSource>(
      {"glsl", "wgsl", "wesl", "vert", "frag"},
      [](std::span<const std::uint8_t> b, LoadContext&) -> LoadResult<ShaderSource> {
        // The text is not checked here, so a shader with errors in it still loads.
        return ShaderSource{std::string(b.begin(), b.end())};
      });
  server.register_loader<audio::AudioSource>(
      {"ogg"}, [](std::span<const std::uint8_t> b, LoadContext&) { return audio::decode_ogg_vorbis(b); });
  server.register_loader<scene::Gltf>({"gltf", "glb"}, [](std::span<const std::uint8_t> b, LoadContext& ctx) {
    return scene::load_gltf(b, ctx);
  });
}

}  // namespace engine::assets
