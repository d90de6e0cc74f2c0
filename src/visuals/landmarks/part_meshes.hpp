#pragma once
// The pieces the keep and the gate are made of, generated from the mesh builder. Every random
// variation is a hash of integers, so a level always gets the same landmarks.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/assets/assets.hpp"
#include "engine/render/color.hpp"
#include "engine/render/mesh.hpp"
#include "visuals/meshgen/mesh_builder.hpp"
#include "visuals/tower_models/tower_parts.hpp"
#include "visuals/tower_models/weapon_rig.hpp"

namespace kestrune::visuals::landmarks {

using tower_models::MaterialHandle;
using tower_models::MeshHandle;
using tower_models::Spawner;

// Number in [0, 1] of index `n` in the stream of `seed` and `salt`.
float landmark_hash(std::uint32_t n, std::uint32_t seed, std::uint32_t salt);
// r x 100 truncated to an unsigned index (0 below zero, the largest above the range).
std::uint32_t sat100(float r);

engine::render::Color light_stone();
engine::render::Color dark_stone();

// The keep's materials by slot.
namespace slot {
inline constexpr std::size_t stone = 0, roof = 1, pole_wood = 2, wood = 3, iron = 4, gold = 5, window_glow = 6,
                             banner_cloth = 7;
}
using KeepMaterials = std::array<MaterialHandle, 8>;

// The rotation about +Y by `angle`: local +Z turns to (sin angle, 0, cos angle).
glm::quat yaw_rotation(float angle);
// A new builder whose vertices take `color`.
meshgen::MeshBuilder colored_builder(float uv_scale, engine::render::Color color = engine::render::Color::white());
// Appends a bevelled box of full `size` in `color` at `at`, turned by `rotation`.
void place_box(meshgen::MeshBuilder& target, glm::vec3 size, float bevel, engine::render::Color color, glm::vec3 at,
               glm::quat rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

// Turns a builder into a stored render mesh.
MeshHandle add_part_mesh(engine::assets::Assets<engine::render::Mesh>& meshes, meshgen::MeshBuilder builder);

// The mesh store of one landmark build: pieces that come out the same are made once and shared,
// so they draw instanced.
struct LandmarkMeshes {
  engine::assets::Assets<engine::render::Mesh>& store;
  std::unordered_map<std::string, MeshHandle> shared;
  // The mesh under `key`, made by `make` the first time.
  MeshHandle get(const std::string& key, const std::function<meshgen::MeshBuilder()>& make);
  MeshHandle get_mesh(const std::string& key, const std::function<engine::render::Mesh()>& make);
};

// A row of merlons from `a` to `b`: boxes of `size` (z along the row) standing on the line.
void crenel_row(meshgen::MeshBuilder& target, glm::vec3 a, glm::vec3 b, glm::vec3 size);

// Courses and stones per course of a roofed tower's masonry body.
struct DrumLayout {
  std::uint32_t courses;
  std::uint32_t stones;
};
DrumLayout roofed_tower_layout(float radius, float height);

// A round tower with a parapet, a conical roof and a finial at `base`; returns the roof's tip.
glm::vec3 spawn_roofed_tower(const Spawner& at, LandmarkMeshes& meshes, const KeepMaterials& materials,
                             glm::vec3 base, float radius, float height, float roof, std::uint32_t seed);

// A glowing pane in a stone frame at `centre`, facing `outward`.
void spawn_lit_window(const Spawner& at, LandmarkMeshes& meshes, const KeepMaterials& materials, glm::vec3 centre,
                      glm::vec3 outward, float width, float height);

// The centre line of the gate's horn on side -1 (left) or +1 (right).
std::array<glm::vec3, 10> horn_curve_points(float side);

// One bar of a recipe.
struct StrutSpec {
  glm::vec3 from{0.0f};
  glm::vec3 to{0.0f};
  float width = 0.0f;
  float depth = 0.0f;
  float bevel = 0.0f;
};

// One crystal spike of the gate's ring.
struct SpikeSpec {
  float height = 0.0f;
  glm::vec3 base{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// One boulder around the keep's plinth.
struct BoulderSpec {
  glm::vec3 size{0.0f};
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  engine::render::Color color;
};

// The glowing cracks over gate `gate`'s dais, crack by crack.
std::vector<StrutSpec> gate_crack_struts(std::uint32_t gate);
std::vector<SpikeSpec> gate_spikes(std::uint32_t gate);
// The horn's segments, each followed by its spur when it has one.
std::vector<StrutSpec> gate_horn_struts(float side, std::uint32_t gate);
BoulderSpec keep_boulder(std::uint32_t index);

meshgen::MeshBuilder gate_dais(std::uint32_t gate);
meshgen::MeshBuilder gate_cracks(std::uint32_t gate);
meshgen::MeshBuilder gate_spikes_mesh(std::uint32_t gate);
meshgen::MeshBuilder gate_horn(float side, std::uint32_t gate);
meshgen::MeshBuilder gate_vein(float side);
meshgen::MeshBuilder keep_plinth();
meshgen::MeshBuilder keep_gate_arch();
meshgen::MeshBuilder flag_mesh();
// A pennant `width` wide and `length` long to its shoulders, hanging down from the origin.
engine::render::Mesh pennant_banner(float width, float length);

}  // namespace kestrune::visuals::landmarks
