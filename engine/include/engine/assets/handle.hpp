#pragma once
// Typed, generation-checked asset handles. A strong handle keeps its asset alive; when the last
// strong handle of an asset drops, the asset's store frees it at its next update.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace engine::assets {

// Index plus generation: a stale id (its asset freed, the slot reused) never matches a new asset.
struct AssetId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  auto operator<=>(const AssetId&) const = default;
};

namespace detail {

// Hands out the ids of one asset type and collects the ids whose last strong handle dropped.
// Shared by the type's store and the asset server; thread-safe, since handles drop anywhere.
class HandleProvider {
 public:
  // The shared state of every strong handle to one id; its destruction marks the id unused.
  struct Cell {
    AssetId id;
    std::weak_ptr<HandleProvider> provider;
    ~Cell();
  };

  std::shared_ptr<const Cell> allocate(const std::shared_ptr<HandleProvider>& self);
  // Ids whose last strong handle dropped since the previous call.
  std::vector<AssetId> take_dropped();
  // Makes a freed id's slot reusable under a new generation.
  void recycle(AssetId id);
  // False once the id has been recycled: late values for it are dropped.
  bool is_current(AssetId id);

 private:
  void drop(AssetId id);

  std::mutex mutex_;
  std::vector<std::uint32_t> generations_;
  std::vector<std::uint32_t> free_;
  std::vector<AssetId> dropped_;
};

}  // namespace detail

template <typename T>
class WeakHandle;

// A strong, reference-counted handle. Copying it adds a reference; default-constructed is empty.
template <typename T>
class Handle {
 public:
  Handle() = default;
  explicit Handle(std::shared_ptr<const detail::HandleProvider::Cell> cell)
      : cell_(std::move(cell)), id_(cell_ ? cell_->id : AssetId{}) {}
  Handle(const Handle&) = default;
  Handle& operator=(const Handle&) = default;
  // A moved-from handle is empty, its id too.
  Handle(Handle&& other) noexcept : cell_(std::move(other.cell_)), id_(std::exchange(other.id_, {})) {}
  Handle& operator=(Handle&& other) noexcept {
    cell_ = std::move(other.cell_);
    id_ = std::exchange(other.id_, {});
    return *this;
  }

  // Kept beside the cell, so that reading it (every draw, every frame) touches no shared block.
  AssetId id() const { return id_; }
  bool valid() const { return cell_ != nullptr; }
  explicit operator bool() const { return valid(); }
  WeakHandle<T> downgrade() const;
  // The same asset without a reference: copying or dropping it touches no shared count. It is
  // valid only while a strong handle to the asset lives (a frame's draw list read from
  // components that hold theirs), and counts as no strong handle.
  Handle borrow() const {
    using Cell = detail::HandleProvider::Cell;
    Handle out;
    out.cell_ = std::shared_ptr<const Cell>(std::shared_ptr<const Cell>(), cell_.get());
    out.id_ = id_;
    return out;
  }
  // Strong handles alive for this asset (diagnostics and tests).
  long use_count() const { return cell_.use_count(); }

  friend bool operator==(const Handle& a, const Handle& b) { return a.cell_ == b.cell_; }

 private:
  std::shared_ptr<const detail::HandleProvider::Cell> cell_;
  AssetId id_;
};

// A handle that does not keep its asset alive; `upgrade` gives a strong one while it lives.
template <typename T>
class WeakHandle {
 public:
  WeakHandle() = default;
  WeakHandle(AssetId id, std::weak_ptr<const detail::HandleProvider::Cell> cell)
      : id_(id), cell_(std::move(cell)) {}

  AssetId id() const { return id_; }
  bool expired() const { return cell_.expired(); }
  Handle<T> upgrade() const {
    auto cell = cell_.lock();
    return cell ? Handle<T>(std::move(cell)) : Handle<T>();
  }
  friend bool operator==(const WeakHandle& a, const WeakHandle& b) { return a.id_ == b.id_; }

 private:
  AssetId id_;
  std::weak_ptr<const detail::HandleProvider::Cell> cell_;
};

template <typename T>
WeakHandle<T> Handle<T>::downgrade() const {
  return WeakHandle<T>(id(), cell_);
}

}  // namespace engine::assets

template <>
struct std::hash<engine::assets::AssetId> {
  std::size_t operator()(const engine::assets::AssetId& id) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t{id.generation} << 32) | id.index);
  }
};

template <typename T>
struct std::hash<engine::assets::Handle<T>> {
  std::size_t operator()(const engine::assets::Handle<T>& h) const noexcept {
    return std::hash<engine::assets::AssetId>{}(h.id());
  }
};
