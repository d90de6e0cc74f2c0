/*
 * Registers the enemy systems and their resources with the app and fixes where they run in the
 * frame. Simulation events are turned into views by sync_enemies, and the other event systems are
 * ordered around it because it changes the map from enemy ids to entities. Placement follows in
 * the second group, and joint tucking waits for PostUpdate. Systems added without a constraint
 * must not rely on their position in this list.
 */
#include "enemies/register.hpp"

#include "enemies/animation.hpp"
#include "enemies/dying.hpp"
#include "enemies/effects.hpp"
#include "enemies/looks.hpp"
#include "enemies/placement.hpp"
#include "enemies/sync.hpp"
#include "enemies/visual_assets.hpp"
#include "enemies/warm_up.hpp"
#include "sim_bridge/frame_events.hpp"
#include "visuals/environment/world_build.hpp"
#include "visuals/feedback/damage_numbers.hpp"
#include "visuals/vfx/mod/build_meshes.hpp"

#include "engine/animation/animation_plugin.hpp"
#include "engine/app/schedules.hpp"
#include "engine/transform/transform_plugin.hpp"

namespace kestrune::enemies {

void register_enemies(engine::app::App& app) {
  using engine::ecs::chain;
  using engine::ecs::system;
  using sim_bridge::SimVisualsGroup;
  using sim_bridge::SimVisualsSet;
  app.init_resource<EnemyAnimations>();
  app.init_resource<WarmUpHold>();
  app.init_resource<VariantMaterials>();
  // The Update systems that take VisualAssets as an optional parameter return early until this
  // one's insert has been applied.
  app.add_systems(engine::app::Startup, system(setup_visual_assets, "setup_visual_assets"));
  app.add_systems(engine::app::Update, system(sync_enemies, "sync_enemies").in_set(SimVisualsGroup::first));
  // Before the views are unmapped, so the killed enemy's view is still found.
  app.add_systems(engine::app::Update,
                  system(burst_on_sim_event, "burst_on_sim_event").in_set(SimVisualsSet{}).before(sync_enemies));
  // By now the map holds this frame's spawned enemies and has lost the killed and leaked ones.
  app.add_systems(engine::app::Update,
                  system(enemy_event_fx, "enemy_event_fx").in_set(SimVisualsSet{}).after(sync_enemies));
  app.add_systems(engine::app::Update, chain(system(enemy_aura_fx, "enemy_aura_fx"),
                                             system(disabled_tower_fx, "disabled_tower_fx"))
                                           .after(SimVisualsSet{})
                                           .before(visuals::vfx::build_vfx_meshes));
  // Not ordered against sync_enemies, so a view may get its first dying step in the frame after
  // its kill.
  app.add_systems(engine::app::Update, system(animate_dying_enemies, "animate_dying_enemies"));
  // A hit's kick to squash_velocity, added by sync_enemies in the first group, is stepped into the
  // scale in the same frame.
  app.add_systems(engine::app::Update, system(place_enemies, "place_enemies").in_set(SimVisualsGroup::second));
  app.add_systems(engine::app::Update,
                  chain(system(apply_enemy_variants, "apply_enemy_variants"),
                        system(swap_phase_materials, "swap_phase_materials"))
                      .after(SimVisualsSet{})
                      .before(visuals::vfx::build_vfx_meshes));
  app.add_systems(engine::app::Update, chain(system(attach_enemy_animations, "attach_enemy_animations"),
                                             system(animate_enemies, "animate_enemies")));
  app.add_systems(engine::app::Update, system(find_tucked_joints, "find_tucked_joints"));
  // This and fit_particle_mesh return at once unless the settings or the assets changed. One edits
  // materials and the other a mesh, so they need no order between them.
  app.add_systems(engine::app::Update, system(recolor_health_bars, "recolor_health_bars"));
  app.add_systems(engine::app::Update, system(fit_particle_mesh, "fit_particle_mesh"));
  app.add_systems(engine::app::Update,
                  system(visuals::feedback::animate_damage_numbers, "animate_damage_numbers"));
  // Right after the world build, so a finished world starts its warm-up in the same frame.
  app.add_systems(engine::app::Update, system(warm_up_enemy_scenes, "warm_up_enemy_scenes")
                                           .after(visuals::environment::finish_environment_build));
  // Earlier, the animation would overwrite the tucked joints; later, the global transforms would
  // be computed without them.
  app.add_systems(engine::app::PostUpdate, system(tuck_joints, "tuck_joints")
                                               .after(engine::animation::AnimationSystems::animate)
                                               .before(engine::transform::TransformSystems::propagate));
}

}  // namespace kestrune::enemies
