#pragma once
// The photo-texture switch of the terrain and prop materials, and the scenery's shadows, both
// following the graphics settings.
#include <optional>

#include "engine/assets/assets.hpp"
#include "engine/prelude.hpp"
#include "engine/render/components.hpp"
#include "engine/render/material.hpp"
#include "map/map_grid.hpp"
#include "save/save_data.hpp"
#include "visuals/props/prop_material.hpp"
#include "visuals/terrain/material.hpp"

namespace kestrune::graphics {

// When the settings changed or a terrain appeared: the photo weight (1 on, 0 off) into every
// terrain material and both prop materials, each written only when it differs.
void apply_photo_textures(
    engine::prelude::Res<save::GameSettings> settings,
    engine::prelude::Query<const visuals::terrain::TerrainMaterial&> terrain,
    engine::prelude::Query<engine::prelude::Entity, engine::prelude::Added<visuals::terrain::TerrainMaterial>>
        added,
    std::optional<engine::prelude::Res<visuals::props::PropMaterials>> props,
    engine::prelude::ResMut<engine::assets::Assets<engine::render::ExtensionMaterial>> materials);

// When the settings changed: nature props cast shadows only while scenery shadows are on.
void apply_scenery_shadows(
    engine::prelude::Commands commands, engine::prelude::Res<save::GameSettings> settings,
    engine::prelude::Query<engine::prelude::Entity, engine::prelude::With<map::NatureProp>> nature);

}  // namespace kestrune::graphics
