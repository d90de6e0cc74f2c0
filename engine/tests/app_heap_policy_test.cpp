#include "engine/app/app.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool replaced_allocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool replaced_allocator = true;
#else
constexpr bool replaced_allocator = false;
#endif
#else
constexpr bool replaced_allocator = false;
#endif

// Once an app exists, a large block freed at the heap's top stays with the process, ready for the
// next frame's allocation, instead of going back to the system (or living in a mapping of its own).
TEST(HeapPolicy, ALargeFreedBlockStaysInTheHeapOnceAnAppExists) {
#if defined(__GLIBC__)
  if (replaced_allocator) GTEST_SKIP() << "the sanitizer's allocator replaces glibc's";
  engine::app::App app;
  constexpr std::size_t size = 8u << 20;
  void* block = std::malloc(size);
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, size);
  std::free(block);
  EXPECT_GE(mallinfo2().keepcost, size) << "the block went back to the system";
#else
  GTEST_SKIP() << "not glibc's allocator";
#endif
}

}  // namespace
