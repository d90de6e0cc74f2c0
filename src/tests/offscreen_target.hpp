#pragma once
// An offscreen game has no window surface: its cameras draw into one image that is read back.
#include <cstdint>
#include <vector>

#include "engine/prelude.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/renderer.hpp"

namespace kestrune::testing {

// Points every camera at `target`, made at `size` on first use; cameras spawned since the last
// call are caught too. Does nothing before the renderer's stores exist.
inline void aim_cameras(engine::ecs::World& world, engine::render::Handle<engine::render::Image>& target,
                        glm::uvec2 size) {
  auto stores = engine::render::find_render_stores(world);
  if (!stores) return;
  if (!target) target = stores->images.add(engine::render::Image::target(size.x, size.y));
  engine::prelude::QueryState<engine::render::Camera2d&> cameras(world);
  for (auto camera : cameras.query(world))
    if (camera->target != target) camera->target = target;
}

inline std::vector<std::uint8_t> read_target(engine::ecs::World& world,
                                             engine::render::Handle<engine::render::Image> target) {
  return world.resource_mut<engine::render::RenderBackend>()->renderer->read_pixels(target);
}

}  // namespace kestrune::testing
