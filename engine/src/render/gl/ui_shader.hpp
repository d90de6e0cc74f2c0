#pragma once
// Internal: the GLSL of the UI pass (without the version line, which the compile helper adds).
namespace engine::render::gl {

// The quads' storage block, which both stages start with.
const char* ui_quads_block();
const char* ui_vertex_shader();
const char* ui_fragment_shader();

}  // namespace engine::render::gl
