/*
 * Forwards the public renderer calls to one owned GL implementation, which keeps the GL header out
 * of the public one. Creation builds that implementation first and returns null if it fails,
 * leaving the reason to the error string passed down.
 */
#include "engine/render/renderer.hpp"

#include "render/gl/gl_renderer.hpp"

namespace engine::render {

Renderer::Renderer(std::unique_ptr<gl::GlRenderer> impl) : impl_(std::move(impl)) {}
// Defined here, where GlRenderer is a complete type, because unique_ptr needs that to delete it.
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create(GpuContext& context, std::string& error) {
  auto impl = gl::GlRenderer::create(context, error);
  if (!impl) return nullptr;
  return std::make_unique<Renderer>(std::move(impl));
}

void Renderer::set_settings(const RendererSettings& settings) { impl_->set_settings(settings); }
const RendererSettings& Renderer::settings() const { return impl_->settings(); }
FrameStats Renderer::render(const RenderStores& stores, const Frame& frame) {
  FrameStats stats = impl_->render(stores, frame);
  stats.shader_variants_compiled = impl_->take_variants_compiled();
  return stats;
}
void Renderer::finish() { impl_->finish(); }
std::vector<std::uint8_t> Renderer::read_pixels(const Handle<Image>& image) {
  return impl_->read_pixels(image);
}

}  // namespace engine::render
