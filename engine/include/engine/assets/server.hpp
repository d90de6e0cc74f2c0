#pragma once
// The asset server: loads files below the asset folder on worker threads and hands out handles
// at once; the values reach their typed stores through `apply_loaded`, once per frame.
#include "engine/assets/assets.hpp"
#include "engine/assets/loader.hpp"
#include "engine/assets/path.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine::assets {

enum class LoadState { NotLoaded, Loading, Loaded, Failed };

namespace detail {
class ServerCore;
}

class AssetServer {
 public:
  // `asset_folder` is the folder every path is relative to; loads run on `workers` threads.
  explicit AssetServer(std::filesystem::path asset_folder, unsigned workers = 2);
  ~AssetServer();
  AssetServer(AssetServer&&) noexcept;
  AssetServer& operator=(AssetServer&&) noexcept;

  // Starts loading (or shares a load already alive) and returns a strong handle at once.
  // A refused path, a missing file or a failed parse is a logged warning and the Failed state.
  // Thread-safe, so systems may load through a shared (read-only) server.
  template <typename T>
  Handle<T> load(std::string_view path) const {
    return Handle<T>(load_erased(typeid(T), path));
  }

  // A store whose ids are the server's ids for T; make exactly one per type.
  template <typename T>
  Assets<T> make_store() const {
    return Assets<T>(provider<T>());
  }

  // Moves the finished loads of T into its store.
  template <typename T>
  void apply_loaded(Assets<T>& store) {
    for (auto& done : take_finished(typeid(T))) {
      auto* value = static_cast<detail::BoxedValue<T>*>(done.value.get());
      store.insert(done.id, std::move(value->value));
      mark_stored(typeid(T), done.id);
    }
  }

  template <typename T>
  LoadState load_state(const Handle<T>& h) const {
    return load_state(typeid(T), h.id());
  }
  // Loaded, and every asset the same load made (meshes, materials, images of a scene) is stored.
  template <typename T>
  bool is_loaded_with_dependencies(const Handle<T>& h) const {
    return loaded_with_dependencies(typeid(T), h.id());
  }

  // Registers the loader of a file extension (lower case, without the dot); replaces an older one.
  void register_loader(std::string extension, ErasedLoader loader);
  template <typename T>
  void register_loader(std::vector<std::string> extensions, TypedLoader<T> loader) {
    for (auto& ext : extensions) register_loader(std::move(ext), erase_loader<T>(loader));
  }

  const std::filesystem::path& asset_folder() const;
  // Blocks until no load is queued or running (tests and warm-up tools).
  void wait_idle() const;

  template <typename T>
  std::shared_ptr<detail::HandleProvider> provider() const {
    return provider_for(typeid(T));
  }

 private:
  struct Finished {
    AssetId id;
    std::shared_ptr<const detail::HandleProvider::Cell> keep;  // alive until stored
    std::unique_ptr<detail::Boxed> value;
  };
  std::shared_ptr<const detail::HandleProvider::Cell> load_erased(std::type_index type,
                                                                  std::string_view path) const;
  std::vector<Finished> take_finished(std::type_index type);
  void mark_stored(std::type_index type, AssetId id);
  LoadState load_state(std::type_index type, AssetId id) const;
  bool loaded_with_dependencies(std::type_index type, AssetId id) const;
  std::shared_ptr<detail::HandleProvider> provider_for(std::type_index type) const;

  std::unique_ptr<detail::ServerCore> core_;
};

}  // namespace engine::assets
