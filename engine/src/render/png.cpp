/*
 * Writes 8-bit RGBA pixels to a PNG file through stb_image_write, and logs an error and returns
 * false when the buffer does not match the size or the file cannot be written.
 */
#include "engine/log.hpp"
#include "engine/render/renderer.hpp"

// The implementation comes from Debian's libstb, linked with the engine.
#include <stb_image_write.h>

namespace engine::render {

bool write_png(const std::string& path, std::uint32_t width, std::uint32_t height,
               const std::vector<std::uint8_t>& rgba) {
  if (width == 0 || height == 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
    log::get("engine::render")
        ->error("write_png {}: {} bytes do not make a {}x{} RGBA image", path, rgba.size(), width, height);
    return false;
  }
  // The last argument is the row stride in bytes: rows are packed without padding.
  if (!stbi_write_png(path.c_str(), static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                      static_cast<int>(width * 4))) {
    log::get("engine::render")->error("write_png {}: cannot write the file", path);
    return false;
  }
  return true;
}

}  // namespace engine::render
