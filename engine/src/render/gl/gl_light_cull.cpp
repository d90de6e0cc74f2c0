// The light tiles narrowed to the depth of the prepass, on the GPU between the prepass and the
// main pass: a tile of ground far below a light's sphere no longer loops over that light.
#include "render/gl/gl_renderer.hpp"

namespace engine::render::gl {

namespace {
// Storage bindings 4 and 5 belong to the motion prepass and the UI.
inline constexpr unsigned scene_depth_unit = 0, opaque_grid_binding = 3, front_grid_binding = 6;
inline constexpr GLuint group_tiles_x = 8, group_tiles_y = 4;  // the shader's local size
}  // namespace

void GlRenderer::cull_lights_by_depth() {
  opaque_grid_ = front_grid_ = light_grid_buffer_.id();
  const bool any_light = light_tiles_.data.size() > std::size_t{light_tiles_.tiles_x} * light_tiles_.tiles_y * 2;
  if (!settings_.light_depth_culling || !settings_.depth_prepass || !any_light) return;
  const std::size_t bytes = light_tiles_.data.size() * sizeof(std::uint32_t);
  // Sized like the listed grid; the shader writes every tile's header and its kept lights.
  opaque_light_grid_.upload(nullptr, bytes);
  front_light_grid_.upload(nullptr, bytes);
  const GLuint p = light_cull_program_.id();
  glUseProgram(p);
  glProgramUniformMatrix4fv(p, 0, 1, GL_FALSE, &view_[0][0]);
  glProgramUniform4f(p, 1, drawn_projection_[0][0], drawn_projection_[2][0], drawn_projection_[1][1],
                     drawn_projection_[2][1]);
  glProgramUniform2f(p, 2, drawn_projection_[3][2], drawn_projection_[2][2]);
  glProgramUniform4ui(p, 3, hdr_width_, hdr_height_, light_tiles_.tiles_x, light_tiles_.tiles_y);
  glBindTextureUnit(scene_depth_unit, hdr_depth_);
  glBindSampler(scene_depth_unit, 0);
  glBindBufferBase(GL_UNIFORM_BUFFER, binding::point_lights, point_light_buffer_.id());
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding::light_grid, light_grid_buffer_.id());
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, opaque_grid_binding, opaque_light_grid_.id());
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, front_grid_binding, front_light_grid_.id());
  glDispatchCompute((light_tiles_.tiles_x + group_tiles_x - 1) / group_tiles_x,
                    (light_tiles_.tiles_y + group_tiles_y - 1) / group_tiles_y, 1);
  glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT);
  opaque_grid_ = opaque_light_grid_.id();
  front_grid_ = front_light_grid_.id();
}

LightTiles GlRenderer::read_light_tiles() const {
  LightTiles out = light_tiles_;
  if (opaque_grid_ && opaque_grid_ != light_grid_buffer_.id()) {
    glGetNamedBufferSubData(opaque_grid_, 0, static_cast<GLsizeiptr>(out.data.size() * sizeof(std::uint32_t)),
                            out.data.data());
  }
  return out;
}

}  // namespace engine::render::gl
