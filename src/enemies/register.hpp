#pragma once
// Where the enemy presentation runs in the frame.
#include "engine/app/app.hpp"

namespace kestrune::enemies {

// Resources: EnemyAnimations, WarmUpHold, VariantMaterials. Start-up: setup_visual_assets.
// In SimVisualsSet: burst_on_sim_event, then sync_enemies in the first group, then
// enemy_event_fx; place_enemies in the second group. After the set and before the effect meshes:
// apply_enemy_variants, swap_phase_materials, enemy_aura_fx, disabled_tower_fx. Per frame:
// animate_dying_enemies,
// attach_enemy_animations then animate_enemies, find_tucked_joints, recolor_health_bars,
// animate_damage_numbers, warm_up_enemy_scenes after finish_environment_build. PostUpdate:
// tuck_joints between the animation and transform propagation.
void register_enemies(engine::app::App& app);

}  // namespace kestrune::enemies
