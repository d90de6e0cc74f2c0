#include <gtest/gtest.h>

#include <vector>

#include "ui/mod/render_ready.hpp"

namespace kestrune::ui {
namespace {

// The frame (counted from 1) in which the window is revealed, for per-frame probe counts and deltas.
int reveal_frame(const std::vector<std::optional<std::uint32_t>>& probes, float delta) {
  RevealState state;
  for (std::size_t i = 0; i < probes.size(); ++i)
    if (reveal_step(state, probes[i], delta)) return static_cast<int>(i) + 1;
  return 0;
}

TEST(RevealWindow, WaitsForSixFramesAndThreeQuietOnesOrTwoSeconds) {
  using P = std::vector<std::optional<std::uint32_t>>;
  const std::optional<std::uint32_t> none;
  struct Case {
    const char* what;
    P probes;
    float delta;
    int frame;
  };
  const Case cases[] = {
      {"nothing pending", P(10, 0u), 0.016f, 6},
      {"no probe at all", P(10, none), 0.016f, 6},
      // Two quiet frames, then work again: the count restarts.
      {"quiet run broken", P{0u, 0u, 0u, 0u, 0u, 4u, 0u, 0u, 0u, 0u}, 0.016f, 9},
      // Pending every frame: 0.5 s a frame from the second one, so 2.0 s is passed in frame 6.
      {"always pending", P(20, 7u), 0.5f, 6},
      {"always pending, slow clock", P(400, 7u), 0.01f, 202},
  };
  for (const auto& c : cases) EXPECT_EQ(reveal_frame(c.probes, c.delta), c.frame) << c.what;
}

}  // namespace
}  // namespace kestrune::ui
