#pragma once
// The motion of tower models: growing in, the catapult's throw, and the weapon rigs' reload
// (ammunition hiding and sliding back, charge parts pulsing and sparking).
#include "visuals/tower_models/tower_model.hpp"
#include "visuals/tower_models/weapon_rig.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include "engine/prelude.hpp"

namespace kestrune::visuals::tower_models {

using engine::prelude::Commands;
using engine::prelude::Entity;
using engine::prelude::GlobalTransform;
using engine::prelude::Optional;
using engine::prelude::Parent;
using engine::prelude::Query;
using engine::prelude::Res;
using engine::prelude::ResMut;
using engine::prelude::Time;
using engine::prelude::Transform;
using engine::prelude::Visibility;
using engine::prelude::With;
using engine::prelude::Without;

// The scale of a growing model after `elapsed` seconds; (1, 1, 1) once grown.
glm::vec3 grow_scale(const Grow& grow);
void animate_grow(Commands commands, Res<Time> time, Query<Entity, Grow&, Transform&> growing);

// The arm's angle about +x after `progress` seconds of a throw every `cycle` seconds.
float throw_angle(float progress, float cycle);
void animate_throw_arm(Res<Time> time, Query<Entity, ThrowArm&, Transform&> arms,
                       Query<const Parent&, Visibility&, With<ArmBall>> balls);

// Ammunition and charge parts find their rig through their nearest ancestor that carries one,
// so pieces under a pivot follow it too.
void animate_weapon_rigs(Res<Time> time, Query<WeaponRig&> rigs,
                         Query<const Parent&, const Ammo&, Transform&, Visibility&, Without<Charge>> ammo,
                         Query<const Parent&, Charge&, Transform&, const GlobalTransform&, Without<Ammo>> charges,
                         Query<const Parent&> links, ResMut<vfx::Vfx> vfx);

}  // namespace kestrune::visuals::tower_models
