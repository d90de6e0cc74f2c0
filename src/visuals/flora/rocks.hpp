#pragma once
// Small natural scenery: boulders, crystal shards, soft pale lobes and grass tufts. Each is a
// pure function of its colours and seed; pieces stand on y = 0 around the origin.
#include "engine/render/color.hpp"
#include "engine/render/mesh.hpp"

#include <cstdint>
#include <optional>

namespace kestrune::visuals::flora {

// A faceted boulder; with a cap colour (snow, moss) on its upward faces in noisy patches.
engine::render::Mesh rock_mesh(engine::render::Color color, std::optional<engine::render::Color> cap,
                               std::uint32_t seed);

// Three leaning, twisted hexagonal shards.
engine::render::Mesh crystal_cluster_mesh(engine::render::Color color, std::uint32_t seed);

// Nine soft lobes, white above and blue-grey below (clouds, snow drifts).
engine::render::Mesh blob_cluster_mesh(std::uint32_t seed);

// Eleven thin curved double-sided blades from root colour to tip colour.
engine::render::Mesh blade_tuft_mesh(engine::render::Color root, engine::render::Color tip, std::uint32_t seed);

}  // namespace kestrune::visuals::flora
