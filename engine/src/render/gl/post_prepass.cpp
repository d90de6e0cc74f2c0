// The depth and motion prepass: opaque geometry drawn once more, before the main pass, into
// a depth buffer and a motion texture of its own, with the depth pass's vertex stage.
#include "render/gl/post_chain.hpp"

namespace engine::render::gl {

void PostChain::prepass(const Frame& frame, const DrawBatches& batches, const DrawOpaque& draw) {
  ViewState& v = *state_;
  const std::string motion = velocity_on_ ? "#define MOTION\n" : "";
  const GLuint p = program("post_prepass.frag.glsl", motion);
  const GLuint skinned = program("post_prepass.frag.glsl", motion + "#define SKINNED\n");
  if (!p || !skinned || !v.prepass.ensure(view_.width, view_.height, GL_RG16F, true)) return;
  glNamedFramebufferDrawBuffer(v.prepass.framebuffer(), velocity_on_ ? GL_COLOR_ATTACHMENT0 : GL_NONE);
  if (velocity_on_) {
    // Only the opaque groups are drawn here, and their instances come first.
    const std::size_t drawn =
        batches.opaque.empty() ? 0
                               : batches.opaque.back().first_instance + batches.opaque.back().instance_count;
    std::vector<glm::mat4>& previous = previous_places_;
    previous.assign(std::max<std::size_t>(drawn, 1), glm::mat4(1.0f));
    for (std::size_t i = 0; i < drawn; ++i) {
      const DrawItem& item = frame.draws[batches.instance_items[i]];
      previous[i] = item.previous_world ? *item.previous_world : item.world;
    }
    previous_models_.upload(previous.data(), previous.size() * sizeof(glm::mat4));
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, post_binding::previous_models, previous_models_.id());
  }

  v.prepass.bind();
  glDepthMask(GL_TRUE);  // clears obey the mask
  const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  glClearNamedFramebufferfv(v.prepass.framebuffer(), GL_COLOR, 0, zero);
  glClearNamedFramebufferfv(v.prepass.framebuffer(), GL_DEPTH, 0, zero);  // reversed depth: far is 0
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_GREATER);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  // The depth stage's matrix (location 0) is the view's, as the main pass draws it.
  for (GLuint program : {p, skinned}) {
    glProgramUniformMatrix4fv(program, 0, 1, GL_FALSE, &prepass_view_projection_[0][0]);
  }
  draw(p, skinned, 2);
}

}  // namespace engine::render::gl
