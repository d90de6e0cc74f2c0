/*
 * Connects the UI tree to the GL drawing code in two ways. A UiPainter owns its renderer and
 * paints offscreen: prepare() builds the draw list, draw_offscreen() draws it, and
 * read_offscreen() returns the pixels. attach_to_renderer() instead registers an overlay pass that
 * rebuilds its own list on each call and draws to the target it is handed.
 */
#include "engine/ui/painter.hpp"

#include "engine/log.hpp"
#include "engine/render/renderer.hpp"
#include "render/gl/ui_offscreen.hpp"
#include "render/gl/ui_renderer.hpp"
#include "ui/draw_list.hpp"

#include <chrono>

namespace engine::ui {

struct UiPainter::Impl {
  std::unique_ptr<render::gl::UiRenderer> renderer;
  std::unique_ptr<render::gl::UiOffscreenTarget> target;
  glm::uvec2 target_size{0};
  UiDrawList list;
};

UiPainter::UiPainter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
UiPainter::~UiPainter() = default;

std::unique_ptr<UiPainter> UiPainter::create(std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->renderer = render::gl::UiRenderer::create(error);
  if (!impl->renderer) return nullptr;
  return std::make_unique<UiPainter>(std::move(impl));
}

void UiPainter::prepare(const UiTree& tree, const ImageLookup& images, glm::uvec2 size) {
  // The list stays in impl_, so one prepare() can serve several draws.
  build_draw_list(tree, images, glm::vec2(size), impl_->list);
}

void UiPainter::draw_offscreen(glm::uvec2 size, Color clear) {
  if (!impl_->target || impl_->target_size != size) {
    impl_->target = std::make_unique<render::gl::UiOffscreenTarget>(size.x, size.y);
    impl_->target_size = size;
  }
  impl_->target->clear(clear);
  // No GlRenderer is passed, so render-target images come out white.
  impl_->renderer->draw(impl_->list, impl_->target->target());
}

std::vector<std::uint8_t> UiPainter::read_offscreen() {
  // Empty until draw_offscreen() has made a target.
  return impl_->target ? impl_->target->read_pixels() : std::vector<std::uint8_t>{};
}

void UiPainter::finish() { render::gl::UiOffscreenTarget::finish(); }
std::size_t UiPainter::instances() const { return impl_->list.instances.size(); }
std::size_t UiPainter::batches() const { return impl_->list.batches.size(); }
std::uint32_t UiPainter::draw_calls() const { return impl_->renderer->draw_calls(); }

std::uint32_t attach_to_renderer(render::Renderer& renderer, const UiTree& tree, ImageLookup images) {
  std::string error;
  std::shared_ptr<render::gl::UiRenderer> ui = render::gl::UiRenderer::create(error);
  if (!ui) {
    log::get("engine::ui")->error("the UI pass does not start: {}", error);
    // 0 stands for no pass, and detach_from_renderer() ignores it.
    return 0;
  }
  auto list = std::make_shared<UiDrawList>();
  render::gl::GlRenderer& gl = renderer.backend();
  // The pass shares ownership of ui and list, but holds tree and the backend by reference, so the
  // tree must outlive the pass. It returns only the CPU time spent building the list, in
  // milliseconds.
  return gl.add_overlay_pass(
      [ui, list, &tree, &gl, images = std::move(images)](const render::gl::OverlayTarget& target) {
        const auto start = std::chrono::steady_clock::now();
        build_draw_list(tree, images, glm::vec2(target.width, target.height), *list);
        const double prepare_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ui->draw(*list, target, &gl);
        return prepare_ms;
      });
}

void detach_from_renderer(render::Renderer& renderer, std::uint32_t id) {
  if (id != 0) renderer.backend().remove_overlay_pass(id);
}

}  // namespace engine::ui
