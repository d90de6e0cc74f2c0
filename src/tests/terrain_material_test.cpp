/*
 * Checks the terrain material at three stages: the packed parameter block, the entity that
 * spawn_terrain creates, and the later changes made by systems. The block tests compare returned
 * values, while the spawn test records commands into a queue, applies them to a World and follows
 * the entity's handle into the asset store. The last two tests run a headless App, set up its
 * resources first and read the results after app.update(). The photo test also needs the material
 * store's change list drained between its steps.
 */
#include "visuals/terrain/material.hpp"

#include <gtest/gtest.h>

#include "engine/render/components.hpp"
#include "engine/render/render_plugin.hpp"
#include "graphics/photo_textures.hpp"
#include "visuals/props/prop_material.hpp"

namespace kestrune::visuals::terrain {
namespace {

using namespace engine::prelude;

// The tolerance of 0.002 lets the wanted values be written with three decimals. A failure names
// the block and the component, such as params[2].
void expect_vec(glm::vec4 got, glm::vec4 want, const char* what) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 2e-3f) << what << "[" << i << "]";
}

TEST(TerrainExt, TheBlockOfTheDefaultAndTheSunkenThemes) {
  const TerrainExt fallback =
      terrain_ext(theme_palette("verdant"), true, terrain_layers_for_theme("verdant"));
  expect_vec(fallback.params, {0.32f, 0.0f, 0.0f, 0.035f}, "params");
  expect_vec(fallback.caustic_color, {0, 0, 0, 0}, "caustics");
  expect_vec(fallback.rock, {0.112f, 0.082f, 0.058f, 1.0f}, "rock");
  expect_vec(fallback.surface, {1.0f, 0.3f, 1.0f, 0.0f}, "surface");
  expect_vec(fallback.tint_rock, {0.9f, 0.88f, 0.82f, 4.0f}, "rock tint");
  expect_vec(fallback.tint_ground, {1, 1, 1, 5.0f}, "ground tint");
  expect_vec(fallback.tint_road, {1, 1, 1, 3.0f}, "road tint");

  const TerrainExt sunken = terrain_ext(theme_palette("sunken"), false, terrain_layers_for_theme("sunken"));
  expect_vec(sunken.params, {0.15f, 0.08f, 1.0f, 0.035f}, "params");
  expect_vec(sunken.caustic_color, {0.347f, 1.0f, 0.871f, 1.0f}, "caustics");
  expect_vec(sunken.surface, {0.0f, 0.3f, 1.0f, 0.0f}, "surface without layers");
  EXPECT_EQ(terrain_ext(theme_palette("void"), false, {}).params.x, 0.0f);

  engine::render::ExtensionMaterial m;
  write_terrain_ext(m, sunken);
  // The seven vec4 members checked above take 16 bytes each, so 7 x 16 = 112. Another member or
  // some padding would change this number.
  EXPECT_EQ(m.uniforms.size(), 112u);
  // The round trip must give back the stored value unchanged, so this comparison has no tolerance.
  EXPECT_EQ(read_terrain_ext(m).caustic_color, sunken.caustic_color);
}

TEST(TerrainGlow, PulsesBetweenSixAndTenTenthsOnTheGameClock) {
  // The value at time 0 pins the phase of the pulse, which the range check below would not notice.
  EXPECT_NEAR(glow_pulse(0.0f), 0.877f, 1e-3f);
  for (float t = 0.0f; t < 60.0f; t += 0.01f) {
    ASSERT_GE(glow_pulse(t), 0.6f);
    ASSERT_LE(glow_pulse(t), 1.0f);
  }
}

// Stand-alone asset stores let spawn_terrain run without an App. Each case builds new ones, so no
// material carries over from the case before.
struct Stores {
  engine::assets::Assets<engine::render::Mesh> meshes;
  engine::assets::Assets<engine::render::ExtensionMaterial> materials;
  engine::assets::Assets<engine::render::Image> images;
};

EnvironmentResult tiny_result() {
  EnvironmentResult result;
  result.mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  // The order 0, 2, 1 makes the triangle face up: its edges give (0,0,1) x (1,0,0) = (0,1,0).
  result.mesh.indices = {0, 2, 1};
  result.color.width = result.color.height = 1;
  result.color.data = {255, 255, 255, 255};
  result.normal = result.color;
  return result;
}

TEST(SpawnTerrain, GlowOnlyWithAGlowColour) {
  struct Case {
    const char* theme;
    bool glow;
  } cases[] = {{"desert", false}, {"sunken", true}};
  for (const Case& c : cases) {
    World world;
    CommandQueue queue;
    Commands commands(world, queue);
    Stores stores;
    EnvironmentResult result = tiny_result();
    // The result is moved into spawn_terrain below, so the glow image has to be in place by now.
    if (c.glow) result.glow = result.color;
    spawn_terrain(commands, stores.meshes, stores.materials, stores.images, std::move(result),
                  theme_palette(c.theme), {});
    // The spawn is only recorded until the queue is applied; a query before this line would find
    // no entity.
    queue.apply(world);
    // Optional yields a null pointer instead of dropping the entity, so the desert terrain is
    // still matched although it has no TerrainGlow.
    QueryState<Entity, const TerrainMaterial&, const map::MapTile&, Optional<const TerrainGlow&>> q(world);
    // Asserted first because the loop below would pass without checking anything if the query were
    // empty.
    ASSERT_EQ(q.query(world).count(), 1u) << c.theme;
    for (auto [entity, tag, tile, glow] : q.query(world)) {
      const auto& m = *stores.materials.get(tag.material);
      EXPECT_EQ(glow != nullptr, c.glow) << c.theme;
      EXPECT_EQ(m.base.emissive_texture.has_value(), c.glow);
      EXPECT_FLOAT_EQ(m.base.perceptual_roughness, 0.95f);
      EXPECT_FLOAT_EQ(m.base.reflectance, 0.3f);
      EXPECT_TRUE(m.base.base_color_texture && m.base.normal_map_texture);
      if (c.glow) {
        expect_vec(glow->color.to_vec4(), {0.149f, 2.236f, 1.733f, 3.0f}, "glow");
        EXPECT_EQ(m.base.emissive, glow->color);
      } else {
        EXPECT_EQ(m.base.emissive, engine::render::Color::black());
      }
      EXPECT_FALSE(m.arrays[0] || m.arrays[1] || m.arrays[2]) << "no photo layers";
    }
  }
}

// The photo switch writes a material only when its weight differs.
TEST(PhotoSwitch, WritesOnlyOnChange) {
  App app;
  app.add_plugins(HeadlessPlugins{});
  engine::render::init_render_assets(app);
  app.insert_resource(save::GameSettings{});
  app.add_systems(Update, system(graphics::apply_photo_textures, "apply_photo_textures"));
  World& world = app.world();
  auto& materials = *world.resource_mut<engine::assets::Assets<engine::render::ExtensionMaterial>>();
  engine::render::ExtensionMaterial m;
  write_terrain_ext(m, terrain_ext(theme_palette(""), true, terrain_layers_for_theme("")));
  auto handle = materials.add(std::move(m));
  props::PropTextures textures;
  auto prop = props::make_prop_materials(std::move(textures),
                                         *world.resource_mut<engine::assets::Assets<engine::render::Image>>(),
                                         materials, {});
  world.insert_resource(prop);
  // The terrain's handle reaches the system through an entity, the two prop materials through the
  // resource inserted above.
  world.spawn(TerrainMaterial{handle});
  (void)materials.take_changed();
  // The change list was emptied after the materials were added, so anything in it after this
  // update was written by the system.
  app.update();
  auto& store = *world.resource_mut<engine::assets::Assets<engine::render::ExtensionMaterial>>();
  EXPECT_TRUE(store.take_changed().empty()) << "already 1.0: nothing written";
  world.resource_mut<save::GameSettings>()->photo_textures = false;
  app.update();
  EXPECT_EQ(store.take_changed().size(), 3u) << "the terrain and both prop materials";
  // The weight is surface.z for the terrain and params.w for the props. Both go to 0 while the
  // other components must survive the rewrite.
  EXPECT_EQ(read_terrain_ext(*store.get(handle)).surface, glm::vec4(1.0f, 0.3f, 0.0f, 0.0f));
  EXPECT_EQ(props::read_prop_ext(*store.get(prop.culled)).params, glm::vec4(0.85f, 1.6f, 0.6f, 0.0f));
  // This touches the settings resource without moving the photo switch, so the system has to
  // compare weights and not merely react to changed settings.
  world.resource_mut<save::GameSettings>()->music_volume = 0.3f;
  app.update();
  EXPECT_TRUE(store.take_changed().empty()) << "another setting changed: the weights hold";
}

TEST(PropMaterials, TheSurfaceByteChoosesCulledOrTwoSided) {
  App app;
  app.add_plugins(HeadlessPlugins{});
  engine::render::init_render_assets(app);
  app.add_systems(Update, system(props::swap_prop_material, "swap_prop_material"));
  World& world = app.world();
  auto& materials = *world.resource_mut<engine::assets::Assets<engine::render::ExtensionMaterial>>();
  auto prop = props::make_prop_materials(
      {}, *world.resource_mut<engine::assets::Assets<engine::render::Image>>(), materials, {});
  EXPECT_EQ(materials.get(prop.culled)->base.cull_mode, engine::render::CullMode::Back);
  EXPECT_EQ(materials.get(prop.two_sided)->base.cull_mode, engine::render::CullMode::None);
  world.insert_resource(prop);
  // The props start with a standard material, so finding an extension material later proves that
  // the system replaced it.
  auto plain = world.resource_mut<engine::assets::Assets<engine::render::StandardMaterial>>()->add({});
  // Zero selects the culled material and the other values the two-sided one; 255 covers the top of
  // the byte's range.
  const std::uint8_t values[] = {0, 1, 2, 255};
  std::vector<Entity> props;
  for (std::uint8_t v : values)
    props.push_back(world.spawn(props::PropSurface{v}, engine::render::MeshMaterial3d{plain}));
  app.update();
  for (std::size_t i = 0; i < props.size(); ++i) {
    const auto* ref = world.get<engine::render::MeshMaterial3d>(props[i]);
    ASSERT_NE(ref, nullptr);
    // The material reference is a variant, and get_if returns null if it still holds the standard
    // handle.
    const auto* chosen =
        std::get_if<engine::render::Handle<engine::render::ExtensionMaterial>>(&ref->material);
    ASSERT_NE(chosen, nullptr) << int(values[i]);
    EXPECT_EQ(*chosen, values[i] == 0 ? prop.culled : prop.two_sided) << int(values[i]);
  }
}

}  // namespace
}  // namespace kestrune::visuals::terrain
