// Every enemy model side by side, mid-stride, drawn offscreen.
#include "enemies_render_fixture.hpp"

#include "engine/scene/components.hpp"

#include <glm/gtc/quaternion.hpp>

namespace {

using engine::transform::Transform;

TEST(EnemyLineup, EveryModelStandsDrawnMidStride) {
  enemies_render::Fixture f(1600, 560, Transform::from_xyz(0.0f, 2.4f, 6.2f).looking_at(glm::vec3(0, 0.2f, -1.2f)));
  if (!f.ready) GTEST_SKIP() << "no offscreen GPU context";
  const auto config = enemies_render::game_config();
  auto& graphs = *f.app.world().resource_mut<engine::assets::Assets<engine::animation::AnimationGraph>>();
  auto& animations = *f.app.world().resource_mut<kestrune::enemies::EnemyAnimations>();
  const std::size_t n = config->enemies.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto& type = config->enemies[i];
    // Builds the type's animation set before its view exists, since the `EnemyVisual` spawned
    // below refers to the type by id.
    kestrune::enemies::enemy_animation_set(animations, type, f.server(), graphs);
    const float row = i < 11 ? 0.0f : -2.6f;
    // Eleven models stand in a row, 1.25 apart and centred on x = 0; the rest go into a row
    // behind, shifted by 0.6 to show through the gaps. Model 12 gets (1 - 5) * 1.25 + 0.6 = -4.4
    // at z = -2.6.
    const float x = (static_cast<float>(i % 11) - 5.0f) * 1.25f + (i < 11 ? 0.0f : 0.6f);
    Transform at = Transform::from_xyz(x, type.is_flying.value_or(false) ? 1.2f : 0.0f, row);
    at.rotation = glm::angleAxis(0.6f, glm::vec3(0, 1, 0));
    // Bosses are drawn at 0.55 of their usual scale so that they fit their place.
    at.scale = glm::vec3(type.model_scale * (type.boss ? 0.55f : 1.0f));
    f.app.world().spawn(at, engine::scene::SceneRoot{f.server().load<engine::scene::Scene>(kestrune::enemies::scene_path(type.model))},
                        kestrune::enemies::EnemyVisual{type.id, std::nullopt});
  }
  f.frames(20);
  const auto px = f.pixels("enemy_lineup");
  // Four bytes a pixel. This checks the size of the image, not what it shows.
  EXPECT_EQ(px.size(), std::size_t(f.width) * f.height * 4);
}

}  // namespace
