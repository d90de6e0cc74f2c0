/*
 * Turns texture sets and colours into material handles for the part library. add_part_images runs
 * first, and its handles feed both the shared part materials and each tower's accent.
 * add_style_materials then supplies the remaining materials, and add_projectile_styles combines
 * them with accents and meshes into styles by variant. Parts share these handles, so editing one
 * material changes the look of all parts that use it.
 */
#include "visuals/tower_models/part_materials.hpp"

#include "visuals/mod/color_ops.hpp"
#include "visuals/textures/generate.hpp"
#include "visuals/textures/photo.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <utility>
#include <vector>

namespace kestrune::visuals::tower_models {
namespace {

using engine::render::AlphaMode;
using engine::render::Color;
using engine::render::CullMode;
using engine::render::StandardMaterial;

// The set is taken by value so that its images can be moved into the store.
SetImages add_set(textures::TextureSet set, PartStores stores) {
  return {stores.images.add(std::move(set.color)), stores.images.add(std::move(set.normal))};
}

StandardMaterial textured(const SetImages& set, Color base, float roughness, float metallic = 0.0f) {
  StandardMaterial m;
  m.base_color = base;
  m.base_color_texture = set.color;
  m.normal_map_texture = set.normal;
  m.perceptual_roughness = roughness;
  m.metallic = metallic;
  return m;
}

StandardMaterial plain(Color base, float roughness, float metallic = 0.0f) {
  StandardMaterial m;
  m.base_color = base;
  m.perceptual_roughness = roughness;
  m.metallic = metallic;
  return m;
}

// Works on linear channels, and results may pass 1, which the emissive colours rely on for
// brightness. add lifts the three channels equally, so a black channel can come out lit.
Color scaled(Color linear, float k, float add = 0.0f) {
  return Color::linear(linear.r * k + add, linear.g * k + add, linear.b * k + add);
}

Color with_alpha(Color c, float a) {
  c.a = a;
  return c;
}

StandardMaterial glow(Color base, Color emissive) {
  StandardMaterial m = plain(base, 0.5f);
  m.emissive = emissive;
  m.unlit = true;
  return m;
}

}  // namespace

PartImages add_part_images(const std::filesystem::path& asset_root, PartStores stores) {
  PartImages out;
  out.stone_brick = add_set(textures::load_texture_set(asset_root, textures::stone_brick_set), stores);
  out.castle_wall = add_set(textures::load_texture_set(asset_root, textures::castle_wall_set), stores);
  out.rough_wood = add_set(textures::load_texture_set(asset_root, textures::rough_wood_set), stores);
  out.weathered_planks = add_set(textures::load_texture_set(asset_root, textures::weathered_planks_set), stores);
  // Iron and bronze use this generated set; their high metallic values set them apart from the
  // stones.
  out.worn_metal = add_set(textures::dark_stone_texture_set(), stores);
  out.marble = add_set(textures::marble_texture_set(), stores);
  out.rune_mask = stores.images.add(textures::rune_texture());
  out.vein_mask = stores.images.add(textures::veined_texture());
  out.swirl_mask = stores.images.add(textures::banded_texture());
  return out;
}

// Leaves plain_mat and ember_mat unset, as add_style_materials fills them. The images must be in
// the store first, because the materials hold their handles.
void add_part_materials(TowerParts& parts, const PartImages& images, PartStores stores) {
  auto add = [&](StandardMaterial m) { return stores.materials.add(std::move(m)); };
  parts.stone_mat = add(textured(images.stone_brick, Color::srgb(1.0f, 0.97f, 0.92f), 0.92f));
  parts.dark_stone_mat = add(textured(images.stone_brick, Color::srgb(0.55f, 0.53f, 0.52f), 0.95f));
  // Brighter than white on purpose: the photo is dark.
  parts.castle_stone_mat = add(textured(images.castle_wall, Color::srgb(1.25f, 1.2f, 1.12f), 0.9f));
  parts.wood_mat = add(textured(images.rough_wood, Color::white(), 0.8f));
  StandardMaterial marble = textured(images.marble, Color::srgb(0.8f, 0.78f, 0.74f), 0.35f);
  marble.clearcoat = 0.2f;
  marble.clearcoat_perceptual_roughness = 0.5f;
  parts.marble_mat = add(marble);
  parts.planks_mat = add(textured(images.weathered_planks, Color::white(), 0.85f));
  parts.iron_mat = add(textured(images.worn_metal, Color::white(), 0.45f, 0.85f));
  parts.gold_mat = add(plain(Color::srgb(0.95f, 0.72f, 0.28f), 0.3f, 1.0f));
  parts.bronze_mat = add(textured(images.worn_metal, Color::srgb(0.85f, 0.6f, 0.38f), 0.5f, 0.9f));
  // The alpha of 0.5 takes effect through the Blend mode, and the vein mask limits where the green
  // emissive shows.
  StandardMaterial acid = plain(Color::srgb(0.12f, 0.22f, 0.1f, 0.5f), 0.05f);
  acid.alpha_mode = AlphaMode::Blend;
  acid.emissive = Color::linear(0.08f, 0.3f, 0.05f);
  acid.emissive_texture = images.vein_mask;
  acid.reflectance = 0.8f;
  acid.clearcoat = 1.0f;
  acid.clearcoat_perceptual_roughness = 0.5f;
  parts.acid_mat = add(acid);
  parts.cord_mat = add(plain(Color::srgb(0.85f, 0.8f, 0.65f), 0.9f));
  parts.vein_mask = images.vein_mask;
}

// Five of the six materials take the tower's colour; the emblem is gold and takes the icon
// instead.
TowerAccent make_tower_accent(Color color, const ImageHandle& icon, const PartImages& images, PartStores stores) {
  auto add = [&](StandardMaterial m) { return stores.materials.add(std::move(m)); };
  TowerAccent accent;
  StandardMaterial glass = plain(with_alpha(color, 0.72f), 0.06f);
  glass.alpha_mode = AlphaMode::Blend;
  glass.emissive = scaled(color, 2.4f);
  glass.emissive_texture = images.vein_mask;
  glass.reflectance = 0.9f;
  glass.clearcoat = 1.0f;
  glass.clearcoat_perceptual_roughness = 0.04f;
  accent.glass_mat = add(glass);

  // A channel of 0.5 gives 0.5 * 7 + 1.5 = 5 in the emissive and a channel of 0 still gives 1.5,
  // so a dark tower colour glows too.
  StandardMaterial charge = plain(scaled(color, 2.2f, 0.25f), 0.5f);
  charge.emissive = scaled(color, 7.0f, 1.5f);
  charge.unlit = true;
  accent.charge_glow_mat = add(charge);

  // More transparent than the glass above, 0.5 against 0.72, so the core and the inner shell of
  // the orb rig show through the outer one.
  StandardMaterial swirl = plain(with_alpha(color, 0.5f), 0.12f);
  swirl.alpha_mode = AlphaMode::Blend;
  swirl.emissive = scaled(color, 2.6f);
  swirl.emissive_texture = images.swirl_mask;
  swirl.clearcoat = 1.0f;
  swirl.clearcoat_perceptual_roughness = 0.5f;
  accent.swirl_glass_mat = add(swirl);

  StandardMaterial emblem = plain(Color::srgb(0.95f, 0.75f, 0.35f), 0.35f, 1.0f);
  emblem.base_color_texture = icon;
  // Mask drops pixels with alpha under 0.5 and draws the others opaque, so the emblem takes the
  // icon's outline without blending.
  emblem.alpha_mode = AlphaMode::Mask;
  emblem.alpha_cutoff = 0.5f;
  emblem.double_sided = true;
  emblem.cull_mode = CullMode::None;
  accent.emblem_mat = add(emblem);

  // The cloth colour is painted into a texture made for this tower, from sRGB components, so the
  // base colour stays white and does not tint it a second time.
  const auto cloth = darker(color, 0.12f).to_srgba();
  StandardMaterial banner = plain(Color::white(), 0.95f);
  banner.base_color_texture = stores.images.add(textures::banner_texture({cloth[0], cloth[1], cloth[2]}));
  banner.double_sided = true;
  banner.cull_mode = CullMode::None;
  accent.banner_mat = add(banner);

  // Shares the brick images with the plain stone; the rune mask limits where the tower's colour
  // glows.
  StandardMaterial rune = textured(images.stone_brick, Color::srgb(0.35f, 0.33f, 0.33f), 0.9f);
  rune.emissive = scaled(color, 6.0f);
  rune.emissive_texture = images.rune_mask;
  accent.rune_stone_mat = add(rune);
  return accent;
}

// plain_mat and ember_mat go into parts because the weapon rigs use them too; the other three are
// returned for the projectile styles. Has to run before add_projectile_styles, which reads both
// groups.
StyleMaterials add_style_materials(TowerParts& parts, PartStores stores) {
  StyleMaterials out;
  out.glow_white = stores.materials.add(glow(Color::white(), Color::linear(3.0f, 3.0f, 3.0f)));
  parts.plain_mat = stores.materials.add(plain(Color::white(), 0.6f, 0.2f));
  out.catapult_stone = stores.materials.add(plain(Color::srgb(0.42f, 0.39f, 0.36f), 0.95f));
  StandardMaterial ember = plain(Color::srgb(0.2f, 0.1f, 0.07f), 0.9f);
  ember.emissive = Color::linear(3.0f, 0.9f, 0.15f);
  parts.ember_mat = stores.materials.add(ember);
  out.void_glow = stores.materials.add(glow(Color::srgb(0.05f, 0.0f, 0.08f), Color::linear(0.8f, 0.2f, 2.0f)));
  return out;
}

// parts.accents and parts.meshes must be filled by now. A missing kind does not stop the set-up:
// its rows are still registered, in white.
void add_projectile_styles(TowerParts& parts, const StyleMaterials& materials) {
  // The charge glow of a kind's accent, or white glow when the configuration has no such kind.
  auto charge_of = [&](const char* id) {
    const auto found = parts.accents.find(id);
    return found == parts.accents.end() ? materials.glow_white : found->second.charge_glow_mat;
  };
  struct Row {
    std::vector<std::uint8_t> variants;
    const char* mesh;
    MaterialHandle material;
    float scale;
    bool lit;
  };
  // The rows cover variants 0 to 17, each once. A row lists the variants that share a look: 0 and
  // 2 use the bolt at size 1, while 1 uses the same bolt at 1.35.
  const Row rows[] = {
      {{0, 2}, "proj_bolt", parts.plain_mat, 1.0f, false},
      {{1}, "proj_bolt", parts.plain_mat, 1.35f, false},
      {{3}, "proj_stone", materials.catapult_stone, 1.0f, false},
      {{5}, "proj_stone", materials.catapult_stone, 1.45f, false},
      {{4}, "proj_stone", parts.ember_mat, 1.1f, true},
      {{6, 7}, "proj_shard", charge_of("frost_obelisk"), 1.0f, false},
      {{8}, "proj_shard", charge_of("frost_obelisk"), 1.4f, false},
      {{9, 10}, "proj_orb", charge_of("arcane_spire"), 1.0f, false},
      {{11}, "proj_orb", materials.void_glow, 1.3f, true},
      {{12, 13}, "proj_spear", parts.plain_mat, 1.0f, false},
      {{14}, "proj_spear", parts.plain_mat, 1.3f, true},
      {{15, 16, 17}, "proj_vial", charge_of("plague_mortar"), 1.5f, false},
  };
  for (const Row& row : rows) {
    register_projectile_styles(parts.projectile_styles, parts.meshes,
                               row.variants, row.mesh, row.material,
                               row.scale, row.lit);
  }
}

}  // namespace kestrune::visuals::tower_models
