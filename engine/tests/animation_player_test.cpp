#include "engine/animation/evaluate.hpp"

#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace engine::animation;
using engine::assets::Assets;

constexpr TargetId joint = 42;
const float h = 0.70710678f;

// Two clips on one joint: "turn" rotates 0 -> 90 degrees about Z over 1 s; "slide" moves x
// from 0 to 4 over 2 s.
struct Fixture {
  Assets<AnimationClip> clips;
  AnimationGraph graph;
  AnimationNodeIndex turn = 0, slide = 0;

  Fixture() {
    AnimationClip a;
    a.add(joint,
          TargetCurves{.rotation = Curve<glm::quat>{
                           Interpolation::Linear, {0, 1}, {glm::quat(1, 0, 0, 0), glm::quat(h, 0, 0, h)}}});
    AnimationClip b;
    b.add(joint, TargetCurves{.translation = Curve<glm::vec3>{
                                  Interpolation::Linear, {0, 2}, {glm::vec3(0), glm::vec3(4, 0, 0)}}});
    turn = graph.add_clip(clips.add(std::move(a)), 1.0f);
    slide = graph.add_clip(clips.add(std::move(b)), 1.0f);
  }
  Pose pose(const AnimationPlayer& p) const { return evaluate(p, graph, clips, joint, Pose{}); }
};

float angle_z(const glm::quat& q) { return 2.0f * std::atan2(q.z, q.w); }

TEST(AnimationCurve, SamplesEachInterpolation) {
  struct Case {
    Interpolation mode;
    std::vector<glm::vec3> values;
    float t;
    float expected_x;
  };
  const std::vector<glm::vec3> lin{glm::vec3(0), glm::vec3(2, 0, 0)};
  // Cubic: in-tangent, value, out-tangent per key; zero tangents give a smoothstep.
  const std::vector<glm::vec3> cub{glm::vec3(0), glm::vec3(0),       glm::vec3(0),
                                   glm::vec3(0), glm::vec3(2, 0, 0), glm::vec3(0)};
  for (const Case& c :
       {Case{Interpolation::Linear, lin, 0.25f, 0.5f}, Case{Interpolation::Linear, lin, -1.0f, 0.0f},
        Case{Interpolation::Linear, lin, 5.0f, 2.0f}, Case{Interpolation::Step, lin, 0.99f, 0.0f},
        Case{Interpolation::Step, lin, 1.0f, 2.0f},
        Case{Interpolation::CubicSpline, cub, 0.25f, 2.0f * 0.15625f},
        Case{Interpolation::CubicSpline, cub, 0.5f, 1.0f}}) {
    SCOPED_TRACE(testing::Message() << int(c.mode) << " at " << c.t);
    Curve<glm::vec3> curve{c.mode, {0, 1}, c.values};
    ASSERT_TRUE(curve.valid());
    EXPECT_NEAR(curve.sample(c.t).x, c.expected_x, 1e-5f);
  }
  Curve<glm::vec3> bad{Interpolation::CubicSpline, {0, 1}, lin};
  EXPECT_FALSE(bad.valid());
}

// Sampling from last time's key span gives the bits a fresh search gives, whatever the span
// tried first and however the time moves: forward, backward, round a loop, onto keys and past
// the ends, over keys that share a time.
TEST(AnimationCurve, SamplesFromAKeptSpanAsFromASearch) {
  const std::vector<float> times{0.0f, 0.1f, 0.25f, 0.25f, 0.4f, 0.7f, 0.7f, 0.9f, 1.2f};
  std::vector<glm::vec3> points, cubic;
  std::vector<glm::quat> turns;
  for (std::size_t k = 0; k < times.size(); ++k) {
    const float f = static_cast<float>(k);
    points.push_back(glm::vec3(f, 2.0f - f * f, 0.5f * f));
    turns.push_back(glm::angleAxis(0.4f * f, glm::normalize(glm::vec3(0.3f, 1.0f, 0.1f * f))));
    cubic.insert(cubic.end(), {glm::vec3(-f), glm::vec3(f, 1, 0), glm::vec3(f * 0.5f)});
  }
  const Curve<glm::vec3> linear{Interpolation::Linear, times, points};
  const Curve<glm::vec3> step{Interpolation::Step, times, points};
  const Curve<glm::vec3> spline{Interpolation::CubicSpline, times, cubic};
  const Curve<glm::quat> rotation{Interpolation::Linear, times, turns};
  const Curve<glm::vec3> single{Interpolation::Linear, {0.3f}, {glm::vec3(1)}};
  struct Walk {
    const char* name;
    std::vector<float> at;
  };
  const Walk walks[] = {
      {"forward in small steps", {0.0f, 0.03f, 0.06f, 0.09f, 0.12f, 0.2f, 0.26f, 0.33f, 0.41f, 0.55f, 0.69f, 0.8f}},
      {"forward skipping spans", {0.05f, 0.45f, 0.95f, 1.1f}},
      {"backward", {1.1f, 0.8f, 0.5f, 0.3f, 0.2f, 0.05f}},
      {"round a loop", {0.9f, 1.15f, 0.02f, 0.12f, 1.19f, 0.01f}},
      {"on keys and past the ends", {0.25f, 0.7f, 0.1f, 0.9f, 1.2f, 5.0f, 0.4f, -1.0f, 0.0f, 0.7f}},
  };
  auto bits = [](const auto& v) {
    std::array<float, 4> out{};
    std::memcpy(out.data(), &v, sizeof v);
    return out;
  };
  for (const Walk& walk : walks) {
    for (const std::uint32_t first : {0u, 3u, 7u, 8u, 1000u, 0xffffffffu}) {
      SCOPED_TRACE(testing::Message() << walk.name << ", first span " << first);
      std::uint32_t l = first, s = first, c = first, r = first, o = first;
      for (const float t : walk.at) {
        SCOPED_TRACE(t);
        EXPECT_EQ(bits(linear.sample(t, l)), bits(linear.sample(t)));
        EXPECT_EQ(bits(step.sample(t, s)), bits(step.sample(t)));
        EXPECT_EQ(bits(spline.sample(t, c)), bits(spline.sample(t)));
        EXPECT_EQ(bits(rotation.sample(t, r)), bits(rotation.sample(t)));
        EXPECT_EQ(bits(single.sample(t, o)), bits(single.sample(t)));
      }
    }
  }
}

// A linear rotation curve as glm's slerp samples it: the span found by a search, its keys
// slerped at the fraction of the span.
glm::quat reference_rotation(const Curve<glm::quat>& c, float t) {
  if (t <= c.times.front()) return c.values.front();
  if (t >= c.times.back()) return c.values.back();
  const std::size_t k1 = static_cast<std::size_t>(std::upper_bound(c.times.begin(), c.times.end(), t) - c.times.begin());
  const std::size_t k0 = k1 - 1;
  const float span = c.times[k1] - c.times[k0];
  const float u = span > 0.0f ? (t - c.times[k0]) / span : 0.0f;
  return glm::slerp(c.values[k0], c.values[k1], u);
}

// Rotations sampled with the slerp terms kept from the last sample, or taken from the curve's
// table of them, give glm's slerp bit for bit: spans of wide, small and nearly no turn, keys in
// opposite hemispheres, times moving forward, back and round, and one kept record passed
// between two curves.
TEST(AnimationCurve, RotationsFromKeptSlerpTermsAsGlmSlerps) {
  const glm::vec3 axis = glm::normalize(glm::vec3(0.3f, 1.0f, -0.4f));
  const glm::quat a = glm::angleAxis(0.2f, axis);
  const std::vector<float> times{0.0f, 0.2f, 0.45f, 0.5f, 0.8f, 0.8f, 1.1f, 1.4f};
  const std::vector<glm::quat> keys{
      a,
      glm::angleAxis(2.6f, axis),                                  // a wide turn
      -glm::angleAxis(2.9f, glm::vec3(0, 0, 1)),                   // across the hemispheres
      -glm::angleAxis(2.9f + 1e-4f, glm::vec3(0, 0, 1)),           // nearly no turn: mixed linearly
      glm::angleAxis(0.5f, glm::normalize(glm::vec3(1, 0.2f, 0))), // back, the long way flipped
      glm::angleAxis(0.5f, glm::normalize(glm::vec3(1, 0.2f, 0))),
      glm::quat(0.0f, 1.0f, 0.0f, 0.0f),
      glm::angleAxis(-1.3f, axis)};
  const Curve<glm::quat> curve{Interpolation::Linear, times, keys};
  const Curve<glm::quat> other{Interpolation::Linear, {0.0f, 1.4f}, {glm::angleAxis(3.0f, axis), a}};
  const std::vector<float> walk{0.01f, 0.05f, 0.1f, 0.19f, 0.21f, 0.3f, 0.44f, 0.46f, 0.49f, 0.6f, 0.79f, 0.8f,
                                0.95f, 1.2f, 1.39f, 1.0f, 0.7f, 0.47f, 0.3f, 0.1f, 1.3f, 0.02f, 0.0f, 2.0f};
  auto bits = [](const glm::quat& q) {
    std::array<std::uint32_t, 4> out{};
    std::memcpy(out.data(), &q, sizeof q);
    return out;
  };
  std::uint32_t hint = 0, other_hint = 0, spans_hint = 0;
  SlerpSpan kept, shared, from_spans;
  const std::vector<SlerpSpan> spans = slerp_spans(curve);
  ASSERT_EQ(spans.size(), times.size() - 1);
  for (const float t : walk) {
    SCOPED_TRACE(t);
    EXPECT_EQ(bits(sample_rotation(curve, t, hint, kept)), bits(reference_rotation(curve, t)));
    EXPECT_EQ(bits(sample_rotation(curve, t, spans_hint, from_spans, spans.data())), bits(reference_rotation(curve, t)));
    EXPECT_EQ(bits(curve.sample(t)), bits(reference_rotation(curve, t)));
    // One record for both curves: each finds the other's terms and works its own out again.
    std::uint32_t h = hint;
    EXPECT_EQ(bits(sample_rotation(curve, t, h, shared)), bits(reference_rotation(curve, t)));
    EXPECT_EQ(bits(sample_rotation(other, t, other_hint, shared)), bits(reference_rotation(other, t)));
  }
}

// A lone clip sampled with kept hints poses a target as the blend of one clip does, bit for bit,
// at every weight: full, partial, tiny and none, over values that include negative zeros.
TEST(AnimationEvaluate, OneClipWithHintsPosesAsTheBlend) {
  const std::vector<float> times{0.0f, 0.3f, 0.7f, 1.0f};
  const TargetCurves curves{
      .translation = Curve<glm::vec3>{Interpolation::Linear, times,
                                      {glm::vec3(-0.0f, 1.3f, -2.7f), glm::vec3(-0.0f, 0.1f, 3.3f),
                                       glm::vec3(0.77f, -0.0f, 5.1f), glm::vec3(1.9f, -4.4f, 0.013f)}},
      .rotation = Curve<glm::quat>{Interpolation::Linear, times,
                                   {glm::angleAxis(0.3f, glm::vec3(0, 1, 0)), glm::angleAxis(1.7f, glm::vec3(0, 1, 0)),
                                    -glm::angleAxis(2.2f, glm::normalize(glm::vec3(1, 1, 0))),
                                    glm::angleAxis(-0.9f, glm::vec3(0, 0, 1))}},
      .scale = Curve<glm::vec3>{Interpolation::Step, times,
                                {glm::vec3(1.1f), glm::vec3(0.35f, 2.9f, 1.0f), glm::vec3(-0.0f, 0.6f, 7.3f),
                                 glm::vec3(0.9f)}}};
  const Pose base{glm::vec3(4, 5, 6), glm::angleAxis(0.4f, glm::vec3(1, 0, 0)), glm::vec3(2)};
  auto bits = [](const Pose& p) {
    std::array<float, 10> out{};
    std::memcpy(out.data(), &p.translation, sizeof p.translation);
    std::memcpy(out.data() + 3, &p.rotation, sizeof p.rotation);
    std::memcpy(out.data() + 7, &p.scale, sizeof p.scale);
    std::array<std::uint32_t, 10> u{};
    std::memcpy(u.data(), out.data(), sizeof out);
    return u;
  };
  const AnimationClip clip;  // only its address is read
  const TargetCurves* const found[] = {&curves};
  for (const float weight : {1.0f, 0.8f, 0.3f, 0.7f, 1e-3f, 2.5f, 0.0f, -0.5f}) {
    SCOPED_TRACE(weight);
    KeyHints hints[1];
    for (int f = 0; f <= 60; ++f) {
      const float t = 0.0173f * static_cast<float>(f * 7 % 61);
      SCOPED_TRACE(t);
      const PlayingClip playing[] = {{&clip, weight, t}};
      EXPECT_EQ(bits(evaluate(playing, found, hints, base)), bits(evaluate(playing, found, base)));
    }
  }
}

TEST(AnimationCurve, RotationsSlerp) {
  Curve<glm::quat> c{Interpolation::Linear, {0, 1}, {glm::quat(1, 0, 0, 0), glm::quat(h, 0, 0, h)}};
  EXPECT_NEAR(angle_z(c.sample(0.5f)), glm::radians(45.0f), 1e-5f);
}

TEST(AnimationPlayer, PlaysOnceOrRepeatingAtASpeed) {
  Fixture f;
  AnimationPlayer once, looping;
  once.start(f.turn).set_speed(2.0f);
  looping.start(f.turn).repeat();
  for (float dt : {0.25f, 0.25f}) {
    advance(once, f.graph, f.clips, dt);
    advance(looping, f.graph, f.clips, dt);
  }
  EXPECT_TRUE(once.animation(f.turn)->is_finished());
  EXPECT_NEAR(angle_z(f.pose(once).rotation), glm::radians(90.0f), 1e-4f);
  EXPECT_NEAR(f.pose(looping).rotation.z, std::sin(glm::radians(45.0f) / 2), 1e-4f);
  advance(looping, f.graph, f.clips, 0.75f);  // 1.25 s: wrapped
  EXPECT_FALSE(looping.animation(f.turn)->is_finished());
  EXPECT_NEAR(looping.animation(f.turn)->seek_time(), 0.25f, 1e-5f);
  EXPECT_EQ(looping.animation(f.turn)->completions(), 1u);
  EXPECT_TRUE(looping.is_playing_animation(f.turn));
  EXPECT_FALSE(looping.is_playing_animation(f.slide));
  EXPECT_FLOAT_EQ(f.clips.get(*f.graph.clip(f.slide))->duration, 2.0f);
}

TEST(AnimationPlayer, UnanimatedPropertiesKeepTheBasePose) {
  Fixture f;
  AnimationPlayer p;
  p.start(f.turn);
  Pose base;
  base.translation = {1, 2, 3};
  base.scale = glm::vec3(0.001f);
  const Pose out = evaluate(p, f.graph, f.clips, joint, base);
  EXPECT_EQ(out.translation, base.translation);
  EXPECT_EQ(out.scale, base.scale);
  EXPECT_EQ(evaluate(p, f.graph, f.clips, joint + 1, base).translation, base.translation);
}

TEST(AnimationTransitions, BlendFromTheOldClipToTheNewOverTheBlendTime) {
  Fixture f;
  AnimationPlayer p;
  AnimationTransitions tr;
  tr.play(p, f.turn, 0.0f).repeat();
  advance(p, f.graph, f.clips, 0.5f);
  tr.play(p, f.slide, 0.5f);
  EXPECT_EQ(tr.main_animation(), f.slide);
  EXPECT_TRUE(p.is_playing_animation(f.turn));
  tr.update(p, 0.25f);  // the old clip is at half weight
  EXPECT_NEAR(p.animation(f.turn)->weight(), 0.5f, 1e-6f);
  // Only the old clip turns the joint, so the rotation is all its own; translation all the new one's.
  EXPECT_NEAR(angle_z(f.pose(p).rotation), glm::radians(45.0f), 1e-4f);
  tr.update(p, 0.3f);
  EXPECT_FALSE(p.is_playing_animation(f.turn));
  EXPECT_FALSE(tr.is_blending());
  EXPECT_EQ(f.pose(p).rotation, glm::quat(1, 0, 0, 0));
}

TEST(AnimationTransitions, WeightsBlendTheSameProperty) {
  Fixture f;
  AnimationClip other;
  other.add(joint,
            TargetCurves{.translation = Curve<glm::vec3>{Interpolation::Step, {0}, {glm::vec3(10, 0, 0)}}});
  const auto ten = f.graph.add_clip(f.clips.add(std::move(other)), 1.0f);
  AnimationPlayer p;
  AnimationTransitions tr;
  tr.play(p, ten, 0.0f);
  tr.play(p, f.slide, 1.0f);  // slide at x = 0, old clip at x = 10
  tr.update(p, 0.5f);         // weights 1 and 0.5
  EXPECT_NEAR(f.pose(p).translation.x, 10.0f * 0.5f / 1.5f, 1e-4f);
  tr.play(p, f.slide, 0.0f);  // playing the main clip again restarts it and blends nothing
  EXPECT_TRUE(p.is_playing_animation(ten));
}

// Advancing and resolving in one walk leaves each player and what it plays exactly as advance and
// then resolve_playing do, frame after frame: one clip, blends of two, clips that end or wrap
// backwards, paused, weightless, under a weighted blend node, or not loaded.
TEST(AnimationPlayer, AdvanceAndResolveInOneWalkAsInTwo) {
  Fixture f;
  const AnimationNodeIndex half = f.graph.add_blend(0.5f);
  const AnimationNodeIndex turn_half = f.graph.add_clip(f.graph.nodes[f.turn].clip.value(), 1.0f, half);
  const AnimationNodeIndex missing = f.graph.add_clip(engine::assets::Handle<AnimationClip>{}, 1.0f);
  AnimationClip still;
  const AnimationNodeIndex empty = f.graph.add_clip(f.clips.add(std::move(still)), 1.0f);
  struct Row {
    const char* player;
    std::function<void(AnimationPlayer&, AnimationTransitions&)> start;
  };
  const Row rows[] = {
      {"one clip, repeating", [&](AnimationPlayer& p, AnimationTransitions& t) { t.play(p, f.turn, 0.0f).repeat(); }},
      {"one clip played once to its end", [&](AnimationPlayer& p, AnimationTransitions& t) { t.play(p, f.slide, 0.0f); }},
      {"backwards and repeating", [&](AnimationPlayer& p, AnimationTransitions& t) {
         t.play(p, f.turn, 0.0f).repeat().set_speed(-1.7f).seek_to(0.2f);
       }},
      {"a blend into a second clip", [&](AnimationPlayer& p, AnimationTransitions& t) {
         t.play(p, f.turn, 0.0f).repeat();
         t.play(p, f.slide, 0.6f).set_speed(1.3f);
       }},
      {"paused beside a playing clip", [&](AnimationPlayer& p, AnimationTransitions&) {
         p.play(f.turn).pause().seek_to(0.4f);
         p.play(f.slide).repeat();
       }},
      {"a weightless clip", [&](AnimationPlayer& p, AnimationTransitions&) {
         p.play(f.turn).set_weight(0.0f).repeat();
         p.play(f.slide).set_weight(0.3f);
       }},
      {"under a half-weight blend", [&](AnimationPlayer& p, AnimationTransitions&) { p.play(turn_half).repeat(); }},
      {"a clip not loaded and one without keys", [&](AnimationPlayer& p, AnimationTransitions&) {
         p.play(missing).repeat();
         p.play(empty);
         p.play(f.slide).repeat().seek_to(1.9f);
       }},
  };
  auto same = [](const ActiveAnimation& a, const ActiveAnimation& b) {
    const float fa[] = {a.speed(), a.weight(), a.seek_time()}, fb[] = {b.speed(), b.weight(), b.seek_time()};
    return std::memcmp(fa, fb, sizeof fa) == 0 && a.repeat_mode() == b.repeat_mode() &&
           a.is_paused() == b.is_paused() && a.is_finished() == b.is_finished() &&
           a.completions() == b.completions();
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.player);
    AnimationPlayer one, two;
    AnimationTransitions one_t, two_t;
    row.start(one, one_t);
    row.start(two, two_t);
    std::vector<PlayingClip> got, expected;
    for (int frame = 0; frame < 40; ++frame) {
      const float dt = 0.05f + 0.013f * static_cast<float>(frame % 7);
      one_t.update(one, dt);
      two_t.update(two, dt);
      advance_and_resolve(one, f.graph, f.clips, dt, got);
      advance(two, f.graph, f.clips, dt);
      resolve_playing(two, f.graph, f.clips, expected);
      ASSERT_EQ(got.size(), expected.size()) << "frame " << frame;
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].clip, expected[i].clip) << "frame " << frame;
        EXPECT_EQ(std::memcmp(&got[i].weight, &expected[i].weight, sizeof(float)), 0) << "frame " << frame;
        EXPECT_EQ(std::memcmp(&got[i].seek_time, &expected[i].seek_time, sizeof(float)), 0) << "frame " << frame;
      }
      ASSERT_EQ(one.playing().size(), two.playing().size());
      for (auto a = one.playing().begin(), b = two.playing().begin(); a != one.playing().end(); ++a, ++b) {
        EXPECT_EQ(a->first, b->first);
        EXPECT_TRUE(same(a->second, b->second)) << "frame " << frame << " node " << a->first;
      }
    }
  }
}

}  // namespace
