#pragma once
// The renderer in the app: components that make an entity drawn, the render resources, and
// RenderPlugin, which extracts them every frame after Last and draws.
#include "engine/app/app.hpp"
#include "engine/render/components.hpp"
#include "engine/render/frame.hpp"
#include "engine/render/renderer.hpp"

#include <memory>
#include <optional>

namespace engine::render {

// A 3D camera; its placement is the entity's GlobalTransform. An optional DistanceFog
// component beside it fogs its view; the components of engine/render/post.hpp beside it
// (Bloom, Fxaa, Smaa, TemporalAntiAliasing, ...) post-process it.
struct Camera3d {
  Perspective projection;
  // Draw into this render-target image (e.g. at a render scale); none draws to the window.
  std::optional<Handle<Image>> target;
  float exposure_ev100 = 9.7f;
  Tonemapping tonemapping = Tonemapping::AgX;
  ColorGrading grading;
  ShadowFilter shadow_filter = ShadowFilter::Gaussian;
  bool active = true;
  // Lower orders draw first.
  int order = 0;
};

// A camera that draws no scene: it clears its target (or the window) to the clear colour, for the
// interface to be drawn on. The interface overlays are drawn once per frame, over the view of the
// active camera (of either kind) with the highest order.
struct Camera2d {
  std::optional<Handle<Image>> target;
  bool active = true;
  int order = 0;
};

// Resources. DirectionalLight and PointLight are components placed by a GlobalTransform
// (a sun shines along its forward, -Z); AmbientLight and RendererSettings are resources.
struct ClearColor {
  Color color = Color::srgb(0.17f, 0.17f, 0.17f);
};

struct RenderStats {
  FrameStats last;
};

// The GPU side, present when a context could be made. Members drop in reverse order: the
// renderer, then its context, then the window the context was made on.
struct RenderBackend {
  std::shared_ptr<void> surface_owner;
  std::unique_ptr<GpuContext> context;
  std::unique_ptr<Renderer> renderer;
};

inline constexpr app::ScheduleLabel Render{"Render"};

// Adds the stores of meshes, images, materials, extension materials and shaders, once; first a
// default AssetPlugin when none was added, so that loaded assets land in the same stores.
void init_render_assets(app::App& app);
// The five stores as the renderer takes them; none until init_render_assets ran.
std::optional<RenderStores> find_render_stores(ecs::World& world);

class RenderPlugin final : public app::Plugin {
 public:
  enum class Surface { Window, Offscreen };
  explicit RenderPlugin(Surface surface = Surface::Window) : surface_(surface) {}
  // Adds the render stores (init_render_assets). Without a GPU context the app still runs: the
  // error is logged and nothing is drawn.
  void build(app::App& app) override;

 private:
  Surface surface_;
};

}  // namespace engine::render
