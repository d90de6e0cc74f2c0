/*
 * Fills the map with butterflies and passing bird flocks chosen by the level's theme, and animates
 * them from the clock. setup_ambient_life builds the shared meshes and materials, and
 * animate_ambient_life does nothing until these and the terrain shape exist. A changed terrain
 * shape brings new butterflies, while a countdown in LifeState brings flocks. Each creature is a
 * root entity with a body and two wings as children, so moving the root moves the rest. Movement
 * is split by component: roots travel, birds bob around their place in the flock, and wings only
 * rotate.
 */
#include "visuals/ambient_life/life.hpp"

#include "map/map_grid.hpp"
#include "state/resources.hpp"
#include "visuals/mod/wyrand.hpp"
#include "visuals/terrain/height.hpp"
#include "visuals/terrain/shape.hpp"

#include "engine/mesh/shapes.hpp"
#include "engine/render/components.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>

namespace kestrune::visuals::ambient_life {
namespace {

using engine::render::Color;
using engine::render::StandardMaterial;
using engine::transform::Transform;
using engine::transform::Visibility;

constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;

// flap_speed is in radians a second, so 9 means a wing beat about every 0.7 seconds; flock_speed
// is in units a second.
struct BirdLook {
  float wing_size;
  float flap_speed;
  float flock_speed;
};
constexpr BirdLook small_birds{0.55f, 9.0f, 4.2f};
constexpr BirdLook large_birds{0.75f, 6.0f, 3.2f};

struct ThemeLife {
  bool butterflies = false;
  std::optional<BirdLook> birds;
};

// An unknown theme gets neither butterflies nor birds.
ThemeLife theme_life(std::string_view theme) {
  if (theme == "sky" || theme == "verdant") return {true, small_birds};
  if (theme == "swamp" || theme == "volcano" || theme == "graveyard") return {false, large_birds};
  if (theme == "frost" || theme == "desert" || theme == "canyon" || theme == "sunken") return {false, small_birds};
  return {};
}

StandardMaterial creature_material(Color base) {
  StandardMaterial m;
  m.base_color = base;
  m.perceptual_roughness = 0.9f;
  m.metallic = 0.0f;
  m.reflectance = 0.5f;
  // The wings are flat sheets seen from above and below, and the left one is mirrored by a
  // negative scale, which reverses its winding; culling would hide some of these faces.
  m.double_sided = true;
  m.cull_mode = engine::render::CullMode::None;
  return m;
}

// t scaled to whole units, saturating; negatives and not-a-number give 0.
std::uint64_t clock_seed(float t, float scale) {
  const float v = t * scale;
  // Both limits matter because converting a float outside the range of the integer type is
  // undefined. The negated test catches not-a-number as well.
  if (!(v > 0.0f)) return 0;
  if (v >= 18446744073709551615.0f) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(v);
}

// Spherical interpolation along the shorter arc; a normalised linear blend when nearly equal.
glm::quat turn_towards(glm::quat from, glm::quat to, float k) {
  float d = glm::dot(from, to);
  // A quaternion and its negative are the same rotation, so flipping one picks the shorter way
  // round.
  if (d < 0.0f) {
    to = -to;
    d = -d;
  }
  // Close to equal the sine of the angle nears zero, and the division below would blow up.
  if (d > 0.99999988f) return glm::normalize(from * (1.0f - k) + to * k);
  const float theta = std::acos(d);
  const float s = std::sin(theta);
  return (from * std::sin((1.0f - k) * theta) + to * std::sin(k * theta)) / s;
}

// Places ten butterflies across the whole map, repeatable for a given seed. The colours go round
// in turn, so the first two are used three times and the others twice.
void spawn_butterflies(engine::ecs::Commands& commands, const LifeAssets& assets, std::uint64_t seed, float half_w,
                       float half_d) {
  Wyrand rng{seed};
  for (std::uint32_t j = 0; j < 10; ++j) {
    const float x = (rng.next_f32() - 0.5f) * 2.0f * half_w;
    const float z = (rng.next_f32() - 0.5f) * 2.0f * half_d;
    const auto& material = assets.butterfly_materials[j % 4];
    const float phase = two_pi * rng.next_f32();
    const glm::vec3 home{x, 0.0f, z};
    // The target starts as the home point on the ground, 0.6 below the root. That is beyond the
    // arrival distance of 0.3, so each butterfly first sinks a little and then picks a real
    // target.
    const auto root = commands.spawn(Transform::from_xyz(x, 0.6f, z), Visibility::inherited,
                                     Butterfly{home, home, phase}, map::MapTile{});
    const float speed = 16.0f + 4.0f * rng.next_f32();
    const float flap_phase = two_pi * rng.next_f32();
    spawn_flapping_wings(commands, root.id(), assets, material, 0.28f, speed, 1.1f, flap_phase);
  }
}

// Sends one flock across the map in a random direction, and writes the wait until the next, 22 to
// 47 seconds, back through flock_timer.
void spawn_flock(engine::ecs::Commands& commands, const LifeAssets& assets, const BirdLook& look, std::uint64_t seed,
                 float half_w, float half_d, float& flock_timer) {
  Wyrand rng{seed};
  flock_timer = 22.0f + 25.0f * rng.next_f32();
  const float a = two_pi * rng.next_f32();
  const glm::vec3 d{std::cos(a), 0.0f, std::sin(a)};
  const float u = rng.next_f32();
  const float h = 5.5f + 3.0f * rng.next_f32();
  const std::uint64_t n = 3 + rng.below(6);
  // Half the map's diagonal, so a start 12 units beyond it lies outside the map from any
  // direction.
  const float r = std::sqrt(half_w * half_w + half_d * half_d);
  const glm::vec3 start = -(12.0f + r) * d + (u - 0.5f) * r * glm::vec3(-std::sin(a), 0.0f, std::cos(a)) +
                          glm::vec3(0.0f, h, 0.0f);
  // The lifetime is the crossing distance over the speed. With both half sizes 10, r is about
  // 14.1, the path 52.3 units and the life of small birds about 12.4 seconds, enough to leave on
  // the far side.
  const auto root = commands.spawn(Transform{start, facing(d), glm::vec3(1.0f)}, Visibility::inherited,
                                   Flock{d * look.flock_speed, 2.0f * (12.0f + r) / look.flock_speed}, map::MapTile{});
  for (std::uint64_t i = 0; i < n; ++i) {
    const float ja = rng.next_f32();
    const float jb = rng.next_f32();
    const float jc = rng.next_f32();
    // Builds a V behind the leader: k runs 0, 1, 1, 2, 2 and so on, with odd birds on the negative
    // X side. Bird 3 has k = 2, so it sits at x = -1.8 and about 1.6 behind.
    const float k = static_cast<float>((i + 1) / 2);
    const float x = (i % 2 == 1 ? -0.9f : 0.9f) * k;
    const glm::vec3 offset{x, (ja - 0.5f) * 0.6f, (jb - 0.5f) * 0.4f - 0.8f * k};
    const float phase = two_pi * jc;
    auto bird = commands.spawn(Transform::from_translation(offset), Visibility::inherited, Bird{offset, phase});
    // As a child of the flock root, the bird moves with it and is removed with it.
    bird.set_parent(root.id());
    spawn_flapping_wings(commands, bird.id(), assets, assets.bird_material, look.wing_size, look.flap_speed, 0.8f,
                         phase);
  }
}

}  // namespace

void setup_ambient_life(engine::ecs::ResMut<engine::assets::Assets<engine::render::Mesh>> meshes,
                        engine::ecs::ResMut<engine::assets::Assets<engine::render::StandardMaterial>> materials,
                        engine::ecs::Commands commands) {
  engine::render::Mesh wing;
  // A flat wing whose inner edge lies at x = 0, the hinge, so a rotation about Z swings only the
  // outer part up and down.
  wing.positions = {{0.0f, 0.0f, 0.06f}, {0.0f, 0.0f, -0.05f}, {0.42f, 0.0f, -0.12f}, {0.3f, 0.0f, 0.05f}};
  wing.normals.assign(4, glm::vec3(0.0f, 1.0f, 0.0f));
  wing.uv0.assign(4, glm::vec2(0.0f));
  wing.indices = {0, 1, 2, 0, 2, 3};
  LifeAssets assets;
  assets.wing_mesh = meshes->add(std::move(wing));
  assets.body_mesh = meshes->add(engine::mesh::capsule(0.045f, 0.09f, 1, 6, 4));
  assets.bird_material = materials->add(creature_material(Color::srgb(0.08f, 0.075f, 0.07f)));
  const Color colors[4] = {Color::srgb(0.98f, 0.96f, 0.88f), Color::srgb(1.0f, 0.78f, 0.2f),
                           Color::srgb(0.35f, 0.6f, 1.0f), Color::srgb(0.95f, 0.5f, 0.2f)};
  for (std::size_t i = 0; i < 4; ++i) {
    StandardMaterial m = creature_material(colors[i]);
    // A faint glow of 15 percent of the base colour, given to butterflies but not to the bird
    // material.
    m.emissive = Color::linear(0.15f * colors[i].r, 0.15f * colors[i].g, 0.15f * colors[i].b, 0.15f * colors[i].a);
    assets.butterfly_materials[i] = materials->add(m);
  }
  commands.insert_resource(std::move(assets));
}

void spawn_flapping_wings(engine::ecs::Commands& commands, engine::ecs::Entity creature, const LifeAssets& assets,
                          const engine::assets::Handle<engine::render::StandardMaterial>& material, float size,
                          float speed, float amplitude, float phase) {
  // A quarter turn about +X lays the capsule along +Z.
  commands
      .spawn(engine::render::Mesh3d{assets.body_mesh}, engine::render::MeshMaterial3d{material},
             Transform{glm::vec3(0.0f), glm::quat(0.7071068f, 0.7071068f, 0.0f, 0.0f), glm::vec3(size)})
      .set_parent(creature);
  // The negative X scale mirrors the wing to the other side. Its side of -1 also negates the
  // angle, and together these make both tips rise at the same time instead of tilting like a
  // seesaw.
  commands
      .spawn(engine::render::Mesh3d{assets.wing_mesh}, engine::render::MeshMaterial3d{material},
             Transform{glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), glm::vec3(-size, size, size)},
             Flap{-1.0f, speed, phase, amplitude})
      .set_parent(creature);
  commands
      .spawn(engine::render::Mesh3d{assets.wing_mesh}, engine::render::MeshMaterial3d{material},
             Transform{glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), glm::vec3(size)},
             Flap{1.0f, speed, phase, amplitude})
      .set_parent(creature);
}

// Gives the shortest rotation from +Z to d, which must have unit length. Adding 1 to the cosine
// before normalising halves the angle: for d = (1, 0, 0), c is 0 and the axis (0, 1, 0), which
// gives a quarter turn about +Y.
glm::quat facing(glm::vec3 d) {
  const glm::vec3 forward{0.0f, 0.0f, 1.0f};
  const float c = glm::dot(forward, d);
  if (c > 0.99999976f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  // Straight back: a half turn about +Y keeps the creature upright.
  if (c < -0.99999976f) return glm::quat(0.0f, 0.0f, 1.0f, 0.0f);
  const glm::vec3 axis = glm::cross(forward, d);
  return glm::normalize(glm::quat(1.0f + c, axis.x, axis.y, axis.z));
}

void animate_ambient_life(engine::ecs::Res<engine::time::Time> time, std::optional<engine::ecs::Res<LifeAssets>> assets,
                          std::optional<engine::ecs::Res<terrain::TerrainShape>> shape,
                          engine::ecs::Res<state::LoadedConfig> config, engine::ecs::Res<state::LevelState> level,
                          engine::ecs::Res<map::MapGrid> grid, engine::ecs::ResMut<LifeState> life, FlockQuery flocks,
                          BirdQuery birds, ButterflyQuery butterflies, WingQuery wings,
                          engine::ecs::Query<engine::transform::Transform&> transforms, engine::ecs::Commands commands) {
  if (!assets || !shape) return;
  const float t = time->elapsed_secs();
  const float dt = time->delta_secs();
  const float half_w = static_cast<float>(grid->width) * grid->cell_size * 0.5f;
  const float half_d = static_cast<float>(grid->depth) * grid->cell_size * 0.5f;
  const auto& levels = (*config)->levels;
  // A level number past the end uses the last level: 5 with three levels gives index 2.
  const std::size_t index = levels.empty() ? 0 : std::min(level->level, levels.size() - 1);
  const std::string_view theme = levels.empty() ? std::string_view("verdant") : levels[index].map.theme;
  const ThemeLife look = theme_life(theme);

  if (shape->is_changed()) {
    // The added 1 changes the seed even for level 0, so loading the same level again scatters the
    // butterflies differently. It must come before the spawn that uses it.
    life->rng += static_cast<std::uint64_t>(index) * 7919u + 1u;
    life->flock_timer = 6.0f;
    if (look.butterflies) spawn_butterflies(commands, **assets, life.get().rng, half_w, half_d);
  }
  if (look.birds) {
    // The countdown runs only for themes with birds. spawn_flock must set it again, or a new flock
    // would appear every frame.
    life->flock_timer -= dt;
    if (life.get().flock_timer <= 0.0f) {
      spawn_flock(commands, **assets, *look.birds, clock_seed(t, 1000.0f) + life.get().rng, half_w, half_d,
                  life->flock_timer);
    }
  }
  for (auto [entity, flock] : flocks) {
    auto transform = transforms.get(entity);
    if (!transform) continue;
    transform->translation += flock.get().velocity * dt;
    flock->life -= dt;
    // The removal is recursive because the birds and their wings hang below this root.
    if (flock.get().life <= 0.0f) commands.entity(entity).despawn_recursive();
  }
  for (auto [entity, bird] : birds) {
    auto transform = transforms.get(entity);
    if (!transform) continue;
    // Worked out anew from the stored offset each frame, so the bobbing never adds up to a drift.
    transform->translation =
        bird.offset + glm::vec3(0.0f, 0.18f * std::sin(1.3f * t + bird.phase), 0.1f * std::cos(0.9f * t + bird.phase));
  }
  // One generator serves all butterflies in the frame, so two that arrive together still draw
  // different targets.
  Wyrand roam{clock_seed(t, 977.0f)};
  for (auto [entity, butterfly] : butterflies) {
    auto transform = transforms.get(entity);
    if (!transform) continue;
    const glm::vec3 p = transform.get().translation;
    const Butterfly& b = butterfly.get();
    // On arrival a new target is drawn within 1.5 units of home on each axis, so a butterfly never
    // strays far. Its height is at least 0.65, even over low ground.
    if (glm::length(p - b.target) < 0.3f) {
      const float x = b.home.x + (roam.next_f32() - 0.5f) * 3.0f;
      const float z = b.home.z + (roam.next_f32() - 0.5f) * 3.0f;
      const float ground = terrain::terrain_height(**shape, x, z);
      butterfly->target = {x, std::max(ground, 0.3f) + 0.35f + 0.6f * roam.next_f32(), z};
    }
    // Reads the target again, since it may just have been replaced.
    glm::vec3 d = glm::normalize(butterfly.get().target - p);
    // Normalising a zero vector gives no finite result; a zero direction leaves just the flutter.
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z)) d = glm::vec3(0.0f);
    const float phase = b.phase;
    // A steady pull of 0.9 units a second towards the target is mixed with sine waves of up to
    // 0.5, which makes the path waver but still arrive.
    const glm::vec3 w{0.5f * std::sin(7.0f * t + phase) + 0.9f * d.x, 0.3f * std::cos(9.0f * t + phase) + 0.9f * d.y,
                      0.5f * std::cos(6.0f * t + phase) + 0.9f * d.z};
    transform->translation += w * dt;
    // The heading ignores the vertical part to keep the body level, and is left alone when there
    // is hardly any sideways movement to face along.
    if (w.x * w.x + w.z * w.z > 0.0001f) {
      const glm::quat wanted = facing(glm::normalize(glm::vec3(w.x, 0.0f, w.z)));
      // At 60 frames a second this closes a tenth of the remaining turn; the cap stops a long
      // frame from overshooting.
      transform->rotation = turn_towards(transform.get().rotation, wanted, std::min(6.0f * dt, 1.0f));
    }
  }
  for (auto [entity, flap] : wings) {
    auto transform = transforms.get(entity);
    if (!transform) continue;
    // The angle comes straight from the clock; a butterfly's amplitude of 1.1 radians swings each
    // wing about 63 degrees either way.
    const float theta = flap.side * flap.amplitude * std::sin(flap.speed * t + flap.phase);
    transform->rotation = glm::quat(std::cos(theta / 2.0f), 0.0f, 0.0f, std::sin(theta / 2.0f));
  }
}

}  // namespace kestrune::visuals::ambient_life
