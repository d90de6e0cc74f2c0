#pragma once
// The engine's GLSL files, compiled into the library (see engine/CMakeLists.txt).
#include <string_view>
#include <vector>

namespace engine::render::gl {

struct EmbeddedShader {
  std::string_view name;
  std::string_view source;
};

const std::vector<EmbeddedShader>& embedded_shaders();

}  // namespace engine::render::gl
