/*
 * Feeds one still scene through TAA for 24 frames to check that it settles, restarts and releases
 * its textures.
 */
#include "post_fixture.hpp"

using namespace render_test;

TEST_F(PostFixture, TemporalAntiAliasingConvergesOnAStaticSceneAndResets) {
  Frame f = flat_frame();
  f.draws.push_back(square(Color::linear(1, 1, 1), {0, 0, 0}, 1.2f, 0.35f));
  const Pixels plain = draw(f);
  f.camera.post.taa = TemporalAntiAliasing{true};
  std::vector<Pixels> frames;
  for (int i = 0; i < 24; ++i) {
    frames.push_back(draw(f, 160, 90, i == 23 ? "taa_converged" : nullptr));
    // Only the first frame resets; left set, the flag would discard the history that later frames
    // build on.
    f.camera.post.taa->reset = false;
  }
  // The jitter repeats every 8 frames: compare frames a cycle apart.
  const long early = difference(frames[0], frames[8]);
  const long late = difference(frames[15], frames[23]);
  EXPECT_LT(late, early / 3) << "change over a cycle early " << early << ", late " << late;
  EXPECT_LT(hard_edges(frames.back()), hard_edges(plain) / 2);

  f.camera.post.taa->reset = true;
  // Byte equality means the jitter sequence restarts along with the history.
  EXPECT_EQ(draw(f).rgba, frames[0].rgba) << "a reset starts again from the first frame";
  f.camera.post.taa.reset();
  EXPECT_EQ(draw(f).rgba, plain.rgba);
  EXPECT_EQ(post_textures(), 0u) << "history and prepass are freed with the effect";
}
