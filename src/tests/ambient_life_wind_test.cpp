/*
 * Checks the wind sway both as a system in a headless app and as the plain function wind_rotation.
 * The system tests spawn an entity with a Transform and a Wind, step frames of a quarter second
 * and compare the rotation before and after. They depend on the process-wide KR_BENCH_WIND
 * variable, so each holds a ScopedWindVariable for its whole length. The function tests need no
 * app and check the angles, the direction and the bounds directly.
 */
#include "visuals/ambient_life/wind.hpp"

#include "engine/app/app.hpp"
#include "engine/app/headless.hpp"
#include "engine/app/schedules.hpp"
#include "engine/time/time.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using namespace engine::ecs;
using engine::transform::Transform;
using kestrune::visuals::ambient_life::Wind;
using kestrune::visuals::ambient_life::wind_rotation;
using kestrune::visuals::ambient_life::wind_sway;

// Sets KR_BENCH_WIND (or removes it) for one test, restoring the old value.
class ScopedWindVariable {
 public:
  // An empty optional removes the variable, while an empty string sets it to nothing; the cases
  // below tell these two apart.
  explicit ScopedWindVariable(std::optional<std::string> value) {
    // The value is copied into a string, since the pointer from getenv may become invalid when the
    // environment changes.
    if (const char* old = std::getenv("KR_BENCH_WIND")) old_ = old;
    if (value) {
      setenv("KR_BENCH_WIND", value->c_str(), 1);
    } else {
      unsetenv("KR_BENCH_WIND");
    }
  }
  // Restoring in the destructor also covers a test that returns early.
  ~ScopedWindVariable() {
    if (old_) {
      setenv("KR_BENCH_WIND", old_->c_str(), 1);
    } else {
      unsetenv("KR_BENCH_WIND");
    }
  }

 private:
  // Empty when the variable was not set before, in which case the destructor removes it again.
  std::optional<std::string> old_;
};

struct WindFixture {
  engine::app::App app;
  WindFixture() {
    app.add_plugins(engine::app::HeadlessPlugins{});
    app.insert_resource(engine::time::TimeUpdateStrategy::manual_duration(engine::time::seconds(0.25)));
    app.add_systems(engine::app::Update, wind_sway);
  }
  const Transform& transform(Entity e) { return *app.world().get<Transform>(e); }
};

// The rest rotation given to Wind; the sway is applied on top of it.
const glm::quat yaw = glm::angleAxis(0.7f, glm::vec3(0, 1, 0));

// The dot product of two unit quaternions is the cosine of half the angle between them. The
// absolute value is needed as q and -q are the same rotation, and the cap at 1 keeps rounding from
// making acos return NaN.
float angle_between(glm::quat a, glm::quat b) { return 2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))); }

TEST(WindSway, OffStopsItOtherValuesLetItRun) {
  struct Case {
    std::optional<std::string> value;
    bool sways;
  };
  // Only the exact text "off" stops the sway: other case, a trailing space or an empty value leave
  // it running.
  const Case cases[] = {{"off", false}, {"OFF", true}, {"", true}, {std::nullopt, true}, {"off ", true}, {"on", true}};
  for (const Case& c : cases) {
    ScopedWindVariable variable(c.value);
    WindFixture f;
    // The start is tipped about x while the Wind rests at `yaw`, so any write by the system shows
    // as a changed rotation.
    const Transform start{{2, 0.3f, 1}, glm::angleAxis(0.2f, glm::vec3(1, 0, 0)), glm::vec3(1)};
    const Entity e = f.app.world().spawn(start, Wind{yaw, 0.3f, 1.0f});
    for (int i = 0; i < 3; ++i) f.app.update();
    EXPECT_EQ(f.transform(e).rotation != start.rotation, c.sways) << c.value.value_or("(unset)");
  }
}

TEST(WindSway, IsReadEveryFrame) {
  ScopedWindVariable variable(std::nullopt);
  WindFixture f;
  const Entity e = f.app.world().spawn(Transform{}, Wind{yaw, 0.3f, 1.0f});
  f.app.update();
  f.app.update();
  // Changed in the middle of the run, so a value cached at startup would fail here. The scoped
  // variable still restores the old state at the end.
  setenv("KR_BENCH_WIND", "off", 1);
  // A copy, because transform() returns a reference to the live component.
  const glm::quat held = f.transform(e).rotation;
  f.app.update();
  EXPECT_EQ(f.transform(e).rotation, held);
  unsetenv("KR_BENCH_WIND");
  f.app.update();
  EXPECT_NE(f.transform(e).rotation, held);
}

TEST(WindSway, LeavesTranslationAndScaleAndStandsStillWhilePaused) {
  ScopedWindVariable variable(std::nullopt);
  WindFixture f;
  const Transform start{{-3, 0.5f, 4}, yaw, {1.2f, 0.8f, 1.1f}};
  const Entity e = f.app.world().spawn(start, Wind{yaw, 0.25f, 2.0f});
  for (int i = 0; i < 4; ++i) f.app.update();
  // Exact equality holds because the system writes only the rotation.
  EXPECT_EQ(f.transform(e).translation, start.translation);
  EXPECT_EQ(f.transform(e).scale, start.scale);
  f.app.world().resource_mut<engine::time::VirtualTime>()->pause();
  const glm::quat paused = f.transform(e).rotation;
  for (int i = 0; i < 3; ++i) f.app.update();
  EXPECT_EQ(f.transform(e).rotation, paused);
}

TEST(WindRotation, StrengthZeroKeepsTheRestRotation) {
  // Without strength neither lean nor flutter turns the piece, whatever the time or place, so the
  // result equals the rest rotation exactly.
  for (float t : {0.0f, 1.3f, 77.0f}) EXPECT_EQ(wind_rotation(Wind{yaw, 0.0f, 0.4f}, 3.0f, -2.0f, t), yaw);
}

TEST(WindRotation, AtTheOriginAtTimeZeroTheGustIsSixHundredSeventyFiveThousandths) {
  // o = 0, g = 0.675; phase 0: lean = s * g * 0.8, flutter = 0.
  const float s = 0.2f;
  const glm::quat q = wind_rotation(Wind{glm::quat(1, 0, 0, 0), s, 0.0f}, 0.0f, 0.0f, 0.0f);
  // With s = 0.2 the lean is 0.2 * 0.675 * 0.8 = 0.108 rad. It turns about the horizontal axis
  // (0.45, 0, -0.89), at right angles to the wind, which explains the factors and the minus sign
  // below.
  const float lean = s * 0.675f * 0.8f;
  EXPECT_NEAR(q.w, std::cos(lean / 2.0f), 1e-6f);
  EXPECT_NEAR(q.x, 0.45f * std::sin(lean / 2.0f), 1e-6f);
  EXPECT_NEAR(q.z, -0.89f * std::sin(lean / 2.0f), 1e-6f);
  EXPECT_NEAR(q.y, 0.0f, 1e-7f);
  // The up axis tips downwind, towards (0.89, 0, 0.45).
  const glm::vec3 up = q * glm::vec3(0, 1, 0);
  EXPECT_GT(up.x, 0.0f);
  EXPECT_GT(up.z, 0.0f);
  EXPECT_NEAR(up.z / up.x, 0.45f / 0.89f, 1e-3f);
}

TEST(WindRotation, NeverLeansUpwindAndStaysWithinTheGust) {
  const Wind wind{glm::quat(1, 0, 0, 0), 0.1f, 0.9f};
  for (int i = 0; i < 400; ++i) {
    const float t = 0.05f * i;
    const glm::quat q = wind_rotation(wind, 5.0f, -3.0f, t);
    const glm::vec3 up = q * glm::vec3(0, 1, 0);
    // The tipped up axis is projected onto the wind direction; a positive value means a downwind
    // lean. The loop covers 20 s in steps of 0.05 s.
    EXPECT_GT(0.89f * up.x + 0.45f * up.z, 0.0f) << t;
    // Lean at most s * 1.05, flutter at most s / 4: the total turn stays below their sum.
    EXPECT_LE(angle_between(q, glm::quat(1, 0, 0, 0)), 0.1f * (1.05f + 0.25f) + 1e-4f);
  }
  // Downwind pieces follow: the same moment differs with the place along the wind.
  EXPECT_NE(wind_rotation(wind, 0.0f, 0.0f, 3.0f), wind_rotation(wind, 8.9f, 4.5f, 3.0f));
  // A step across the wind changes nothing, as 0.45 * 0.89 - 0.89 * 0.45 = 0, whereas (8.9, 4.5)
  // above lies about 9.9 units further along it.
  EXPECT_EQ(wind_rotation(wind, 0.0f, 0.0f, 3.0f), wind_rotation(wind, 0.45f, -0.89f, 3.0f));
}

}  // namespace
