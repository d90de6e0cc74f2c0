#pragma once
// The images and materials of the part library and the accent materials of each tower kind.
#include "visuals/tower_models/build_tower_parts.hpp"
#include "visuals/tower_models/tower_parts.hpp"

#include "engine/render/color.hpp"

#include <filesystem>

namespace kestrune::visuals::tower_models {

using ImageHandle = engine::render::Handle<engine::render::Image>;

struct SetImages {
  ImageHandle color, normal;
};

// Every image the library's materials use, in the order they are made.
struct PartImages {
  SetImages stone_brick, castle_wall, rough_wood, weathered_planks;
  SetImages worn_metal, marble;
  ImageHandle rune_mask, vein_mask, swirl_mask;
};

// The four photo sets below `asset_root` (painted where missing), the metal and marble sets and
// the three masks, added to the image store.
PartImages add_part_images(const std::filesystem::path& asset_root, PartStores stores);

// The materials from stone to cord; fills those fields of `parts` and its vein mask.
void add_part_materials(TowerParts& parts, const PartImages& images, PartStores stores);

// The six materials of one tower kind in `color` (as parsed); `icon` is its emblem picture.
TowerAccent make_tower_accent(engine::render::Color color, const ImageHandle& icon, const PartImages& images,
                              PartStores stores);

// The materials only the projectile styles hold; plain and ember, made between them, go to `parts`.
struct StyleMaterials {
  MaterialHandle glow_white;
  MaterialHandle catapult_stone;
  MaterialHandle void_glow;
};
StyleMaterials add_style_materials(TowerParts& parts, PartStores stores);

// The style table: bolts, stones, shards, orbs, spears and flasks by variant. Needs the meshes
// and the accents.
void add_projectile_styles(TowerParts& parts, const StyleMaterials& materials);

}  // namespace kestrune::visuals::tower_models
