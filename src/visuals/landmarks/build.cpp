/*
 * Spawns a portal gate at each start of the map's paths and a castle keep at each end.
 * build_landmarks first turns the painted textures and tower parts into materials, then finds the
 * path terminals and runs build_gate or build_keep on each with one shared Build. Both create a
 * root entity that is placed and turned on the map, and attach their parts in its local space,
 * with +z as the front. Meshes are requested by name together with a function that makes them, so
 * a name has to include whatever changes the shape.
 */
#include "visuals/landmarks/build.hpp"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/mesh/shapes.hpp"
#include "engine/render/components.hpp"
#include "engine/render/light.hpp"
#include "visuals/animate/spin_bob.hpp"
#include "visuals/landmarks/components.hpp"
#include "visuals/landmarks/part_meshes.hpp"
#include "visuals/meshgen/masonry.hpp"
#include "visuals/meshgen/primitives.hpp"
#include "visuals/mod/color_ops.hpp"
#include "visuals/textures/generate.hpp"
#include "visuals/textures/photo.hpp"

namespace kestrune::visuals::landmarks {

using namespace engine::prelude;
using engine::render::AlphaMode;
using engine::render::Color;
using engine::render::CullMode;
using engine::render::StandardMaterial;
using meshgen::MeshBuilder;
using tower_models::PartPlacement;
using tower_models::spawn_mesh_part;

namespace {

constexpr float pi = 3.14159265358979f;
constexpr glm::vec3 y_axis{0.0f, 1.0f, 0.0f};

glm::quat yaw(float angle) { return yaw_rotation(angle); }

// The linear colour of an sRGB triple with red, green and blue scaled by `k`.
Color scaled_srgb(float r, float g, float b, float k) { return Color::srgb(r, g, b).scaled_rgb(k); }

// The gate's violet glow, scaled in all four components.
Color violet(float k) {
  const Color c = Color::srgb(0.72f, 0.32f, 1.0f);
  return Color::linear(c.r * k, c.g * k, c.b * k, k);
}

// What the gate and keep builders work with during one build_landmarks call. Commands and
// materials are references and must outlive it; the mesh store is held here by value, so all gates
// and keeps go through the same one. `ground` is the height at which the roots stand.
struct Build {
  Commands& commands;
  LandmarkMeshes meshes;
  engine::assets::Assets<StandardMaterial>& materials;
  float ground;
};

// The materials and images every gate shares.
struct GateMaterials {
  // The three materials are used as they are, while rim and swirl stay plain images because each
  // gate makes its own materials from them.
  MaterialHandle stone, crystal, glow;
  engine::render::Handle<engine::render::Image> rim, swirl;
};

MeshBuilder builder(float uv_scale, Color color = Color::white()) { return colored_builder(uv_scale, color); }

// Profile points are pairs of radius and height. Mind the order of the flags: the cap at the last
// point comes before the cap at the first.
MeshBuilder lathe_part(float uv_scale, Color color, std::span<const glm::vec2> profile, std::uint32_t segments,
                       bool cap_last, bool cap_first) {
  MeshBuilder b = builder(uv_scale, color);
  meshgen::lathe(b, profile, segments, cap_last, cap_first);
  return b;
}

// The translation is relative to the parent in `at`. Flicker receives the same intensity as the
// light, plus a phase that lets lights differ from one another.
Entity spawn_light(const Spawner& at, glm::vec3 translation, Color color, float intensity, float range, float phase) {
  engine::render::PointLight light;
  light.color = color;
  light.intensity = intensity;
  light.range = range;
  light.radius = 0.0f;
  light.shadows_enabled = false;
  return at.commands
      .spawn(light, Transform::from_translation(translation), Visibility::inherited, Flicker{intensity, phase})
      .set_parent(at.parent)
      .id();
}

// Takes x and z from the point but its height from `ground`, so the point's own y has no effect.
Transform root_transform(glm::vec3 point, float ground, float turn) {
  Transform t = Transform::from_xyz(point.x, ground, point.z);
  t.rotation = yaw(turn);
  return t;
}

// One image drives both base colour and emission, so the painted pattern lines up in the two.
StandardMaterial glowing(Color base, engine::render::Handle<engine::render::Image> image, Color emissive) {
  StandardMaterial m;
  m.base_color = base;
  m.base_color_texture = image;
  m.emissive_texture = image;
  m.emissive = emissive;
  return m;
}

// Unlit and drawn from both sides, which suits flat discs that must be visible from front and
// back.
StandardMaterial see_through(Color base, AlphaMode mode) {
  StandardMaterial m;
  m.base_color = base;
  m.alpha_mode = mode;
  m.unlit = true;
  m.double_sided = true;
  m.cull_mode = CullMode::None;
  return m;
}

// Builds the stone and crystal frame, the rubble circling it and the portal itself. The index g
// seeds the varying shapes, enters their mesh names and sets the phase of the light.
void build_gate(Build& b, const GateMaterials& shared, const map::PathTerminal& start, std::uint32_t g) {
  auto& materials = b.materials;
  const auto& swirl_image = shared.swirl;
  const MaterialHandle portal_void = materials.add(see_through(Color::srgb(0.03f, 0.0f, 0.06f, 0.8f), AlphaMode::Blend));
  StandardMaterial rim = glowing(Color::srgb(0.1f, 0.05f, 0.14f), shared.rim, violet(1.6f));
  const MaterialHandle rim_glow = materials.add(std::move(rim));
  StandardMaterial ring = see_through(Color::linear(1.3f, 0.48f, 2.8f), AlphaMode::Opaque);
  // The ring is a closed solid, so the two-sided drawing set by see_through is turned back to
  // ordinary back-face culling.
  ring.double_sided = false;
  ring.cull_mode = CullMode::Back;
  const MaterialHandle portal_ring = materials.add(std::move(ring));
  // One disc of radius 0.82 serves the void and all three swirls; their scales give radii of 0.615
  // for the void and 0.82, 0.656 and 0.41 for the swirls.
  const MeshHandle disc = b.meshes.get_mesh("portal_disc", [] { return engine::mesh::circle(0.82f, 32); });

  // atan2(x, z) is the turn that brings local +z onto the heading: a heading of (1, 0, 0) gives a
  // quarter turn. GateFx gets its point in world space, 1.05 above the ground, where the portal's
  // centre lies.
  const Entity root = b.commands
                          .spawn(root_transform(start.point, b.ground, std::atan2(start.heading.x, start.heading.z)),
                                 Visibility::inherited, map::MapTile{},
                                 GateFx{{start.point.x, b.ground + 1.05f, start.point.z}, start.heading, 0.0f})
                          .id();
  const Spawner at{b.commands, root};
  // Adds the gate index to the name, for shapes that depend on g. The rim, veins and keystone are
  // the same at every gate and go by a plain name.
  const auto gate_mesh = [&](const std::string& name, const std::function<MeshBuilder()>& make) {
    return b.meshes.get(fmt::format("{} {}", name, g), make);
  };
  const auto child = [&](const MeshHandle& mesh, const MaterialHandle& material, bool shadows = true) {
    return spawn_mesh_part(at, mesh, material, {.casts_shadows = shadows});
  };
  child(gate_mesh("gate_dais", [g] { return gate_dais(g); }), shared.stone);
  child(gate_mesh("gate_cracks", [g] { return gate_cracks(g); }), shared.glow, false);
  child(gate_mesh("gate_spikes", [g] { return gate_spikes_mesh(g); }), shared.crystal);
  // Two points of slightly different height make a narrow ring that rises inwards from radius 1.25
  // to 1.08; it has no caps, so the middle stays open.
  const glm::vec2 rim_profile[] = {{1.25f, 0.112f}, {1.08f, 0.128f}};
  child(b.meshes.get("gate_rim", [&] { return lathe_part(0.25f, Color::white(), rim_profile, 32, false, false); }),
        rim_glow, false);
  for (const float side : {-1.0f, 1.0f}) {
    child(gate_mesh(fmt::format("gate_horn {}", side), [&] { return gate_horn(side, g); }), shared.crystal);
    child(b.meshes.get(fmt::format("gate_vein {}", side), [&] { return gate_vein(side); }), shared.glow, false);
  }
  const glm::vec3 keystone_at{0.0f, 2.15f, 0.0f};
  const MeshHandle keystone = b.meshes.get("gate_keystone", [] {
    MeshBuilder k = builder(0.3f);
    meshgen::bevel_box(k, {0.26f, 0.3f, 0.22f}, 0.04f);
    return k;
  });
  // Bob gets the same rest position as the transform; change both together, which the shared
  // constant ensures.
  b.commands.entity(spawn_mesh_part(at, keystone, shared.crystal, {.translation = keystone_at}))
      .insert(animate::Bob{keystone_at, 0.06f, 0.5f, 0.0f}, animate::Spin{y_axis, 0.25f});

  // The pivot sits at the portal's centre and spins, carrying the rubble around the gate, while
  // each cube also bobs and turns by itself.
  const Entity pivot = tower_models::spawn_pivot(at, Transform::from_xyz(0.0f, 1.05f, 0.0f));
  b.commands.entity(pivot).insert(animate::Spin{y_axis, 0.35f});
  const Spawner orbit{b.commands, pivot};
  const Color rubble = darker(dark_stone(), 0.1f);
  for (std::uint32_t i = 0; i < 7; ++i) {
    // The edge length varies from 0.08 to 0.16 with both i and g, which is why the mesh name below
    // holds both numbers.
    const float c = 0.08f + 0.08f * landmark_hash(i, g, 0x72C36B23u);
    const MeshHandle cube = gate_mesh(fmt::format("gate_rubble {}", i), [&] {
      MeshBuilder r = builder(0.3f, rubble);
      meshgen::bevel_box(r, glm::vec3(c), 0.02f);
      return r;
    });
    // Seven cubes are spread evenly, about 51 degrees apart, at distances from 1.25 to 1.4. Their
    // heights of -0.5 to 0.6 are relative to the pivot, so they float 0.55 to 1.65 above the root.
    const float theta = 2.0f * pi * static_cast<float>(i) / 7.0f;
    const float d = 1.25f + 0.15f * landmark_hash(i, g, 0x378D82F5u);
    const glm::vec3 p{d * std::cos(theta), -0.5f + 1.1f * landmark_hash(i, g, 0x5B144177u), d * std::sin(theta)};
    // The index serves as the phase so that the cubes do not bob in step. The spin axis is already
    // of unit length.
    b.commands.entity(spawn_mesh_part(orbit, cube, shared.crystal, {.translation = p}))
        .insert(animate::Bob{p, 0.08f, 0.6f + 0.3f * landmark_hash(i, g, 0x7E9AFFF9u), static_cast<float>(i)},
                animate::Spin{{0.8452f, 0.5071f, 0.1690f}, 0.8f});
  }

  // The void lies at z = -0.03, behind the swirls at 0, 0.015 and 0.03. The small gaps keep the
  // discs from sharing a plane, where they would flicker against each other.
  spawn_mesh_part(at, disc, portal_void, {.translation = {0.0f, 1.05f, -0.03f}, .scale = glm::vec3(0.75f), .casts_shadows = false});
  const MeshHandle torus = b.meshes.get_mesh("portal_torus", [] { return engine::mesh::torus(0.03f, 0.83f, 8, 48); });
  // The quarter turn around x stands the ring upright to face along z, with its 0.83 radius just
  // outside the disc's edge.
  spawn_mesh_part(at, torus, portal_ring,
                  {.translation = {0.0f, 1.05f, 0.0f},
                   .rotation = glm::angleAxis(pi / 2.0f, glm::vec3(1.0f, 0.0f, 0.0f)),
                   .casts_shadows = false});
  struct Swirl {
    Color color;
    float z, scale, speed;
  };
  // Towards the front the swirls get smaller, brighter and faster, and the middle one turns the
  // other way.
  const Swirl swirls[] = {{scaled_srgb(0.45f, 0.12f, 0.95f, 1.4f), 0.0f, 1.0f, 0.9f},
                          {scaled_srgb(0.85f, 0.3f, 1.0f, 1.9f), 0.015f, 0.8f, -1.5f},
                          {scaled_srgb(1.0f, 0.75f, 1.0f, 2.6f), 0.03f, 0.5f, 2.4f}};
  for (const Swirl& swirl : swirls) {
    // Additive blending lets the overlapping layers brighten one another instead of covering what
    // lies behind. Each swirl needs its own material because the colours differ.
    StandardMaterial m = see_through(swirl.color, AlphaMode::Add);
    m.base_color_texture = swirl_image;
    const Entity e = spawn_mesh_part(at, disc, materials.add(std::move(m)),
                                     {.translation = {0.0f, 1.05f, swirl.z}, .scale = glm::vec3(swirl.scale), .casts_shadows = false});
    b.commands.entity(e).insert(animate::Spin{{0.0f, 0.0f, 1.0f}, swirl.speed});
  }
  spawn_light(at, {0.0f, 1.05f, 0.6f}, Color::srgb(0.72f, 0.32f, 1.0f), 26000.0f, 5.5f, static_cast<float>(g));
}

// Builds the keep from the plinth upwards: outer walls, corner towers, gatehouse, central tower,
// banners, turrets, flag and braziers. Its mesh names hold no keep index, so every keep has the
// same shape; tower tops are collected on the way for the effect points at the end.
void build_keep(Build& b, const KeepMaterials& m, const map::PathTerminal& end) {
  // The heading is negated so that the gate side, local +z, faces against it.
  const Transform root = root_transform(end.point, b.ground, std::atan2(-end.heading.x, -end.heading.z));
  const Entity keep = b.commands.spawn(root, Visibility::inherited, map::MapTile{}).id();
  const Spawner at{b.commands, keep};
  auto& meshes = b.meshes;
  // `material` is an index into the keep's materials, given as one of the slot constants. Many
  // meshes below have their position built in and leave p at zero; those used in several places
  // pass an offset.
  const auto child = [&](const MeshHandle& mesh, std::size_t material, glm::vec3 p = glm::vec3(0.0f), bool shadows = true) {
    return spawn_mesh_part(at, mesh, m[material], {.translation = p, .casts_shadows = shadows});
  };
  const Color light = light_stone();

  child(meshes.get("keep_plinth", keep_plinth), slot::stone);
  child(meshes.get("keep_walls", [&] {
          MeshBuilder w = builder(0.3f);
          struct Wall {
            glm::vec3 size, centre;
            std::uint32_t seed;
          };
          // One back wall, two side walls and two short front pieces. The front pieces end at x =
          // -0.42 and 0.42, leaving an opening of 0.84 for the gatehouse.
          const Wall walls[] = {{{1.9f, 0.62f, 0.16f}, {0.0f, 0.51f, -0.95f}, 11},
                                {{0.16f, 0.62f, 1.9f}, {-0.95f, 0.51f, 0.0f}, 13},
                                {{0.16f, 0.62f, 1.9f}, {0.95f, 0.51f, 0.0f}, 17},
                                {{0.53f, 0.62f, 0.16f}, {-0.685f, 0.51f, 0.95f}, 19},
                                {{0.53f, 0.62f, 0.16f}, {0.685f, 0.51f, 0.95f}, 23}};
          for (const Wall& wall : walls) meshgen::masonry_block(w, wall.size, wall.centre, 7, 0.13f, light, wall.seed);
          // The walls are centred at 0.51 and 0.62 high, so their top is at 0.82, where these rows
          // start. Changing the wall height means moving the rows too.
          crenel_row(w, {-0.95f, 0.82f, -0.95f}, {0.95f, 0.82f, -0.95f}, {0.08f, 0.08f, 0.15f});
          crenel_row(w, {-0.95f, 0.82f, -0.95f}, {-0.95f, 0.82f, 0.95f}, {0.15f, 0.08f, 0.08f});
          crenel_row(w, {0.95f, 0.82f, -0.95f}, {0.95f, 0.82f, 0.95f}, {0.15f, 0.08f, 0.08f});
          return w;
        }),
        slot::stone);

  // Gathers the tops of the four corner towers, four turrets and the main tower, nine points in
  // keep space.
  std::vector<glm::vec3> apexes;
  const glm::vec2 corners[] = {{-0.95f, -0.95f}, {0.95f, -0.95f}, {-0.95f, 0.95f}, {0.95f, 0.95f}};
  for (std::uint32_t i = 0; i < 4; ++i) {
    const glm::vec2 c = corners[i];
    apexes.push_back(spawn_roofed_tower(at, meshes, m, {c.x, 0.2f, c.y}, 0.22f, 1.0f, 0.5f, 40 + i));
    const glm::vec2 sign{std::copysign(1.0f, c.x), std::copysign(1.0f, c.y)};
    // The window faces diagonally outwards: 1.1162 is 0.95 + 0.235 / sqrt(2), which puts it 0.235
    // from the tower's axis, just outside its radius of 0.22. Dividing the direction by sqrt(2)
    // makes it a unit vector.
    spawn_lit_window(at, meshes, m, {1.1162f * sign.x, 0.82f, 1.1162f * sign.y},
                     glm::vec3(sign.x, 0.0f, sign.y) / std::sqrt(2.0f), 0.035f, 0.11f);
  }

  // The merlon positions are x values in keep space, not offsets from the tower's own x, so moving
  // a tower means changing them as well.
  struct Gatehouse {
    float x;
    std::uint32_t seed;
    float merlons[2];
  };
  for (const Gatehouse& side : {Gatehouse{-0.4f, 60, {-0.53f, -0.3567f}}, Gatehouse{0.4f, 61, {0.27f, 0.4433f}}}) {
    child(meshes.get(fmt::format("keep_gatehouse {}", side.seed), [&] {
            MeshBuilder t = builder(0.3f);
            meshgen::masonry_block(t, {0.3f, 0.92f, 0.32f}, {side.x, 0.66f, 0.98f}, 10, 0.1f, light, side.seed);
            for (const float x : side.merlons) place_box(t, {0.05f, 0.08f, 0.06f}, 0.015f, light, {x, 1.16f, 1.12f}, yaw(pi / 2.0f));
            return t;
          }),
          slot::stone);
    // The tower's front is at 0.98 + 0.16 = 1.14, so the window sits 0.005 in front of it.
    spawn_lit_window(at, meshes, m, {side.x, 0.86f, 1.145f}, {0.0f, 0.0f, 1.0f}, 0.03f, 0.1f);
  }
  child(meshes.get("keep_gate_arch", keep_gate_arch), slot::stone);
  child(meshes.get("keep_door", [] {
          MeshBuilder d = builder(0.25f);
          for (const float x : {-0.2275f, -0.1525f, -0.0775f, 0.0775f, 0.1525f, 0.2275f})
            place_box(d, {0.07f, 0.5f, 0.04f}, 0.006f, Color::white(), {x, 0.45f, 0.97f});
          return d;
        }),
        slot::wood);
  child(meshes.get("keep_ironwork", [] {
          MeshBuilder iron = builder(0.25f);
          // The bands reach z = 1.01 while the door's front is at 0.99, so they stand out by 0.02.
          for (const float y : {0.32f, 0.58f}) place_box(iron, {0.46f, 0.03f, 0.05f}, 0.004f, Color::white(), {0.0f, y, 0.985f});
          for (const float x : {-0.21f, -0.126f, -0.042f, 0.042f, 0.126f, 0.21f})
            place_box(iron, {0.018f, 0.36f, 0.018f}, 0.003f, Color::white(), {x, 0.82f, 1.06f});
          // The crossbars stay within the upright bars, which span 0.64 to 1.0 in height at the
          // same z.
          for (const float y : {0.68f, 0.82f, 0.96f}) place_box(iron, {0.46f, 0.018f, 0.018f}, 0.003f, Color::white(), {0.0f, y, 1.06f});
          return iron;
        }),
        slot::iron);
  child(meshes.get("keep_central", [&] {
          MeshBuilder k = builder(0.3f);
          // The heights stack up: the masonry runs from 0.2 to 1.75, the slab from there to 1.81
          // and the merlons on to 1.9. A change to one has to be carried through to those above.
          meshgen::masonry_block(k, {0.86f, 1.55f, 0.86f}, {0.0f, 0.975f, -0.28f}, 17, 0.12f, light, 80);
          place_box(k, {0.94f, 0.06f, 0.94f}, 0.01f, darker(light, 0.08f), {0.0f, 1.78f, -0.28f});
          for (const float z : {-0.73f, 0.17f})
            for (const float x : {-0.43f, -0.215f, 0.0f, 0.215f, 0.43f})
              place_box(k, {0.07f, 0.09f, 0.06f}, 0.015f, light, {x, 1.855f, z}, yaw(pi / 2.0f));
          for (const float x : {-0.45f, 0.45f})
            for (const float z : {-0.71f, -0.495f, -0.28f, -0.065f, 0.15f})
              place_box(k, {0.06f, 0.09f, 0.07f}, 0.015f, light, {x, 1.855f, z});
          return k;
        }),
        slot::stone);
  // The windows stand 0.045 outside the masonry: the front face is at -0.28 + 0.43 = 0.15 and the
  // windows are at 0.195.
  for (const float y : {0.82f, 1.32f}) {
    for (const float x : {-0.2f, 0.2f}) spawn_lit_window(at, meshes, m, {x, y, 0.195f}, {0.0f, 0.0f, 1.0f}, 0.08f, 0.17f);
    for (const float z : {-0.08f, -0.48f}) spawn_lit_window(at, meshes, m, {0.475f, y, z}, {1.0f, 0.0f, 0.0f}, 0.08f, 0.17f);
    for (const float z : {-0.48f, -0.08f}) spawn_lit_window(at, meshes, m, {-0.475f, y, z}, {-1.0f, 0.0f, 0.0f}, 0.08f, 0.17f);
  }

  struct Banner {
    float width, length;
    glm::vec3 bar;
  };
  for (const Banner& banner : {Banner{0.24f, 0.78f, {0.0f, 1.67f, 0.2f}}, Banner{0.15f, 0.4f, {-0.4f, 1.06f, 1.15f}},
                               Banner{0.15f, 0.4f, {0.4f, 1.06f, 1.15f}}}) {
    // The bar depends on the width alone, so the name leaves out the length, and the two gatehouse
    // banners ask for the same mesh. The pennant's name needs both.
    child(meshes.get(fmt::format("banner_bar {}", banner.width), [&] {
            MeshBuilder bar = builder(0.2f);
            meshgen::bevel_box(bar, {banner.width + 0.06f, 0.018f, 0.018f}, 0.005f);
            return bar;
          }),
          slot::iron, banner.bar);
    child(meshes.get_mesh(fmt::format("pennant {} {}", banner.width, banner.length),
                          [&] { return pennant_banner(banner.width, banner.length); }),
          slot::banner_cloth, banner.bar - glm::vec3(0.0f, 0.012f, 0.0f));
  }

  const glm::vec2 turrets[] = {{-0.45f, -0.73f}, {0.45f, -0.73f}, {-0.45f, 0.17f}, {0.45f, 0.17f}};
  // The corbel widens from a point 0.18 below its origin to radius 0.13 at the origin, matching
  // the turret that stands on it.
  const glm::vec2 corbel[] = {{0.0f, -0.18f}, {0.06f, -0.12f}, {0.13f, 0.0f}};
  for (std::uint32_t i = 0; i < 4; ++i) {
    const glm::vec3 p{turrets[i].x, 1.43f, turrets[i].y};
    child(meshes.get("keep_corbel", [&] { return lathe_part(0.3f, darker(light, 0.1f), corbel, 10, false, false); }),
          slot::stone, p);
    apexes.push_back(spawn_roofed_tower(at, meshes, m, p, 0.13f, 0.4f, 0.34f, 90 + i));
  }
  // The main tower starts at 1.81, the top of the slab. Its window at z = 0.005 is 0.285 from the
  // axis, just outside the radius of 0.27.
  apexes.push_back(spawn_roofed_tower(at, meshes, m, {0.0f, 1.81f, -0.28f}, 0.27f, 0.72f, 0.7f, 120));
  spawn_lit_window(at, meshes, m, {0.0f, 2.23f, 0.005f}, {0.0f, 0.0f, 1.0f}, 0.05f, 0.12f);
  const glm::vec2 pole[] = {{0.016f, 0.0f}, {0.013f, 0.82f}};
  child(meshes.get("keep_flagpole", [&] { return lathe_part(0.2f, Color::white(), pole, 8, true, true); }), slot::pole_wood,
        {0.0f, 3.26f, -0.28f});
  // The pole runs from 3.26 to 4.08, so the flag at 4.04 hangs just below its top. Sway goes on
  // the flag entity alone, and the pole stays still.
  b.commands.entity(child(meshes.get("keep_flag", flag_mesh), slot::banner_cloth, {0.0f, 4.04f, -0.28f}, false))
      .insert(Sway{0.0f});

  const Color fire = Color::srgb(1.0f, 0.62f, 0.28f);
  // The last two points share a height and form a flat lip inwards from 0.13 to 0.11, which the
  // cap then closes. The open foot rests on the pedestal, whose top is 0.36 + 0.16 = 0.52.
  const glm::vec2 bowl[] = {{0.03f, 0.0f}, {0.1f, 0.06f}, {0.13f, 0.13f}, {0.11f, 0.13f}};
  struct Brazier {
    float x;
    std::uint32_t seed;
    float phase;
  };
  // The seed names and varies each pedestal, while the bowl mesh is the same for both. Opposite
  // phases keep the two fires from sharing a flicker phase.
  for (const Brazier& brazier : {Brazier{-0.67f, 140, -1.7f}, Brazier{0.67f, 141, 1.7f}}) {
    const float x = brazier.x;
    const std::uint32_t seed = brazier.seed;
    child(meshes.get(fmt::format("brazier_pedestal {}", seed), [&] {
            MeshBuilder p = builder(0.3f);
            meshgen::masonry_block(p, {0.14f, 0.32f, 0.14f}, {x, 0.36f, 1.31f}, 3, 0.14f, light, seed);
            return p;
          }),
          slot::stone);
    child(meshes.get("brazier_bowl", [&] { return lathe_part(0.2f, Color::white(), bowl, 12, true, false); }), slot::iron,
          {x, 0.52f, 1.31f});
    spawn_light(at, {x, 0.8f, 1.31f}, fire, 9000.0f, 3.5f, brazier.phase);
  }
  spawn_light(at, {0.0f, 1.1f, 0.42f}, fire, 14000.0f, 4.0f, 0.4f);

  // Turns a point from keep space into world space; the root has no scaling, so rotation and
  // translation are enough. The results are fixed here and would not follow a keep that is moved
  // later.
  const auto world = [&](glm::vec3 p) { return root.translation + root.rotation * p; };
  KeepFx fx;
  // The fires sit at 0.66, just above the bowl rims at 0.52 + 0.13 = 0.65, and share x and z with
  // the braziers.
  fx.fire_points = {world({-0.67f, 0.66f, 1.31f}), world({0.67f, 0.66f, 1.31f})};
  for (const glm::vec3& apex : apexes) fx.damage_points.push_back(world(apex));
  fx.center = world({0.0f, 1.2f, -0.2f});
  // Inserted last because the effect points need the finished list of tower tops.
  b.commands.entity(keep).insert(std::move(fx));
}

}  // namespace

// Needs a folder but no asset stores or commands, so the images can be prepared before
// build_landmarks hands them over to the engine.
LandmarkTextures landmark_textures(const std::filesystem::path& asset_root) {
  return {textures::load_texture_set(asset_root, textures::roof_tiles_set),
          textures::banner_texture({0.62f, 0.07f, 0.05f}), textures::rune_texture(), textures::vortex_texture()};
}

// `painted` is taken by value because its images are moved into the store; none of them can be
// used again after that. The materials are created once here and shared by all landmarks.
void build_landmarks(Commands& commands, engine::assets::Assets<engine::render::Mesh>& meshes,
                     engine::assets::Assets<StandardMaterial>& materials,
                     engine::assets::Assets<engine::render::Image>& images, const tower_models::TowerParts& parts,
                     const map::MapGrid& grid, float ground, LandmarkTextures painted) {
  textures::TextureSet& roof_set = painted.roof;
  StandardMaterial roof;
  roof.base_color = Color::srgb(0.3f, 0.34f, 0.44f);
  roof.base_color_texture = images.add(std::move(roof_set.color));
  roof.normal_map_texture = images.add(std::move(roof_set.normal));
  roof.perceptual_roughness = 0.62f;
  roof.reflectance = 0.35f;
  StandardMaterial window;
  window.base_color = Color::srgb(1.0f, 0.7f, 0.35f);
  window.emissive = Color::linear(9.0f, 4.6f, 1.4f);
  StandardMaterial cloth;
  cloth.base_color_texture = images.add(std::move(painted.banner));
  cloth.perceptual_roughness = 0.9f;
  // Cloth is drawn without culling so that flag and pennants can be seen from behind.
  cloth.double_sided = true;
  cloth.cull_mode = CullMode::None;
  StandardMaterial crystal;
  crystal.base_color = Color::srgb(0.09f, 0.07f, 0.11f);
  crystal.perceptual_roughness = 0.38f;
  crystal.metallic = 0.1f;
  crystal.reflectance = 0.35f;
  StandardMaterial glow = glowing(Color::srgb(0.12f, 0.08f, 0.16f), parts.vein_mask, violet(1.3f));
  glow.perceptual_roughness = 0.35f;
  const MaterialHandle roof_mat = materials.add(std::move(roof));
  const MaterialHandle window_mat = materials.add(std::move(window));
  const MaterialHandle cloth_mat = materials.add(std::move(cloth));
  // Filled by position, so the order must follow the fields of GateMaterials: stone, crystal,
  // glow, rim, swirl.
  const GateMaterials gate{parts.castle_stone_mat, materials.add(std::move(crystal)), materials.add(std::move(glow)),
                           images.add(std::move(painted.rim)), images.add(std::move(painted.swirl))};
  // The keep picks materials by slot number, so this order has to agree with the slot constants;
  // swapping two entries would still compile, as all are handles of one kind.
  const KeepMaterials keep{parts.castle_stone_mat, roof_mat,      parts.wood_mat, parts.planks_mat,
                           parts.iron_mat,         parts.gold_mat, window_mat,     cloth_mat};

  const map::PathTerminals terminals = map::find_path_terminals(grid);
  Build b{commands, LandmarkMeshes{meshes, {}}, materials, ground};
  // The position in the list of starts becomes the gate's index and so decides its random shapes.
  // With no starts or ends, the loops spawn nothing.
  for (std::uint32_t g = 0; g < terminals.starts.size(); ++g) build_gate(b, gate, terminals.starts[g], g);
  for (const map::PathTerminal& end : terminals.ends) build_keep(b, keep, end);
}

}  // namespace kestrune::visuals::landmarks
