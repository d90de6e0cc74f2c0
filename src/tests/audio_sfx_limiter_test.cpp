// The per-sound limiter: at most `max` starts of one sound within any 0.1 s.
#include <gtest/gtest.h>

#include <vector>

#include "audio/sfx_limiter.hpp"

namespace {

using kestrune::audio::Sfx;
using kestrune::audio::SfxLimiter;

// Feeds the limiter scripted attempts, each a time and whether it should start. The rows run in
// time order on one limiter each, so every answer depends on the starts accepted before it, and a
// last test checks that sounds do not share slots.
struct Attempt {
  float at;
  bool starts;
};

TEST(SfxLimiter, LetsAtMostMaxStartsThroughPerTenthOfASecond) {
  const struct {
    const char* what;
    Sfx sfx;
    std::vector<Attempt> attempts;
  } cases[] = {
      {"arrow allows three at once, a fourth within 0.1 s of the first waits",
       Sfx::arrow,
       {{0.0f, true}, {0.0f, true}, {0.0f, true}, {0.0f, false}, {0.05f, false}, {0.1f, true}}},
      {"a start frees its slot exactly 0.1 s later",
       Sfx::leak,
       {{1.0f, true}, {1.05f, false}, {1.0999f, false}, {1.1f, true}}},
      {"starts spread over the window count one by one",
       Sfx::enemy_death,
       {{0.0f, true}, {0.06f, true}, {0.09f, false}, {0.1f, true}, {0.12f, false}, {0.17f, true}}},
      {"a refused attempt takes no slot", Sfx::sell, {{0.0f, true}, {0.08f, false}, {0.1f, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SfxLimiter limiter;
    // Enemy deaths allow two: starts at 0 and 0.06 refuse 0.09; at 0.1 the first expires, 0.12 is
    // refused by 0.06 and 0.1, and 0.17 passes.
    for (const Attempt& a : c.attempts) EXPECT_EQ(limiter.try_start(c.sfx, a.at), a.starts) << "at " << a.at;
  }
}

TEST(SfxLimiter, SoundsAreCountedSeparately) {
  SfxLimiter limiter;
  EXPECT_TRUE(limiter.try_start(Sfx::leak, 0.0f));
  EXPECT_FALSE(limiter.try_start(Sfx::leak, 0.0f));
  EXPECT_TRUE(limiter.try_start(Sfx::wave_horn, 0.0f));
  EXPECT_TRUE(limiter.try_start(Sfx::upgrade, 0.0f));
}

}  // namespace
