#pragma once
// A tower view's model: the base that grows with the level, the body of its kind, the banner
// accents, the crown, and the turret top with its weapon rig, rebuilt whenever the level changes.
#include "enemies/visual_assets.hpp"
#include "state/resources.hpp"
#include "towers/tower.hpp"
#include "visuals/mod/glow_cache.hpp"
#include "visuals/tower_models/visual_level.hpp"
#include "visuals/tower_models/weapon_rig.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include "engine/prelude.hpp"

#include <glm/gtc/quaternion.hpp>

namespace kestrune::visuals::tower_models {

// Scales a freshly built model into view; removed once grown.
struct Grow {
  float elapsed = 0.0f;
  float delay = 0.0f;
  // Only the height grows from nothing while the width starts at 0.8 (rising out of the ground).
  bool rise = false;
};

// The model level of a tower level: 1 to 5, level 0 counting as 1.
std::uint32_t model_level(std::uint32_t level);

// One banner accent (bar, finials, cloth, emblem, optionally a pole) under the tower view.
void add_tower_accents(const Spawner& view, const TowerParts& parts, std::string_view kind, glm::vec3 position,
                       glm::quat rotation, bool pole);

// The body of kind `kind` at model level `level` under the tower view; returns the height of the
// turret top above the view (the mount height). Unknown kinds get the keep.
float build_tower_body(const Spawner& view, const TowerParts& parts, std::string_view kind, std::uint32_t level);

// Per frame: builds the model of every view whose level differs from the one its model was made
// for, with dust and growth the first time and the upgrade ring and burst afterwards.
void rebuild_tower_models(
    engine::prelude::Commands commands, engine::prelude::Res<TowerParts> parts,
    engine::prelude::Res<state::LoadedConfig> config, engine::prelude::Res<enemies::VisualAssets> assets,
    engine::prelude::ResMut<GlowCache> glow,
    engine::prelude::ResMut<engine::assets::Assets<engine::render::StandardMaterial>> materials,
    engine::prelude::ResMut<vfx::Vfx> vfx,
    engine::prelude::Query<engine::prelude::Entity, const towers::Tower&, const engine::prelude::Transform&,
                           TowerVisualLevel&>
        views,
    engine::prelude::Query<engine::prelude::Entity, const towers::TurretTop&> turrets);

}  // namespace kestrune::visuals::tower_models
