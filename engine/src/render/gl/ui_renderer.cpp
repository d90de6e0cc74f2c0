/*
 * Draws UI quads as instanced strips whose data the shader reads from a storage buffer. draw()
 * uploads the quads and new gradient rows, sets the GL state, then asks texture_for() for each
 * batch's textures before its draw call. Textures are cached between draws and refreshed by
 * comparing the counters, pointers or sizes stored beside them with those of the source. A 1x1
 * white texture stands in for unused slots and for images without a usable texture.
 */
#include "render/gl/ui_renderer.hpp"

#include "engine/log.hpp"
#include "engine/text/glyph_atlas.hpp"
#include "render/gl/ui_shader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>

namespace engine::render::gl {
namespace {

// Units 0 to batch_textures - 1 hold a batch's textures, and the ramps take the next one.
constexpr GLuint ramp_unit = ui::batch_textures;
constexpr GLuint quads_binding = 5;  // the UiQuads storage block of the shader
// The shader's UiQuad: eleven vec4s, tightly packed under std430.
static_assert(sizeof(ui::UiInstance) == 11 * sizeof(glm::vec4));

// Single-channel pixels into a texture of that size, made anew when the size changed.
void upload_coverage(GLuint& texture, int& width, int& height, int new_width, int new_height,
                     const std::uint8_t* pixels, int first_row, int rows) {
  // Storage is immutable, so a new size means a new texture whose rows start out undefined; the
  // caller must then send every row it needs.
  if (width != new_width || height != new_height || !texture) {
    if (texture) glDeleteTextures(1, &texture);
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_R8, new_width, new_height);
    width = new_width;
    height = new_height;
  }
  if (rows <= 0) return;
  // Rows are one byte per pixel and unpadded; the default alignment of 4 would misread widths such
  // as 5.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTextureSubImage2D(texture, 0, 0, first_row, width, rows, GL_RED, GL_UNSIGNED_BYTE,
                      pixels + static_cast<std::size_t>(first_row) * static_cast<std::size_t>(width));
}

}  // namespace

std::unique_ptr<UiRenderer> UiRenderer::create(std::string& error) {
  auto r = std::make_unique<UiRenderer>();
  const std::string vertex = std::string(ui_quads_block()) + ui_vertex_shader();
  const std::string fragment = std::string(ui_quads_block()) + ui_fragment_shader();
  r->program_ = Program(compile_program("ui", vertex, fragment, error));
  if (!r->program_) return nullptr;
  const GLuint p = r->program_.id();
  r->target_location_ = glGetUniformLocation(p, "u_target");
  r->ramp_rows_location_ = glGetUniformLocation(p, "u_ramp_rows");
  r->encode_location_ = glGetUniformLocation(p, "u_encode_srgb");
  r->first_location_ = glGetUniformLocation(p, "u_first");
  // Each sampler of the array gets the unit of its own index, once, as these values stay with the
  // program.
  for (int k = 0; k < ui::batch_textures; ++k) {
    glProgramUniform1i(p, glGetUniformLocation(p, fmt::format("u_textures[{}]", k).c_str()), k);
  }
  glProgramUniform1i(p, glGetUniformLocation(p, "u_ramps"), ramp_unit);

  glCreateVertexArrays(1, &r->vao_);  // no attributes: the shader reads the quads by index

  glCreateSamplers(1, &r->sampler_);
  glSamplerParameteri(r->sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(r->sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(r->sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(r->sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  std::string white_error;
  if (!upload_image(Image::solid(1, 1, Color::white()), r->white_, white_error, 1.0f)) {
    error = "ui: " + white_error;
    // Returning here destroys r, which frees the GL objects made so far.
    return nullptr;
  }
  return r;
}

UiRenderer::~UiRenderer() {
  for (auto& [key, atlas] : atlases_) glDeleteTextures(1, &atlas.texture);
  for (auto& [key, texts] : text_images_) glDeleteTextures(1, &texts.texture);
  if (ramp_texture_) glDeleteTextures(1, &ramp_texture_);
  if (sampler_) glDeleteSamplers(1, &sampler_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

void UiRenderer::upload_ramps(const ui::UiDrawList& list) {
  const auto& rows = list.ramps.rows();
  const int count = static_cast<int>(rows.size());
  if (list.ramps.epoch() < ramp_epoch_ || count < uploaded_rows_)
    uploaded_rows_ = 0;  // the cache started over
  ramp_epoch_ = list.ramps.epoch();
  if (count == uploaded_rows_) return;
  if (count > ramp_rows_) {
    if (ramp_texture_) glDeleteTextures(1, &ramp_texture_);
    // At least doubles, so gradients added one by one rarely force a new texture: from 64 rows, a
    // count of 65 gives 128. The new texture is empty, so every row is sent again.
    ramp_rows_ = std::max({count, ramp_rows_ * 2, 64});
    glCreateTextures(GL_TEXTURE_2D, 1, &ramp_texture_);
    glTextureStorage2D(ramp_texture_, 1, GL_RGBA16F, ui::ramp_width, ramp_rows_);
    uploaded_rows_ = 0;
  }
  // Only the rows added since the last upload.
  glTextureSubImage2D(ramp_texture_, 0, 0, uploaded_rows_, ui::ramp_width, count - uploaded_rows_, GL_RGBA,
                      GL_FLOAT, rows[static_cast<std::size_t>(uploaded_rows_)].data());
  uploaded_rows_ = count;
}

GLuint UiRenderer::texture_for(const ui::UiTexture& t, const GlRenderer* renderer) {
  using Kind = ui::UiTexture::Kind;
  switch (t.kind) {
    case Kind::None:
    case Kind::White: return white_.texture;
    case Kind::Atlas: {
      AtlasTexture& gpu = atlases_[t.atlas->serial()];
      if (gpu.generation != t.atlas->generation()) {
        upload_coverage(gpu.texture, gpu.width, gpu.height, t.atlas->width(), t.atlas->height(),
                        t.atlas->pixels().data(), 0, t.atlas->height());
        gpu.generation = t.atlas->generation();
      }
      return gpu.texture;
    }
    case Kind::Texts: return text_images_for(*t.texts);
    case Kind::Image: {
      // The renderer uploads every image of the store (and may drop its CPU copy).
      if (const GpuTexture* shared = renderer ? renderer->texture(t.image_id) : nullptr;
          shared && shared->texture && !shared->array)
        return shared->texture;
      // Only reached when the renderer has no plain texture for this image; the copy kept here is
      // replaced when the image's address or size changes.
      ImageTexture& gpu = images_[t.image_id];
      if (gpu.source != t.image || gpu.width != t.image->width || gpu.height != t.image->height) {
        std::string error;
        if (!upload_image(*t.image, gpu.gpu, error, 1.0f)) {
          log::get("engine::ui")->warn("image does not upload: {}; drawn as the default image", error);
          gpu.gpu = GpuTexture{};
        }
        // Recorded after a failed upload too, so the same image is not tried and warned about on
        // every frame.
        gpu.source = t.image;
        gpu.width = t.image->width;
        gpu.height = t.image->height;
      }
      return gpu.gpu.texture ? gpu.gpu.texture : white_.texture;
    }
    case Kind::Target: {
      const GpuTexture* gpu = renderer ? renderer->texture(t.target) : nullptr;
      return gpu && gpu->texture && !gpu->array ? gpu->texture : white_.texture;
    }
  }
  return white_.texture;
}

// Within one epoch the cache size must not change, or upload_coverage() would make a new texture
// and fill only the rows from open_row on.
GLuint UiRenderer::text_images_for(const ui::TextImageCache& cache) {
  AtlasTexture& gpu = text_images_[cache.serial()];
  if (gpu.epoch != cache.epoch() || !gpu.texture) {
    upload_coverage(gpu.texture, gpu.width, gpu.height, cache.width(), cache.height(), cache.pixels().data(),
                    0, cache.used_rows());  // rows below hold no image yet
  } else if (gpu.generation != cache.generation()) {
    // Only the rows that can hold images added since the last upload.
    upload_coverage(gpu.texture, gpu.width, gpu.height, cache.width(), cache.height(), cache.pixels().data(),
                    gpu.open_row, cache.used_rows() - gpu.open_row);
  }
  gpu.epoch = cache.epoch();
  gpu.generation = cache.generation();
  // Used by the next call: with open_row 40 now and 64 used rows then, rows 40 to 63 are sent.
  gpu.open_row = cache.open_row();
  return gpu.texture;
}

void UiRenderer::draw(const ui::UiDrawList& list, const OverlayTarget& target, const GlRenderer* renderer) {
  draw_calls_ = 0;
  if (list.instances.empty() || target.width == 0 || target.height == 0) return;
  instances_.upload(list.instances.data(), list.instances.size() * sizeof(ui::UiInstance));
  upload_ramps(list);

  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glViewport(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height));
  if (target.srgb_framebuffer)
    glEnable(GL_FRAMEBUFFER_SRGB);
  else
    glDisable(GL_FRAMEBUFFER_SRGB);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // Source factor GL_ONE expects colours already multiplied by their alpha; half-transparent white
  // has to arrive as 0.5 in all four channels.
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  glUseProgram(program_.id());
  glUniform2f(target_location_, static_cast<float>(target.width), static_cast<float>(target.height));
  glUniform1f(ramp_rows_location_, static_cast<float>(std::max(ramp_rows_, 1)));
  // The shader's flag is set only when the framebuffer does not convert on write, so colours are
  // not encoded twice.
  glUniform1i(encode_location_, target.srgb_framebuffer ? 0 : 1);
  glBindVertexArray(vao_);
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, quads_binding, instances_.id());
  glBindTextureUnit(ramp_unit, ramp_texture_ ? ramp_texture_ : white_.texture);
  for (GLuint unit = 0; unit <= ramp_unit; ++unit) glBindSampler(unit, sampler_);
  for (const ui::UiBatch& batch : list.batches) {
    if (batch.count == 0) continue;
    for (int k = 0; k < ui::batch_textures; ++k) {
      // Unused slots get white, so no unit keeps a texture from the batch before.
      const GLuint texture = k < batch.texture_count
                                 ? texture_for(batch.textures[static_cast<std::size_t>(k)], renderer)
                                 : white_.texture;
      glBindTextureUnit(static_cast<GLuint>(k), texture);
    }
    // gl_InstanceID starts at 0 in every draw, so the shader needs the batch's first quad: first
    // 10 and count 3 cover quads 10 to 12.
    glUniform1ui(first_location_, batch.first);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(batch.count));
    ++draw_calls_;
  }
  // A bound sampler overrides the texture's own filtering, so leaving it would alter later passes
  // on these units.
  for (GLuint unit = 0; unit <= ramp_unit; ++unit) glBindSampler(unit, 0);
  glBindVertexArray(0);
  // Only blending and depth writes are put back; depth test, culling, scissor, sRGB, viewport,
  // framebuffer and program stay as set above.
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

}  // namespace engine::render::gl
