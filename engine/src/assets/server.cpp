/*
 * Loads asset files through a worker pool and lets the owner collect the results. load() returns a
 * cell without waiting for the file and starts one job per file; the job reads and decodes it, and
 * finish() queues the values by type. The owner takes them with take_finished() and confirms each
 * with mark_stored(), which moves it from Loading to Loaded. AssetServer and LoadContext are thin
 * fronts over ServerCore, whose shared maps are guarded by mutex_.
 */
#include "engine/assets/server.hpp"

#include "assets/server_core.hpp"
#include "engine/log.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace engine::assets {
namespace detail {
namespace {

// The type is part of the key because one path may be requested as several asset types, each with
// its own cell.
std::string live_key(std::type_index type, const std::string& full) {
  return std::string(type.name()) + '\n' + full;
}

std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = "file not found";
    return std::nullopt;
  }
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration. An empty file gives an empty vector, not an error.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    *error = "read error";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

ServerCore::ServerCore(std::filesystem::path folder_in, unsigned workers)
    : folder(std::move(folder_in)), pool_(workers) {}

std::shared_ptr<HandleProvider> ServerCore::provider(std::type_index type) {
  std::lock_guard lock(mutex_);
  auto& p = providers_[type];
  if (!p) p = std::make_shared<HandleProvider>();
  return p;
}

// The caller must hold mutex_. The provider's own lock is taken inside it, so the order is mutex_
// first, then the provider.
CellPtr ServerCore::allocate_locked(std::type_index type) {
  auto& p = providers_[type];
  if (!p) p = std::make_shared<HandleProvider>();
  return p->allocate(p);
}

// Gives a refused path a real cell whose state is Failed, so the caller still gets something to
// query. Nothing is entered in live_, so asking again logs again and makes a new cell.
CellPtr ServerCore::fail_now(std::type_index type, const std::string& text, const std::string& reason) {
  log::get("engine::assets")->warn("Failed to load \"{}\": {}", text, reason);
  std::lock_guard lock(mutex_);
  auto cell = allocate_locked(type);
  states_[{type, cell->id}] = StateEntry{LoadState::Failed, nullptr};
  return cell;
}

CellPtr ServerCore::load(std::type_index type, std::string_view text) {
  std::string reason;
  auto path = parse_asset_path(text, &reason);
  if (!path) return fail_now(type, std::string(text), reason);

  std::shared_ptr<LoadJob> start;
  CellPtr cell;
  {
    std::lock_guard lock(mutex_);
    const std::string key = live_key(type, path->to_string());
    if (auto it = live_.find(key); it != live_.end()) {
      // A living cell is returned whatever its state, Failed included; the file is tried again
      // only once its cell has expired.
      if (auto alive = it->second.lock()) return alive;
    }
    cell = allocate_locked(type);
    live_[key] = cell;
    states_[{type, cell->id}] = StateEntry{};
    prune_states_locked();
    // Keyed by the file without its label, so "ship.gltf#A" and "ship.gltf#B" requested together
    // share one read. finish() removes the entry under this same lock before it goes through the
    // requests, so a request that joins here is not missed.
    auto& job = in_flight_[path->path];
    if (!job) {
      job = std::make_shared<LoadJob>();
      job->file = AssetPath{path->path, {}};
      start = job;
    }
    job->requested.push_back(Request{type, path->label, cell->id, cell});
  }
  // Submitted after the lock is released, since run() takes mutex_ itself.
  if (start) pool_.submit([this, start] { run(start); });
  return cell;
}

// Each return goes through finish(), which takes the job out of in_flight_; without that,
// wait_idle() would keep waiting and later loads of the file would join a dead job.
void ServerCore::run(std::shared_ptr<LoadJob> job) {
  std::string error;
  const auto file = resolve_below(folder, job->file, &error);
  std::optional<std::vector<std::uint8_t>> bytes;
  if (file) bytes = read_file(*file, &error);
  if (!bytes) return finish(*job, typeid(void), nullptr, &error);

  // The loader is copied out so that decoding runs without mutex_, which add_labelled() needs when
  // the loader calls it through the context.
  std::optional<ErasedLoader> loader;
  {
    std::lock_guard lock(mutex_);
    if (auto it = loaders_.find(job->file.extension()); it != loaders_.end()) loader = it->second;
  }
  if (!loader) {
    error = "no loader for the extension \"" + job->file.extension() + "\"";
    return finish(*job, typeid(void), nullptr, &error);
  }
  LoadContext ctx(*this, *job);
  ErasedLoadResult result = [&]() -> ErasedLoadResult {
    try {
      return loader->load(*bytes, ctx);
    } catch (const std::exception& e) {  // a broken file must not take the worker down
      return LoadError{e.what()};
    }
  }();
  if (auto* failed = std::get_if<LoadError>(&result))
    return finish(*job, loader->type, nullptr, &failed->reason);
  finish(*job, loader->type, std::move(std::get<0>(result)), nullptr);
}

// Records a value made by the job. If a cell for the same type and path is still alive, the value
// goes to it, so handles given out by load() receive it; otherwise a new cell is made. An empty
// label means the file's main asset.
CellPtr ServerCore::add_labelled(LoadJob& job, std::type_index type, std::string label,
                                 std::unique_ptr<Boxed> value) {
  std::lock_guard lock(mutex_);
  // Has to match the text AssetPath::to_string() gives in load(), or the requested cell would not
  // be found.
  const std::string full = label.empty() ? job.file.path : job.file.path + "#" + label;
  const std::string key = live_key(type, full);
  CellPtr cell;
  if (auto it = live_.find(key); it != live_.end()) cell = it->second.lock();
  if (!cell) {
    cell = allocate_locked(type);
    live_[key] = cell;
    states_[{type, cell->id}] = StateEntry{};
  }
  job.produced.push_back(Produced{type, std::move(label), cell, std::move(value)});
  return cell;
}

void ServerCore::finish(LoadJob& job, std::type_index root_type, std::unique_ptr<Boxed> root,
                        const std::string* error) {
  // Done before locking, as add_labelled() takes mutex_ itself, and before the batch is counted,
  // so the main asset is included.
  if (root) add_labelled(job, root_type, {}, std::move(root));
  auto logger = log::get("engine::assets");
  {
    std::lock_guard lock(mutex_);
    in_flight_.erase(job.file.path);
    if (error) {
      logger->warn("Failed to load \"{}\": {}", job.file.path, *error);
      for (const auto& r : job.requested) states_[{r.type, r.id}] = StateEntry{LoadState::Failed, nullptr};
      // Labelled values made before the failure fail along with the file and are thrown away
      // below.
      for (const auto& p : job.produced)
        states_[{p.type, p.cell->id}] = StateEntry{LoadState::Failed, nullptr};
    } else {
      // Shared by all values of the file: a main asset with two labelled ones starts it at 3, and
      // each mark_stored() takes one off.
      auto batch = std::make_shared<std::atomic<int>>(static_cast<int>(job.produced.size()));
      for (auto& p : job.produced) {
        states_[{p.type, p.cell->id}] = StateEntry{LoadState::Loading, batch};
        finished_[p.type].push_back(Finished{p.cell->id, p.cell, std::move(p.value)});
      }
      // Finds requests the file did not satisfy, by label or by type. Those whose cell has expired
      // are skipped, since nobody is left to tell.
      for (const auto& r : job.requested) {
        const bool made = std::any_of(job.produced.begin(), job.produced.end(), [&](const Produced& p) {
          return p.type == r.type && p.label == r.label && p.cell->id == r.id;
        });
        if (made || r.cell.expired()) continue;
        if (r.label.empty())
          logger->warn("Failed to load \"{}\": the file holds another kind of asset", job.file.path);
        else
          logger->warn("Failed to load \"{}#{}\": no such sub-asset of that kind", job.file.path, r.label);
        states_[{r.type, r.id}] = StateEntry{LoadState::Failed, nullptr};
      }
    }
    // Lets go of the job's hold on the cells. On success finished_ has its own, which keeps the
    // ids in use until the values are collected.
    job.produced.clear();
  }
  idle_.notify_all();
}

std::vector<ServerCore::Finished> ServerCore::take_finished(std::type_index type) {
  std::lock_guard lock(mutex_);
  auto it = finished_.find(type);
  if (it == finished_.end()) return {};
  // Leaves an empty list behind, so each value is handed out once.
  return std::exchange(it->second, {});
}

void ServerCore::mark_stored(std::type_index type, AssetId id) {
  std::lock_guard lock(mutex_);
  auto it = states_.find({type, id});
  // Only Loading moves on to Loaded, so a repeated call cannot lower the batch count twice.
  if (it == states_.end() || it->second.state != LoadState::Loading) return;
  it->second.state = LoadState::Loaded;
  if (it->second.batch) it->second.batch->fetch_sub(1);
}

LoadState ServerCore::state(std::type_index type, AssetId id) const {
  std::lock_guard lock(mutex_);
  auto it = states_.find({type, id});
  return it == states_.end() ? LoadState::NotLoaded : it->second.state;
}

// True once this asset and the others made from the same file are stored; with two of three
// stored, the count is 1 and the answer is still false.
bool ServerCore::loaded_with_dependencies(std::type_index type, AssetId id) const {
  std::lock_guard lock(mutex_);
  auto it = states_.find({type, id});
  if (it == states_.end() || it->second.state != LoadState::Loaded) return false;
  return !it->second.batch || it->second.batch->load() <= 0;
}

// A later loader replaces an earlier one for the same extension. Extensions are looked up in lower
// case and without the dot, so register "png", not ".PNG".
void ServerCore::register_loader(std::string extension, ErasedLoader loader) {
  std::lock_guard lock(mutex_);
  loaders_.insert_or_assign(std::move(extension), std::move(loader));
}

// Waits for the jobs, not for storage: afterwards values may still sit in finished_ with their
// state at Loading.
void ServerCore::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return in_flight_.empty(); });
}

// Drops states of recycled ids and expired live_ entries; the caller must hold mutex_. The next
// sweep waits until the map has doubled, and for at least 1024 entries: 3000 survivors set the
// limit to 6000, 100 set it to 1024. This keeps load() from scanning everything each time.
void ServerCore::prune_states_locked() {
  if (states_.size() < prune_at_) return;
  for (auto it = states_.begin(); it != states_.end();) {
    auto p = providers_.find(it->first.first);
    const bool stale = p == providers_.end() || !p->second->is_current(it->first.second);
    it = stale ? states_.erase(it) : std::next(it);
  }
  for (auto it = live_.begin(); it != live_.end();)
    it = it->second.expired() ? live_.erase(it) : std::next(it);
  prune_at_ = std::max<std::size_t>(1024, states_.size() * 2);
}

}  // namespace detail

const std::string& LoadContext::path() const { return job_.file.path; }

// Reads a file named relative to the one being loaded. From "models/ship.gltf", "tex/a.png"
// becomes "models/tex/a.png" and "../tex/a.png" becomes "tex/a.png", while "../../a.png" keeps a
// leading ".." and is refused. The read happens on the calling thread.
std::optional<std::vector<std::uint8_t>> LoadContext::read_relative(std::string_view uri,
                                                                    std::string* error) {
  const auto slash = job_.file.path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : job_.file.path.substr(0, slash + 1);
  std::string reason;
  // Resolve "a/../b" inside the folder before the check, so only true escapes are refused.
  const auto joined = std::filesystem::path(dir + std::string(uri)).lexically_normal().generic_string();
  // An empty or rooted uri skips the parser and leaves reason empty, which is why the message
  // below has a fallback text.
  auto path = (uri.empty() || uri.front() == '/') ? std::nullopt : parse_asset_path(joined, &reason);
  if (!path) {
    if (error)
      *error = "refused \"" + std::string(uri) + "\": " + (reason.empty() ? "absolute path" : reason);
    return std::nullopt;
  }
  path->label.clear();
  const auto file = resolve_below(core_.folder, *path, &reason);
  if (!file) {
    if (error) *error = "refused \"" + std::string(uri) + "\": " + reason;
    return std::nullopt;
  }
  std::string read_error;
  auto bytes = detail::read_file(*file, &read_error);
  if (!bytes && error) *error = "\"" + path->path + "\": " + read_error;
  return bytes;
}

std::shared_ptr<const detail::HandleProvider::Cell> LoadContext::add_labelled_erased(
    std::type_index type, std::string label, std::unique_ptr<detail::Boxed> value) {
  return core_.add_labelled(job_, type, std::move(label), std::move(value));
}

AssetServer::AssetServer(std::filesystem::path asset_folder, unsigned workers)
    : core_(std::make_unique<detail::ServerCore>(std::move(asset_folder), workers)) {}

AssetServer::~AssetServer() {
  // core_ is null after a move, so a moved-from server has nothing to shut down.
  if (core_) core_->shutdown();
}
AssetServer::AssetServer(AssetServer&&) noexcept = default;
AssetServer& AssetServer::operator=(AssetServer&& other) noexcept {
  if (this != &other) {
    // The old core is shut down before it is replaced; the self-assignment check keeps a server
    // from shutting down the core it is about to keep.
    if (core_) core_->shutdown();
    core_ = std::move(other.core_);
  }
  return *this;
}

std::shared_ptr<const detail::HandleProvider::Cell> AssetServer::load_erased(std::type_index type,
                                                                             std::string_view path) const {
  return core_->load(type, path);
}

std::vector<AssetServer::Finished> AssetServer::take_finished(std::type_index type) {
  std::vector<Finished> out;
  for (auto& f : core_->take_finished(type))
    out.push_back(Finished{f.id, std::move(f.keep), std::move(f.value)});
  return out;
}

void AssetServer::mark_stored(std::type_index type, AssetId id) { core_->mark_stored(type, id); }
LoadState AssetServer::load_state(std::type_index type, AssetId id) const { return core_->state(type, id); }
bool AssetServer::loaded_with_dependencies(std::type_index type, AssetId id) const {
  return core_->loaded_with_dependencies(type, id);
}
void AssetServer::register_loader(std::string extension, ErasedLoader loader) {
  core_->register_loader(std::move(extension), std::move(loader));
}
const std::filesystem::path& AssetServer::asset_folder() const { return core_->folder; }
void AssetServer::wait_idle() const { core_->wait_idle(); }
std::shared_ptr<detail::HandleProvider> AssetServer::provider_for(std::type_index type) const {
  return core_->provider(type);
}

}  // namespace engine::assets
