/*
 * Steps each dying body through a small state machine kept in its DyingEnemy: phase 0 starts the
 * death clip, phase 1 integrates a fall until the ground is reached, phase 2 waits for the clip,
 * and the last phase shrinks the body and despawns it. Phases 0 and 1 both lead into phase 2,
 * leaving the length of its wait in the clip field. The timer restarts at these changes, so it
 * measures time within the phase. An id without an animation set plays nothing but still runs
 * through on fixed waits.
 */
#include "enemies/dying.hpp"

#include "visuals/terrain/height.hpp"
#include "visuals/vfx/presets/enemy.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>

#include <algorithm>
#include <limits>

namespace kestrune::enemies {

using engine::animation::AnimationClip;
namespace vfx = visuals::vfx;

float landing_height(const visuals::terrain::TerrainShape* shape, float x, float z) {
  return shape ? visuals::terrain::terrain_height(*shape, x, z) : 0.18f;
}

namespace {

// A clip's length, or none when it has not loaded.
std::optional<float> clip_length(const engine::assets::Assets<AnimationClip>& clips,
                                 const engine::assets::Handle<AnimationClip>& clip) {
  const AnimationClip* c = clips.get(clip);
  if (!c) return std::nullopt;
  return c->duration;
}

}  // namespace

void animate_dying_enemies(
    engine::ecs::Commands commands, engine::ecs::Res<engine::time::Time> time,
    engine::ecs::Res<EnemyAnimations> animations, engine::ecs::Res<engine::assets::Assets<AnimationClip>> clips,
    std::optional<engine::ecs::Res<visuals::terrain::TerrainShape>> shape,
    engine::ecs::Query<engine::ecs::Entity, engine::transform::Transform&, DyingEnemy&, const EnemyVisual&> bodies,
    TransitionQuery players, engine::ecs::ResMut<vfx::Vfx> vfx) {
  const float dt = time->delta_secs();
  const visuals::terrain::TerrainShape* ground = shape ? &shape->get() : nullptr;
  vfx::Vfx& effects = *vfx;
  bodies.for_each([&](engine::ecs::Entity entity, auto transform_ref, auto dying_ref, const EnemyVisual& visual) {
    const auto found = animations->sets.find(visual.id);
    const AnimationSet* set = found == animations->sets.end() ? nullptr : &found->second;
    const auto play = [&](engine::animation::AnimationNodeIndex node) {
      if (set) play_clip(players, visual.player, node, 0.15f, false);
    };
    DyingEnemy& d = *dying_ref;
    // Only the falling and fading phases move the body: the others leave its transform unmarked,
    // so a body lying still is not placed again with all its joints every frame.
    const engine::transform::Transform& at = transform_ref.get();
    // Advanced before the switch, so the waits below already include this frame.
    d.timer += dt;
    switch (d.phase) {
      case 0: {
        float wait = 2.5f;
        if (set) {
          play(set->death_node);
          // Half a second of stillness follows the clip: a 1.2 s clip waits 1.7 s. A clip that has
          // not loaded leaves the 2.5 s default.
          if (const auto length = clip_length(*clips, set->death_clip)) wait = *length + 0.5f;
        }
        d.clip = wait;
        d.phase = 2;
        d.timer = 0.0f;
        break;
      }
      case 1: {
        engine::transform::Transform& t = *transform_ref;
        // An empty clip field marks the first falling frame. Filling it with the largest float
        // keeps the fall clip from being started again every frame; landing overwrites it with the
        // real wait.
        if (!d.clip) {
          if (set) play(set->fall_node ? *set->fall_node : set->death_node);
          d.clip = std::numeric_limits<float>::max();
        }
        d.velocity.y -= 22.0f * dt;
        // Drag on the sideways speed only, about 80% per second. The floor at 0 keeps a frame
        // longer than 1.25 s from reversing the direction.
        const float keep = std::max(0.0f, 1.0f - 0.8f * dt);
        d.velocity.x *= keep;
        d.velocity.z *= keep;
        t.translation += d.velocity * dt;
        // The body's own x axis in world space, so it tumbles head over heels whichever way it
        // faces. Normalizing stops rounding errors from building up over the frames.
        const glm::vec3 axis = t.rotation * glm::vec3(1.0f, 0.0f, 0.0f);
        t.rotation = glm::normalize(glm::angleAxis(d.spin * dt, axis) * t.rotation);
        const float g = landing_height(ground, t.translation.x, t.translation.z);
        if (t.translation.y > g) {
          // Reached only above ground that itself lies below -3: the body is removed on the way
          // down instead of falling to the bottom.
          if (t.translation.y < -3.0f) commands.entity(entity).despawn_recursive();
          break;
        }
        t.translation.y = g;
        if (g < -0.82f) {  // water or a chasm swallows it
          commands.entity(entity).despawn_recursive();
          break;
        }
        // Drops the tumble's pitch and roll and keeps the heading, so the landing clip plays on an
        // upright model.
        float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;
        glm::extractEulerAngleYXZ(glm::mat4_cast(t.rotation), yaw, pitch, roll);
        t.rotation = glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f));
        vfx::corpse_landing_dust(effects, t.translation, d.size);
        float hold = 0.5f;
        if (set) {
          if (set->land_node && set->land_clip) {
            play(*set->land_node);
            hold = clip_length(*clips, *set->land_clip).value_or(2.0f);
          } else {
            play(set->death_node);
            // Without a landing clip the death clip stands in, and only half its length is waited
            // for: 1.2 s gives 0.6, plus the 0.5 below makes 1.1 s.
            hold = clip_length(*clips, set->death_clip).value_or(2.0f) * 0.5f;
          }
        }
        d.clip = hold + 0.5f;
        d.phase = 2;
        d.timer = 0.0f;
        break;
      }
      case 2:
        if (d.timer >= d.clip.value_or(2.0f)) {
          vfx::death_dissolve_burst(effects, at.translation, d.size);
          d.phase = 3;
          d.timer = 0.0f;
        }
        break;
      default: {
        engine::transform::Transform& t = *transform_ref;
        const float u = std::clamp(d.timer / 0.9f, 0.0f, 1.0f);
        // Shrinks slowly at first, then faster: at 0.45 s u is 0.5 and k is 0.75, so width is
        // 0.825 and height 0.775 of the start. It ends at 0.3 and 0.1, never at zero, and the
        // despawn removes the rest.
        const float k = 1.0f - u * u;
        t.scale = d.start_scale * glm::vec3(0.7f * k + 0.3f, 0.9f * k + 0.1f, 0.7f * k + 0.3f);
        vfx::death_fade_wisps(effects, t.translation, d.size, dt);
        if (u >= 1.0f) commands.entity(entity).despawn_recursive();
        break;
      }
    }
  });
}

}  // namespace kestrune::enemies
