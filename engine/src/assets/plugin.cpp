/*
 * Inserts an asset server with the default loaders, unless the world already holds one, and then
 * sets up the image, font and shader asset types.
 */
#include "engine/assets/plugin.hpp"

#include "engine/assets/formats.hpp"

namespace engine::assets {

void AssetPlugin::build(app::App& app) {
  if (!app.world().contains_resource<AssetServer>()) {
    AssetServer server(folder_, workers_);
    register_default_loaders(server);
    app.insert_resource(std::move(server));
  }
  init_asset<render::Image>(app);
  init_asset<FontBytes>(app);
  init_asset<ShaderSource>(app);
}

}  // namespace engine::assets
