#include "engine/tasks/scope.hpp"

#include <algorithm>

namespace engine::tasks {

void parallel_for(std::size_t count, std::size_t chunks,
                  const std::function<void(std::size_t, std::size_t)>& f) {
  if (count == 0) return;
  if (chunks == 0) chunks = std::max(1u, std::thread::hardware_concurrency());
  chunks = std::min(chunks, count);
  const std::size_t size = (count + chunks - 1) / chunks;
  scope([&](Scope& s) {
    std::size_t begin = 0;
    for (; begin + size < count; begin += size) s.spawn([&f, begin, size] { f(begin, begin + size); });
    f(begin, count);
  });
}

}  // namespace engine::tasks
