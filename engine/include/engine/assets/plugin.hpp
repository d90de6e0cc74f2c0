#pragma once
// The asset server as a resource, and typed stores as resources whose finished loads are
// stored, unused assets freed and notices sent as Messages<AssetEvent<T>> in PreUpdate.
#include "engine/app/app.hpp"
#include "engine/assets/server.hpp"

#include <filesystem>

namespace engine::assets {

enum class AssetSystems { process };

class AssetPlugin final : public app::Plugin {
 public:
  explicit AssetPlugin(std::filesystem::path asset_folder = "assets", unsigned workers = 2)
      : folder_(std::move(asset_folder)), workers_(workers) {}
  // Inserts the AssetServer with the default loaders and the stores of images, fonts and shaders.
  void build(app::App& app) override;

 private:
  std::filesystem::path folder_;
  unsigned workers_;
};

template <typename T>
void process_assets(ecs::World& world) {
  auto* server = world.find_resource<AssetServer>();
  auto* store = world.find_resource<Assets<T>>();
  if (!server || !store) return;
  server->apply_loaded(*store);
  store->update();
  auto events = store->take_events();
  if (events.empty()) return;
  if (auto messages = world.resource_mut<ecs::Messages<AssetEvent<T>>>())
    for (auto& e : events) messages->write(e);
}

// Adds Assets<T> (sharing the server's ids) with its PreUpdate processing; once per type.
template <typename T>
void init_asset(app::App& app) {
  auto& world = app.world();
  if (world.contains_resource<Assets<T>>()) return;
  auto* server = world.find_resource<AssetServer>();
  world.insert_resource(server ? server->make_store<T>() : Assets<T>());
  app.add_message<AssetEvent<T>>();
  app.add_systems(app::PreUpdate,
                  ecs::system(&process_assets<T>, "process_assets").in_set(AssetSystems::process));
}

}  // namespace engine::assets
