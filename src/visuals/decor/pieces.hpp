#pragma once
// Decoration pieces assembled from the engine's primitive meshes, each part painted one flat
// colour. No seed: a piece looks the same wherever it stands; placement gives it variety.
#include "engine/render/color.hpp"
#include "engine/render/mesh.hpp"
#include "engine/transform/transform.hpp"

#include <vector>

namespace kestrune::visuals::decor {

using engine::render::Color;
using engine::render::Mesh;
using engine::transform::Transform;

// `mesh` moved by `transform` (scale, rotation, translation) with every vertex coloured `color`.
Mesh tinted_copy(Mesh mesh, Color color, const Transform& transform);
// The same for a fresh cone (axis +y, centred), box (half extents) and capped cylinder (full height).
Mesh tinted_cone(float radius, float height, std::uint32_t sides, Color color, const Transform& transform);
Mesh tinted_box(glm::vec3 half_extents, Color color, const Transform& transform);
Mesh tinted_cylinder(float radius, float height, std::uint32_t sides, Color color, const Transform& transform);

// One mesh of all parts in order; they must share their attributes. An empty list stops the program.
Mesh merge_decor_parts(std::vector<Mesh> parts);

// Three white elongated octahedra.
Mesh spire_cluster_mesh();
// Nine leaning stems, three with seed heads.
Mesh reed_clump_mesh(Color stem, Color head);
// A four-sided spike on a stepped plinth.
Mesh spike_obelisk_mesh(Color stone);
// Three small flattened stones.
Mesh pebble_cluster_mesh(Color stone);
// Four thin discs lying on y = 0.
Mesh lily_pads_mesh(Color leaf);
// Four white mushrooms.
Mesh mushroom_cluster_mesh();
// A small stone chapel with a dark door and a cross above its front gable (+z).
Mesh crypt_mesh();

}  // namespace kestrune::visuals::decor
