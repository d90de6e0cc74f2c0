/*
 * Ties requests for assets to the worker threads that read them. Requests are grouped into one job
 * per file, and each finished value waits in a queue for its type until it is taken and then
 * marked as stored. The maps that track this sit beside a single mutex, while loading itself is
 * handed to the pool.
 */
#pragma once
// The asset server's shared state. Internal: promises nothing to the game.
#include "assets/worker_pool.hpp"
#include "engine/assets/server.hpp"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <unordered_map>

namespace engine::assets::detail {

using CellPtr = std::shared_ptr<const HandleProvider::Cell>;

struct Produced {
  std::type_index type;
  std::string label;
  CellPtr cell;
  std::unique_ptr<Boxed> value;
};

struct Request {
  std::type_index type;
  std::string label;
  AssetId id;
  std::weak_ptr<const HandleProvider::Cell> cell;  // nobody to tell once it expires
};

struct LoadJob {
  AssetPath file;  // label empty
  // A list, because one file can be asked for under more than one type or label.
  std::vector<Request> requested;
  std::vector<Produced> produced;
};

struct StateEntry {
  LoadState state = LoadState::Loading;
  // Shared by the entries of one load, so they all read the same count. Null until a batch is
  // attached.
  std::shared_ptr<std::atomic<int>> batch;  // assets of the same load not yet stored
};

class ServerCore {
 public:
  ServerCore(std::filesystem::path folder, unsigned workers);

  CellPtr load(std::type_index type, std::string_view text);
  CellPtr add_labelled(LoadJob& job, std::type_index type, std::string label, std::unique_ptr<Boxed> value);
  std::shared_ptr<HandleProvider> provider(std::type_index type);

  struct Finished {
    AssetId id;
    CellPtr keep;  // holds the asset until it is stored
    std::unique_ptr<Boxed> value;
  };
  std::vector<Finished> take_finished(std::type_index type);
  void mark_stored(std::type_index type, AssetId id);
  LoadState state(std::type_index type, AssetId id) const;
  bool loaded_with_dependencies(std::type_index type, AssetId id) const;

  void register_loader(std::string extension, ErasedLoader loader);
  void wait_idle();
  // Blocks until running jobs return and drops the queued ones unrun. It must not be called from a
  // worker, which cannot join itself.
  void shutdown() { pool_.stop(); }

  // Never changes after construction, so it can be read without the mutex.
  const std::filesystem::path folder;

 private:
  using StateKey = std::pair<std::type_index, AssetId>;
  void run(std::shared_ptr<LoadJob> job);
  void finish(LoadJob& job, std::type_index root_type, std::unique_ptr<Boxed> root, const std::string* error);
  CellPtr fail_now(std::type_index type, const std::string& text, const std::string& reason);
  CellPtr allocate_locked(std::type_index type);
  void prune_states_locked();

  // Mutable so that const queries can lock it. It is not recursive: a method holding it must not
  // call one that locks it.
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::unordered_map<std::type_index, std::shared_ptr<HandleProvider>> providers_;
  std::unordered_map<std::string, ErasedLoader> loaders_;
  // Weak, so the table keeps no asset alive; an entry found here may already have expired.
  std::unordered_map<std::string, std::weak_ptr<const HandleProvider::Cell>> live_;  // type + path -> handle
  std::unordered_map<std::string, std::shared_ptr<LoadJob>> in_flight_;              // file -> job
  std::map<StateKey, StateEntry> states_;
  std::size_t prune_at_ = 1024;
  std::unordered_map<std::type_index, std::vector<Finished>> finished_;
  WorkerPool pool_;  // last: its threads stop before the rest goes
};

}  // namespace engine::assets::detail
