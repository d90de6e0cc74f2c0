/*
 * Derives per-type copies of a model's materials and puts them on the mesh parts of each view.
 * apply_enemy_variants handles a view once, after its model's parts have appeared, and marks it
 * with VariantApplied. The copies come from enemy_material, which caches them so that views of one
 * type share them. Types that can turn ethereal also get PhaseMaterials on their parts, and
 * swap_phase_materials then picks one of the two handles each run from the simulation's state.
 */
#include "enemies/looks.hpp"

#include "config/hex_color.hpp"

#include <deque>
#include <utility>
#include <vector>

namespace kestrune::enemies {

using engine::ecs::Entity;
using engine::render::Color;
using engine::render::Handle;
using engine::render::StandardMaterial;

bool needs_look(const kr_sim::config::EnemyConfig& type) {
  // Turning ethereal is not counted here: apply_enemy_variants tests it apart, because such a type
  // may keep its original materials while solid.
  return type.tint || type.glow || type.material || type.ghost;
}

StandardMaterial derive_enemy_material(const StandardMaterial& source, const kr_sim::config::EnemyConfig& type,
                                       bool phased) {
  StandardMaterial m = source;
  // Stone replaces the surface instead of modifying it: the textures go, and a tint becomes the
  // colour itself rather than a factor. Returning here means that glow and ghost do not apply to
  // it.
  if (type.material && *type.material == "stone") {
    m.base_color = type.tint ? config::parse_hex_color(*type.tint) : Color::srgb(0.55f, 0.57f, 0.60f, 1.0f);
    m.base_color_texture.reset();
    m.emissive_texture.reset();
    m.metallic_roughness_texture.reset();
    m.emissive = Color::black();
    m.metallic = 0.0f;
    m.perceptual_roughness = 0.93f;
    m.reflectance = 0.25f;
    return m;
  }
  if (type.tint) {
    // Colours are stored linear, so the product is the linear one.
    const Color tint = config::parse_hex_color(*type.tint);
    // The strength scales the product and does not blend towards the tint: a source of 0.8 with
    // tint 0.5 and strength 1.5 gives 0.6. The source's alpha is kept.
    const float s = type.tint_strength.value_or(1.0f);
    m.base_color = Color::linear(source.base_color.r * tint.r * s, source.base_color.g * tint.g * s,
                                 source.base_color.b * tint.b * s, source.base_color.a);
  }
  if (type.glow) {
    const Color glow = config::parse_hex_color(*type.glow);
    const float g = type.glow_strength.value_or(0.5f);
    m.emissive = Color::linear(glow.r * g, glow.g * g, glow.b * g, glow.a * g);
    // Reusing the base texture lets the glow follow the painted pattern instead of lighting the
    // whole part evenly. A model's own emissive texture takes precedence.
    if (source.base_color_texture && !source.emissive_texture) m.emissive_texture = source.base_color_texture;
  }
  // Comes last so that its emissive colour replaces any glow set above. Phased wins over ghost:
  // alpha 0.14 instead of 0.55, and a blue emission of 1.3 instead of 0.6.
  if (type.ghost || phased) {
    const float c = phased ? 1.3f : 0.6f;
    m.alpha_mode = engine::render::AlphaMode::Blend;
    m.base_color.a = phased ? 0.14f : 0.55f;
    m.emissive = Color::linear(0.3f * c, 0.8f * c, c, c);
  }
  return m;
}

Handle<StandardMaterial> enemy_material(VariantMaterials& cache, const Handle<StandardMaterial>& source_handle,
                                        const StandardMaterial& source, std::size_t enemy_type,
                                        const kr_sim::config::EnemyConfig& type,
                                        engine::assets::Assets<StandardMaterial>& store, bool phased) {
  // The source's id is part of the key because one model can have several materials. On a hit the
  // source is not read again, so later changes to it do not reach the cached copy.
  const VariantKey key{source_handle.id(), enemy_type, phased};
  if (const auto found = cache.materials.find(key); found != cache.materials.end()) return found->second;
  auto handle = store.add(derive_enemy_material(source, type, phased));
  cache.materials.emplace(key, handle);
  return handle;
}

void apply_enemy_variants(
    engine::ecs::Commands commands,
    engine::ecs::Query<Entity, const EnemyLook&, engine::ecs::Without<VariantApplied>> views,
    engine::ecs::Query<const engine::hierarchy::Children&> children,
    engine::ecs::Query<const engine::render::MeshMaterial3d&> parts, engine::ecs::Res<state::LoadedConfig> config,
    engine::ecs::ResMut<VariantMaterials> cache,
    engine::ecs::ResMut<engine::assets::Assets<StandardMaterial>> store) {
  views.for_each([&](Entity view, const EnemyLook& look) {
    const kr_sim::config::EnemyConfig& type = (*config)->enemies[look.enemy_type];
    const bool look_needed = needs_look(type);
    const bool phase_needed = type.ethereal.has_value();
    if (!look_needed && !phase_needed) {
      // Marked even though nothing changes, so the query stops returning this view.
      commands.entity(view).insert(VariantApplied{});
      return;
    }
    // Breadth first below the view: the parts drawn with a standard material.
    std::vector<std::pair<Entity, Handle<StandardMaterial>>> found;
    std::deque<Entity> open{view};
    while (!open.empty()) {
      const Entity at = open.front();
      open.pop_front();
      const auto* kids = children.get(at);
      if (!kids) continue;
      for (Entity child : *kids) {
        // Only descendants are examined, not the view's own material. A child without a standard
        // material is left out of the list but still searched, since parts may hang below it.
        if (const auto* part = parts.get(child))
          if (const auto* standard = std::get_if<Handle<StandardMaterial>>(&part->material))
            found.emplace_back(child, *standard);
        open.push_back(child);
      }
    }
    // Leaving without the marker makes the next run try this view again.
    if (found.empty()) return;  // the model is not instanced yet
    commands.entity(view).insert(VariantApplied{});
    for (const auto& [part, source_handle] : found) {
      const StandardMaterial* source = store.get().get(source_handle);
      if (!source) continue;
      // Copied by value because enemy_material adds to the same store, and adding could move the
      // material that the pointer refers to.
      const StandardMaterial copy = *source;
      // A type that only turns ethereal shows the model's own material while solid, so no solid
      // copy is made for it.
      const Handle<StandardMaterial> solid =
          look_needed ? enemy_material(*cache, source_handle, copy, look.enemy_type, type, *store, false)
                      : source_handle;
      commands.entity(part).insert(engine::render::MeshMaterial3d{solid});
      if (phase_needed) {
        // Derived from the original source, not from the solid copy, so both variants are cached
        // under the same source id.
        const auto phased = enemy_material(*cache, source_handle, copy, look.enemy_type, type, *store, true);
        commands.entity(part).insert(PhaseMaterials{solid, phased, view});
      }
    }
  });
}

void swap_phase_materials(engine::ecs::Res<kr_sim::sim::Sim> sim, engine::ecs::Query<const Enemy&> owners,
                          engine::ecs::Query<const PhaseMaterials&, engine::render::MeshMaterial3d&> parts) {
  parts.for_each([&](const PhaseMaterials& phase, auto material) {
    const Enemy* owner = owners.get(phase.owner);
    // Once the view loses its Enemy component, its parts keep the material they last showed.
    if (!owner) return;
    const kr_sim::sim::SimEnemy* found = sim->enemy(owner->sim_id);
    // An enemy the simulation no longer has counts as solid.
    const bool phased = found && found->is_ethereal;
    // Writes only on a difference, so parts whose phase has not changed are not marked as changed
    // every run.
    material.set_if_neq(engine::render::MeshMaterial3d{phased ? phase.phased : phase.solid});
  });
}

}  // namespace kestrune::enemies
