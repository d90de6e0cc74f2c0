// Enemy looks: derived materials per type, shared between views, and the ethereal swap.
#include "enemies/looks.hpp"

#include "enemies_fixture.hpp"

#include <set>

namespace {

using namespace kestrune::enemies;
using engine::render::AlphaMode;
using engine::render::Color;
using engine::render::StandardMaterial;

void expect_color(Color a, Color b) {
  EXPECT_NEAR(a.r, b.r, 1e-5f);
  EXPECT_NEAR(a.g, b.g, 1e-5f);
  EXPECT_NEAR(a.b, b.b, 1e-5f);
  EXPECT_NEAR(a.a, b.a, 1e-5f);
}

TEST(EnemyLooks, DerivedMaterialsFollowTheKeys) {
  StandardMaterial source;
  source.base_color = Color::linear(0.5f, 0.4f, 0.2f, 1.0f);
  source.metallic = 0.7f;
  source.perceptual_roughness = 0.3f;
  struct Case {
    const char* name;
    const kr_sim::config::EnemyConfig* type;
    bool phased;
    Color base, emissive;
    AlphaMode alpha;
    float roughness;
  };
  using kr_sim::config::EnemyConfig;
  // Starts from a default record and changes just the keys a case is about, so the other keys stay
  // unset.
  const auto make = [](auto edit) {
    EnemyConfig t;
    edit(t);
    return t;
  };
  const EnemyConfig plain;
  const EnemyConfig ethereal = make([](EnemyConfig& t) { t.ethereal = kr_sim::config::Ethereal{}; });
  const EnemyConfig tinted = make([](EnemyConfig& t) {
    t.tint = std::string("808080");
    // The strength multiplies the tint: red becomes 0.5 * 2 * grey = grey, green 0.4 * 2 * grey
    // and blue 0.2 * 2 * grey, as the case expects.
    t.tint_strength = 2.0f;
  });
  const auto stony = [](EnemyConfig& t) {
    // Stone gets a glow as well, yet its expected emissive is black: the material wins over it.
    // Its colour is the tint alone, without the source colour.
    t.material = std::string("stone");
    t.tint = std::string("808080");
    t.glow = std::string("ff0000");
  };
  const EnemyConfig stone = make(stony);
  const EnemyConfig stone_ghost = make([&](EnemyConfig& t) {
    stony(t);
    t.ghost = true;
  });
  const EnemyConfig ghost = make([](EnemyConfig& t) {
    t.ghost = true;
    t.glow = std::string("ff0000");
  });
  // The tint is written in sRGB, while colours are multiplied in linear light: 128/255 becomes
  // about 0.216, not 0.5.
  const float grey = engine::render::srgb_to_linear(128.0f / 255.0f);
  // The phased and the ghost emissive are one colour, (0.3, 0.8, 1, 1), at strengths 1.3 and 0.6.
  // Both also replace the base alpha, with 0.14 and 0.55, and switch to blending.
  const Case cases[] = {
      {"nothing", &plain, false, source.base_color, Color::black(), AlphaMode::Opaque, 0.3f},
      {"phased copy", &ethereal, true, Color::linear(0.5f, 0.4f, 0.2f, 0.14f), Color::linear(0.39f, 1.04f, 1.3f, 1.3f),
       AlphaMode::Blend, 0.3f},
      {"tint multiplies in linear light", &tinted, false, Color::linear(grey, 0.8f * grey, 0.4f * grey, 1.0f),
       Color::black(), AlphaMode::Opaque, 0.3f},
      {"stone", &stone, false, Color::linear(grey, grey, grey, 1.0f), Color::black(), AlphaMode::Opaque, 0.93f},
      {"stone ignores ghost and phase", &stone_ghost, true, Color::linear(grey, grey, grey, 1.0f), Color::black(),
       AlphaMode::Opaque, 0.93f},
      {"ghost replaces the glow", &ghost, false, Color::linear(0.5f, 0.4f, 0.2f, 0.55f),
       Color::linear(0.18f, 0.48f, 0.6f, 0.6f), AlphaMode::Blend, 0.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StandardMaterial m = derive_enemy_material(source, *c.type, c.phased);
    expect_color(m.base_color, c.base);
    expect_color(m.emissive, c.emissive);
    EXPECT_EQ(m.alpha_mode, c.alpha);
    EXPECT_FLOAT_EQ(m.perceptual_roughness, c.roughness);
  }
  const StandardMaterial s = derive_enemy_material(source, stone, false);
  // The source is 0.7 metallic, so a zero here shows that stone overrides the model's value.
  EXPECT_EQ(s.metallic, 0.0f);
  EXPECT_EQ(s.reflectance, 0.25f);
  // Converting back to sRGB must return the 128/255 that the tint was written with.
  EXPECT_NEAR(s.base_color.to_srgba()[0], 0.50196f, 1e-4f);
}

TEST(EnemyLooks, TheCacheKeysOnSourceTypeAndPhase) {
  // The store is separate from any app, since the cache needs nothing but a place to add its
  // copies.
  engine::assets::Assets<StandardMaterial> store;
  const auto source = store.add(StandardMaterial{});
  const auto other = store.add(StandardMaterial{});
  kr_sim::config::EnemyConfig type;
  type.tint = "808080";
  VariantMaterials cache;
  const StandardMaterial copy{};
  // Each call below changes one part of the key, so a part left out of the key would return this
  // handle again.
  const auto first = enemy_material(cache, source, copy, 3, type, store, false);
  EXPECT_EQ(enemy_material(cache, source, copy, 3, type, store, false), first);
  // Two types on one model with one tint still get their own copies.
  EXPECT_NE(enemy_material(cache, source, copy, 4, type, store, false), first);
  EXPECT_NE(enemy_material(cache, source, copy, 3, type, store, true), first);
  EXPECT_NE(enemy_material(cache, other, copy, 3, type, store, false), first);
  // Five calls leave four entries, because the repeated one was answered from the cache.
  EXPECT_EQ(cache.materials.size(), 4u);
}

// The materials drawn below a view.
std::set<engine::assets::AssetId> drawn(enemies_test::Fixture& f, engine::ecs::Entity view) {
  // A set, so meshes sharing a material count once and two views compare equal whatever the order
  // of their parts. `std::get` throws if a part uses another kind of material.
  std::set<engine::assets::AssetId> out;
  for (engine::ecs::Entity e : engine::hierarchy::descendants(f.world(), view))
    if (const auto* m = f.world().get<engine::render::MeshMaterial3d>(e))
      out.insert(std::get<engine::render::Handle<StandardMaterial>>(m->material).id());
  return out;
}

TEST(EnemyLooks, ATypeWithoutKeysKeepsTheModelsMaterials) {
  enemies_test::Fixture f;
  f.spawn(1, "raider");
  const auto view = *f.view(1);
  // The view is marked as done even when there was nothing to derive.
  EXPECT_TRUE(f.world().has<VariantApplied>(view));
  f.frames(3);
  EXPECT_TRUE(f.world().resource<VariantMaterials>()->materials.empty());
}

TEST(EnemyLooks, EnemiesOfATypeShareTheirMaterialsAndTypesDoNot) {
  enemies_test::Fixture f;
  f.spawn(1, "shieldbearer");
  f.frames(3);
  // Taken after the first enemy; a second of the same type must not raise it.
  const std::size_t made = f.world().resource<VariantMaterials>()->materials.size();
  EXPECT_GT(made, 0u);
  f.spawn(2, "shieldbearer");
  f.frames(3);
  EXPECT_EQ(f.world().resource<VariantMaterials>()->materials.size(), made);
  EXPECT_EQ(drawn(f, *f.view(1)), drawn(f, *f.view(2)));
  // Another type from another file gets its own copies.
  f.spawn(3, "frost_revenant");
  f.frames(3);
  EXPECT_GT(f.world().resource<VariantMaterials>()->materials.size(), made);
  for (auto id : drawn(f, *f.view(3))) EXPECT_FALSE(drawn(f, *f.view(1)).count(id));
}

TEST(EnemyLooks, TheEtherealCopyShowsWhileTheSimulationSaysSoAndStaysOnADeadEnemy) {
  enemies_test::Fixture f;
  f.spawn(1, "wraith");
  f.frames(3);
  const auto view = *f.view(1);
  // The ids of the solid look, kept to show below that the very same materials return, not fresh
  // copies.
  const auto solid = drawn(f, view);
  f.enemy(1).is_ethereal = true;
  f.frame();
  const auto phased = drawn(f, view);
  EXPECT_NE(phased, solid);
  // Every part must have changed to the faint copy; one solid part would fail the alpha of 0.14.
  for (auto id : phased) {
    const auto* m = f.world().resource<engine::assets::Assets<StandardMaterial>>()->get(id);
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->base_color.a, 0.14f);
  }
  f.enemy(1).is_ethereal = false;
  f.frame();
  EXPECT_EQ(drawn(f, view), solid);
  // The enemy dies while ethereal. After its removal the simulation can no longer say which look
  // applies, so the view has to keep the last one.
  f.enemy(1).is_ethereal = true;
  f.frame();
  f.remove_enemy(1);
  f.frame({kr_sim::sim::event::EnemyKilled{.enemy = 1}});
  f.frames(2);
  EXPECT_EQ(drawn(f, view), phased);
}

}  // namespace
