// The frame's gathering over the ECS: render_frame turning a battle's worth of mesh entities into
// the renderer's draw list, two in three of them placed anew each frame, among many more placed
// entities that draw nothing (joints, anchors). The picture is tiny, so under callgrind the
// gathering is render_frame's count less the renderer's.
#include "engine/app/headless.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/transform/transform.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace engine;
using namespace engine::render;
using transform::Transform;

namespace {

Mesh cube_mesh() {
  Mesh m;
  for (int face = 0; face < 6; ++face) {
    const int axis = face / 2;
    const float side = face % 2 == 0 ? 0.5f : -0.5f;
    glm::vec3 n(0.0f);
    n[axis] = side * 2.0f;
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    for (int k = 0; k < 4; ++k) {
      glm::vec3 p(0.0f);
      p[axis] = side;
      p[(axis + 1) % 3] = (k == 1 || k == 2) ? 0.5f : -0.5f;
      p[(axis + 2) % 3] = (k >= 2) ? 0.5f : -0.5f;
      m.positions.push_back(p);
      m.normals.push_back(n);
    }
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  return m;
}

struct Battle {
  app::App app;
  std::vector<ecs::Entity> movers;
  int frame = 0;

  Battle(int draws, int others) {
    app.add_plugins(app::HeadlessPlugins{}, RenderPlugin(RenderPlugin::Surface::Offscreen));
    const RenderStores assets = *find_render_stores(app.world());
    Camera3d camera;
    camera.target = assets.images.add(Image::target(16, 16));
    camera.tonemapping = Tonemapping::None;
    ecs::World& w = app.world();
    w.spawn(camera, Transform::from_xyz(0, 30, 30).looking_at(glm::vec3(0)));
    w.spawn(DirectionalLight{}, Transform::from_xyz(0, 0, 0).looking_at(glm::vec3(0, -1, -1)));
    std::vector<Handle<Mesh>> meshes;
    std::vector<Handle<StandardMaterial>> materials;
    for (int k = 0; k < 8; ++k) meshes.push_back(assets.meshes.add(cube_mesh()));
    for (int k = 0; k < 6; ++k) {
      StandardMaterial m;
      m.base_color = Color::linear(0.1f * static_cast<float>(k), 0.5f, 0.5f);
      materials.push_back(assets.materials.add(m));
    }
    for (int i = 0; i < draws; ++i) {
      const auto x = static_cast<float>(i % 30) - 15.0f, z = static_cast<float>(i / 30) - 15.0f;
      const ecs::Entity e = w.spawn(Mesh3d{meshes[static_cast<std::size_t>(i) % meshes.size()]},
                                    MeshMaterial3d{materials[static_cast<std::size_t>(i) % materials.size()]},
                                    Transform::from_xyz(x, 0, z));
      if (i % 9 == 0) w.insert(e, NotShadowCaster{});
      if (i % 3 != 0) movers.push_back(e);
      // Placed entities that draw nothing, spawned among the draws as a model's joints are.
      for (int k = 0; k < others / draws; ++k) w.spawn(Transform::from_xyz(x, 1.0f + static_cast<float>(k), z));
    }
    for (int i = 0; i < 3; ++i) step();
  }
  void step() {
    ++frame;
    for (std::size_t k = 0; k < movers.size(); ++k)
      app.world().get_mut<Transform>(movers[k])->translation.y = 0.01f * static_cast<float>((frame + k) % 7);
    app.update();
  }
};

void BM_GatherBattle(benchmark::State& state) {
  Battle battle(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!battle.app.world().resource<RenderBackend>()->renderer) {
    state.SkipWithError("no offscreen GPU context");
    return;
  }
  for (auto _ : state) battle.step();
  state.counters["draws"] = static_cast<double>(battle.app.world().resource<RenderStats>()->last.instances);
}
BENCHMARK(BM_GatherBattle)->Args({600, 4800})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
