// The enemy model files the configuration names: each exists, loads, has the clips its record
// indexes, and leaves room for the health bars above it.
#include "enemies_render_fixture.hpp"

#include "engine/scene/gltf.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

using engine::animation::AnimationClip;
using engine::scene::Gltf;

struct Loaded {
  engine::app::App app;
  std::vector<engine::assets::Handle<Gltf>> files;
  std::shared_ptr<const kr_sim::config::GameConfig> config = enemies_render::game_config();
  Loaded() {
    app.add_plugins(engine::app::HeadlessPlugins{},
                    engine::assets::AssetPlugin(std::filesystem::path(OV_SOURCE_DIR) / "assets"),
                    engine::scene::ScenePlugin{}, engine::animation::AnimationPlugin{});
    auto& server = *app.world().find_resource<engine::assets::AssetServer>();
    // Loaded in the order of the configuration, so `files[i]` belongs to `enemies[i]`; the getters
    // below depend on it.
    for (const auto& type : config->enemies) files.push_back(server.load<Gltf>(type.model));
    // Loads finish first, then one update runs, and only after both are the assets read. The order
    // matters, as the getters give null for what isn't there yet.
    server.wait_idle();
    app.update();
  }
  const Gltf* gltf(std::size_t i) { return app.world().resource<engine::assets::Assets<Gltf>>()->get(files[i]); }
  const AnimationClip* clip(const engine::assets::Handle<AnimationClip>& h) {
    return app.world().resource<engine::assets::Assets<AnimationClip>>()->get(h);
  }
};

TEST(EnemyModels, EveryModelLoadsWithTheClipsItsRecordIndexes) {
  Loaded f;
  ASSERT_FALSE(f.config->enemies.empty());
  for (std::size_t i = 0; i < f.config->enemies.size(); ++i) {
    const auto& type = f.config->enemies[i];
    SCOPED_TRACE(type.id);
    // Checked apart from loading, so a wrong path is told from a file that can't be read.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(OV_SOURCE_DIR) / "assets" / type.model));
    const Gltf* gltf = f.gltf(i);
    ASSERT_NE(gltf, nullptr);
    ASSERT_FALSE(gltf->scenes.empty());
    // The move and death clips are required by each record. The rage, fall and land clips are
    // optional and join the list only if set.
    std::vector<std::size_t> indexed = {type.move_anim, type.death_anim};
    for (const auto& extra : {type.rage_anim, type.fall_anim, type.land_anim})
      if (extra) indexed.push_back(*extra);
    for (std::size_t index : indexed) {
      // Stops here if the index is too large, since the subscript below does no check of its own.
      ASSERT_LT(index, gltf->animations.size());
      const AnimationClip* clip = f.clip(gltf->animations[index]);
      ASSERT_NE(clip, nullptr);
      EXPECT_GT(clip->duration, 0.2f);
      EXPECT_FALSE(clip->curves.empty());
    }
  }
}

// A seam in the walk shows as a jerk once a stride.
TEST(EnemyModels, TheMoveClipEndsWhereItBegins) {
  Loaded f;
  for (std::size_t i = 0; i < f.config->enemies.size(); ++i) {
    const auto& type = f.config->enemies[i];
    SCOPED_TRACE(type.id);
    const Gltf* gltf = f.gltf(i);
    ASSERT_NE(gltf, nullptr);
    // `at` throws on a bad index, which fails the test instead of reading past the end.
    const AnimationClip* clip = f.clip(gltf->animations.at(type.move_anim));
    ASSERT_NE(clip, nullptr);
    for (const auto& [target, curves] : clip->curves) {
      if (curves.rotation) {
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // dropped. A value of 1 means the two poses agree.
        const float d = std::abs(glm::dot(curves.rotation->sample(0.0f), curves.rotation->sample(clip->duration)));
        EXPECT_NEAR(d, 1.0f, 1e-4f);
      }
      if (curves.translation) {
        // Compared in the units of the file, before the model scale is applied.
        EXPECT_LT(glm::length(curves.translation->sample(0.0f) - curves.translation->sample(clip->duration)), 1e-4f);
      }
    }
  }
}

// The rest pose's highest point, scaled, stays under the lower edge of the bars.
TEST(EnemyModels, BarsFloatAboveTheScaledModel) {
  Loaded f;
  for (std::size_t i = 0; i < f.config->enemies.size(); ++i) {
    const auto& type = f.config->enemies[i];
    SCOPED_TRACE(type.id);
    const Gltf* gltf = f.gltf(i);
    ASSERT_NE(gltf, nullptr);
    // Starts far below any vertex, so the first one replaces it. A model without vertices would
    // keep it and pass.
    float top = -1e9f;
    for (const auto& mesh : gltf->data->meshes)
      for (const auto& prim : mesh)
        for (const glm::vec3& p : prim.mesh.positions) top = std::max(top, p.y);
    const bool flying = type.is_flying.value_or(false);
    // Without a height of its own, a flyer's bar sits at 0.9 and a walker's at 1.1.
    const float bar = type.health_bar_y.value_or(flying ? 0.9f : 1.1f);
    // The 0.085 leaves room for the lower part of the bar. A walker whose top is 2.0 at scale 0.5
    // reaches 1.0, just under 1.1 - 0.085 = 1.015.
    EXPECT_LT(top * type.model_scale, bar - 0.085f);
  }
}

}  // namespace
