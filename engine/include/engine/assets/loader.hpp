#pragma once
// What a file loader sees: the file's bytes and a context to read files beside it and to add
// labelled sub-assets ("Scene0", "Material1") with handles other sub-assets can hold.
#include "engine/assets/handle.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

namespace engine::assets {

struct LoadError {
  std::string reason;
};

template <typename T>
using LoadResult = std::variant<T, LoadError>;

namespace detail {
struct Boxed {
  virtual ~Boxed() = default;
};
template <typename T>
struct BoxedValue final : Boxed {
  explicit BoxedValue(T v) : value(std::move(v)) {}
  T value;
};
class ServerCore;
struct LoadJob;
}  // namespace detail

class LoadContext {
 public:
  LoadContext(detail::ServerCore& core, detail::LoadJob& job) : core_(core), job_(job) {}

  // The path of the file being loaded, relative to the asset folder.
  const std::string& path() const;
  // Reads a file named relative to the loading file's folder; none (with `error` set) when it
  // is missing or would leave the asset folder.
  std::optional<std::vector<std::uint8_t>> read_relative(std::string_view uri, std::string* error);

  // Adds a sub-asset under a label of this file; it is stored when the whole file has loaded.
  template <typename T>
  Handle<T> add_labelled(std::string label, T value) {
    return Handle<T>(add_labelled_erased(typeid(T), std::move(label),
                                         std::make_unique<detail::BoxedValue<T>>(std::move(value))));
  }

 private:
  std::shared_ptr<const detail::HandleProvider::Cell> add_labelled_erased(
      std::type_index type, std::string label, std::unique_ptr<detail::Boxed> value);
  detail::ServerCore& core_;
  detail::LoadJob& job_;
};

using ErasedLoadResult = std::variant<std::unique_ptr<detail::Boxed>, LoadError>;

struct ErasedLoader {
  std::type_index type;
  std::function<ErasedLoadResult(std::span<const std::uint8_t>, LoadContext&)> load;
};

template <typename T>
using TypedLoader = std::function<LoadResult<T>(std::span<const std::uint8_t>, LoadContext&)>;

template <typename T>
ErasedLoader erase_loader(TypedLoader<T> loader) {
  return ErasedLoader{typeid(T),
                      [loader = std::move(loader)](std::span<const std::uint8_t> bytes,
                                                   LoadContext& ctx) -> ErasedLoadResult {
                        auto result = loader(bytes, ctx);
                        if (auto* error = std::get_if<LoadError>(&result)) return *error;
                        return std::make_unique<detail::BoxedValue<T>>(std::move(std::get<T>(result)));
                      }};
}

}  // namespace engine::assets
