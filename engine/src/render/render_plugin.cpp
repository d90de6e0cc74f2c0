#include "engine/render/render_plugin.hpp"

#include "engine/assets/plugin.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/log.hpp"
#include "engine/transform/transform.hpp"
#include "engine/window/window_plugin.hpp"

#include <algorithm>
#include <unordered_map>

namespace engine::render {

namespace {

using ecs::Optional;
using ecs::Query;
using ecs::Res;
using ecs::ResMut;
using transform::GlobalTransform;
using transform::InheritedVisibility;

using ecs::Entity;
using ecs::With;

using PostQuery =
    Query<Entity, Optional<const Bloom&>, Optional<const Fxaa&>, Optional<const Smaa&>,
          Optional<TemporalAntiAliasing&>, Optional<const MotionVectorPrepass&>, Optional<const MotionBlur&>,
          Optional<const ContrastAdaptiveSharpening&>, Optional<const ScreenSpaceAmbientOcclusion&>,
          Optional<const ContactShadows&>, With<Camera3d>>;

template <class T>
std::optional<T> copy_of(const T* component) {
  return component ? std::optional<T>(*component) : std::nullopt;
}

// The post-processing components of each camera; a TAA reset is used once and cleared.
std::vector<std::pair<Entity, PostEffects>> extract_post_effects(PostQuery& query) {
  std::vector<std::pair<Entity, PostEffects>> out;
  for (auto [entity, bloom, fxaa, smaa, taa, prepass, blur, sharpening, occlusion, contact] : query) {
    PostEffects e;
    e.bloom = copy_of(bloom);
    e.fxaa = copy_of(fxaa);
    e.smaa = copy_of(smaa);
    if (taa) {
      e.taa = *taa;
      if (taa->reset) taa->reset = false;
    }
    e.motion_vector_prepass = copy_of(prepass);
    e.motion_blur = copy_of(blur);
    e.sharpening = copy_of(sharpening);
    e.ambient_occlusion = copy_of(occlusion);
    e.contact_shadows = copy_of(contact);
    out.emplace_back(entity, e);
  }
  return out;
}

// Where each drawn entity was in the previous frame; kept only while a camera draws motion.
struct PreviousTransforms {
  std::unordered_map<std::uint64_t, glm::mat4> world;
};

bool needs_motion(const std::pair<Entity, PostEffects>& camera) {
  const PostEffects& e = camera.second;
  return e.taa || e.motion_blur || e.motion_vector_prepass;
}

// What a draw's entity has besides its mesh, material and place, as bits by entity index: most
// draws have none of these few components, so one byte read per draw replaces a look-up in each
// component's storage.
namespace mark {
inline constexpr std::uint8_t no_cast = 1, no_receive = 2, no_cull = 4, joints = 8, shadow = 16;
}

// Kept between frames so that the draw list and the marks reuse their memory.
struct DrawScratch {
  std::vector<DrawItem> draws;
  std::vector<std::uint8_t> marks;  // by entity index; all clear between frames
  std::vector<std::uint32_t> marked;
  // By entity index, read only where its mark is set.
  std::vector<const JointMatrices*> joints;
  std::vector<const ShadowTransform*> shadows;
  void set(Entity entity, std::uint8_t bit) {
    if (entity.index >= marks.size()) marks.resize(entity.index + 1, 0);
    if (marks[entity.index] == 0) marked.push_back(entity.index);
    marks[entity.index] |= bit;
  }
  template <class T>
  void set(Entity entity, std::uint8_t bit, std::vector<const T*>& slots, const T& component) {
    set(entity, bit);
    if (entity.index >= slots.size()) slots.resize(entity.index + 1, nullptr);
    slots[entity.index] = &component;
  }
  std::uint8_t of(Entity entity) const { return entity.index < marks.size() ? marks[entity.index] : 0; }
  void clear() {
    for (std::uint32_t index : marked) marks[index] = 0;
    marked.clear();
  }
};

// The place's change tick is read where the place is: a draw placed anew since the last frame is
// told apart in the same scan.
using DrawQuery = Query<Entity, const Mesh3d&, const MeshMaterial3d&, ecs::Ref<GlobalTransform>,
                        Optional<const InheritedVisibility&>>;
// The entities with one of the few components a draw may have: the draw query sees the same live
// entities, so an index names the same one in both.
template <class T>
using Marked = Query<Entity, With<T>>;

// Extracts the frame from the world and draws it with every active camera, lowest order first;
// the interface overlays go over the last one only.
void render_frame(
    Query<Entity, const Camera3d&, const GlobalTransform&, Optional<const DistanceFog&>> cameras,
    PostQuery post_components, Query<const Camera2d&> interface_cameras,
    Query<const DirectionalLight&, const GlobalTransform&> suns,
    Query<const PointLight&, const GlobalTransform&> point_lights, DrawQuery draws,
    Marked<NotShadowCaster> no_cast,
    Marked<NotShadowReceiver> no_receive, Marked<NoFrustumCulling> no_cull,
    Query<Entity, const JointMatrices&> joints, Query<Entity, const ShadowTransform&> shadows,
    ResMut<assets::Assets<Mesh>> meshes, ResMut<assets::Assets<Image>> images,
    ResMut<assets::Assets<StandardMaterial>> materials,
    ResMut<assets::Assets<ExtensionMaterial>> extension_materials, ResMut<assets::Assets<Shader>> shaders,
    ResMut<RenderBackend> backend, Res<ClearColor> clear, Res<AmbientLight> ambient,
    Res<RendererSettings> settings, ResMut<RenderStats> stats,
    std::optional<Res<window::PrimaryWindow>> window, ecs::Local<PreviousTransforms> previous,
    ecs::Local<DrawScratch> scratch) {
  RenderBackend& gpu = backend.bypass_change_detection();
  if (!gpu.renderer) return;
  if (!gpu.context->offscreen() && window && (*window)->minimized()) {
    stats.bypass_change_detection().last = {};  // nothing is drawn or presented
    return;
  }
  if (settings.is_changed()) gpu.renderer->set_settings(*settings);

  Frame frame;
  frame.ambient = *ambient;
  for (auto [light, global] : suns) frame.suns.push_back({light, global.forward()});
  for (auto [light, global] : point_lights) frame.point_lights.push_back({light, global.translation()});
  const auto post = extract_post_effects(post_components);
  const bool motion = std::any_of(post.begin(), post.end(), needs_motion);
  std::unordered_map<std::uint64_t, glm::mat4> placed;
  DrawScratch& marks = *scratch;
  no_cast.for_each([&](Entity entity) { marks.set(entity, mark::no_cast); });
  no_receive.for_each([&](Entity entity) { marks.set(entity, mark::no_receive); });
  no_cull.for_each([&](Entity entity) { marks.set(entity, mark::no_cull); });
  joints.for_each([&](Entity entity, const JointMatrices& matrices) {
    marks.set(entity, mark::joints, marks.joints, matrices);
  });
  shadows.for_each([&](Entity entity, const ShadowTransform& shadow) {
    marks.set(entity, mark::shadow, marks.shadows, shadow);
  });
  frame.draws = std::move(scratch->draws);
  // The components hold the assets until this system ends, so the draws borrow their handles:
  // no shared count is touched per draw. The draws point into the components and the previous
  // places, which stay put until the frame is drawn.
  // One scan of the query, without an iterator settling on each entity.
  draws.for_each([&](Entity entity, const Mesh3d& mesh, const MeshMaterial3d& material,
                     ecs::Ref<GlobalTransform> placed_at, const InheritedVisibility* visibility) {
    if (visibility && !visibility->get()) return;
    const GlobalTransform& global = *placed_at;
    const std::uint8_t has = marks.of(entity);
    const glm::mat4* previous_world = nullptr;
    if (motion) {
      const auto it = previous->world.find(entity.to_bits());
      if (it != previous->world.end() && it->second != global.matrix) previous_world = &it->second;
      placed.emplace(entity.to_bits(), global.matrix);
    }
    // Written in place, field by field: a finished item copied in stalls on its stores.
    DrawItem& item = frame.draws.emplace_back();
    item.mesh = mesh.mesh.borrow();
    item.material = borrow(material.material);
    item.world = global.matrix;
    item.casts_shadows = !(has & mark::no_cast);
    item.receives_shadows = !(has & mark::no_receive);
    item.frustum_cull = !(has & mark::no_cull);
    // Placed anew since the last frame: the shadow cache draws these as moving casters, so the
    // still ones keep their depth whether or not a camera draws motion.
    item.moved = placed_at.is_changed();
    item.previous_world = previous_world;
    item.shadow_world = (has & mark::shadow) ? &marks.shadows[entity.index]->world : nullptr;
    if (has & mark::joints) item.joint_matrices = marks.joints[entity.index]->matrices;
  });
  marks.clear();

  const RenderStores stores{meshes.bypass_change_detection(), images.bypass_change_detection(),
                            materials.bypass_change_detection(),
                            extension_materials.bypass_change_detection(), shaders.bypass_change_detection()};
  struct View {
    Entity entity;
    const Camera3d* camera;  // null for an interface camera
    glm::mat4 world;
    const DistanceFog* fog;
    std::optional<Handle<Image>> target;
    int order;
  };
  std::vector<View> views;
  for (auto [entity, camera, global, fog] : cameras) {
    if (camera.active) views.push_back({entity, &camera, global.matrix, fog, camera.target, camera.order});
  }
  for (const Camera2d& camera : interface_cameras) {
    if (camera.active)
      views.push_back(
          {Entity::placeholder(), nullptr, glm::mat4(1.0f), nullptr, camera.target, camera.order});
  }
  // A window with no camera still shows the clear colour and the interface, and presenting
  // keeps vsync pacing the loop instead of spinning a core.
  if (views.empty() && !gpu.context->offscreen()) {
    views.push_back({Entity::placeholder(), nullptr, glm::mat4(1.0f), nullptr, std::nullopt, 0});
  }
  std::stable_sort(views.begin(), views.end(),
                   [](const View& a, const View& b) { return a.order < b.order; });
  FrameStats total;
  Frame interface_frame;
  interface_frame.ambient = *ambient;
  for (std::size_t i = 0; i < views.size(); ++i) {
    const View& v = views[i];
    // The interface is drawn once, over the last view of the frame.
    const bool overlays = i + 1 == views.size();
    Frame& f = v.camera ? frame : interface_frame;
    f.camera.world = v.world;
    f.camera.clear_color = clear->color;
    f.target = v.target;
    f.overlays = overlays;
    if (v.camera) {
      f.camera.projection = v.camera->projection;
      f.camera.exposure_ev100 = v.camera->exposure_ev100;
      f.camera.tonemapping = v.camera->tonemapping;
      f.camera.grading = v.camera->grading;
      f.camera.shadow_filter = v.camera->shadow_filter;
      f.camera.fog = v.fog ? std::optional<DistanceFog>(*v.fog) : std::nullopt;
      f.camera.post = {};
      for (const auto& [entity, effects] : post) {
        if (entity == v.entity) f.camera.post = effects;
      }
    }
    const FrameStats s = gpu.renderer->render(stores, f);
    total.draw_calls += s.draw_calls;
    total.instances += s.instances;
    total.culled += s.culled;
    total.shadow_draw_calls += s.shadow_draw_calls;
    total.cpu_ms += s.cpu_ms;
    total.wall_ms += s.wall_ms;
    total.prepass_vertices += s.prepass_vertices;
    total.main_vertices += s.main_vertices;
    total.shadow_vertices += s.shadow_vertices;
    total.shadow_cascades_drawn += s.shadow_cascades_drawn;
    total.prepare_ms += s.prepare_ms;
    total.upload_ms += s.upload_ms;
  }
  if (!views.empty() && !gpu.context->offscreen()) gpu.context->present();
  stats.bypass_change_detection().last = total;
  previous->world = std::move(placed);
  // The borrowed handles go with this frame; the memory stays for the next one.
  frame.draws.clear();
  scratch->draws = std::move(frame.draws);
}

}  // namespace

void init_render_assets(app::App& app) {
  if (!app.is_plugin_added<assets::AssetPlugin>()) app.add_plugins(assets::AssetPlugin{});
  assets::init_asset<Mesh>(app);
  assets::init_asset<Image>(app);
  assets::init_asset<StandardMaterial>(app);
  assets::init_asset<ExtensionMaterial>(app);
  assets::init_asset<Shader>(app);
  // GLSL files load as the renderer's fragment stages, named by their path.
  if (auto* server = app.world().find_resource<assets::AssetServer>()) {
    server->register_loader<Shader>({"glsl"}, [](std::span<const std::uint8_t> bytes, assets::LoadContext& ctx) {
      return assets::LoadResult<Shader>(Shader{ctx.path(), std::string(bytes.begin(), bytes.end())});
    });
  }
}

std::optional<RenderStores> find_render_stores(ecs::World& world) {
  auto* meshes = world.find_resource<assets::Assets<Mesh>>();
  auto* images = world.find_resource<assets::Assets<Image>>();
  auto* materials = world.find_resource<assets::Assets<StandardMaterial>>();
  auto* extension_materials = world.find_resource<assets::Assets<ExtensionMaterial>>();
  auto* shaders = world.find_resource<assets::Assets<Shader>>();
  if (!meshes || !images || !materials || !extension_materials || !shaders) return std::nullopt;
  return RenderStores{*meshes, *images, *materials, *extension_materials, *shaders};
}

void RenderPlugin::build(app::App& app) {
  init_render_assets(app);
  app.init_resource<ClearColor>();
  app.init_resource<AmbientLight>();
  app.init_resource<RendererSettings>();
  app.init_resource<RenderStats>();
  RenderBackend backend;
  std::string error;
  if (surface_ == Surface::Offscreen) {
    backend.context = GpuContext::create_offscreen(error);
  } else if (const auto* handle = app.world().resource<window::WindowHandle>(); handle && handle->window) {
    backend.surface_owner = handle->window;
    backend.context = GpuContext::create_for_window(*handle->window, error);
  } else {
    error = "RenderPlugin needs WindowPlugin added before it";
  }
  if (backend.context) backend.renderer = Renderer::create(*backend.context, error);
  if (!backend.renderer) log::get("engine::render")->error("nothing will be drawn: {}", error);
  app.insert_resource(std::move(backend));
  app.add_schedule_after(app::Last, Render);
  app.add_systems(Render, ecs::system(&render_frame, "render_frame"));
}

}  // namespace engine::render
