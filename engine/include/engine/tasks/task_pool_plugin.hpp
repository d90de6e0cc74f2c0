/*
 * Keeps the thread count given at construction, so build() needs only the app.
 */
#pragma once
// Inserts the ComputeTaskPool resource.
#include "engine/app/app.hpp"

namespace engine::tasks {

class TaskPoolPlugin final : public app::Plugin {
 public:
  // Explicit, so a bare number does not convert to a plugin.
  explicit TaskPoolPlugin(std::size_t threads = 0) : threads_(threads) {}
  void build(app::App& app) override;

 private:
  std::size_t threads_;
};

}  // namespace engine::tasks
