#pragma once
// Worked stone: broken columns, headstones, stone crosses and open graves. Pure functions of
// their colours and seed, standing on y = 0; a grave runs along z.
#include "visuals/flora/flora_mesh.hpp"

#include "engine/render/color.hpp"

#include <optional>

namespace kestrune::visuals::flora {

// A broken fluted column on its plinth with a fallen drum beside it; with a ground colour, ground
// creeps up its foot.
engine::render::Mesh ruined_column_mesh(engine::render::Color color, std::optional<engine::render::Color> ground,
                                        std::uint32_t seed);

// A leaning round-topped headstone on a base.
engine::render::Mesh headstone_mesh(engine::render::Color color, std::uint32_t seed);

// A leaning stone cross on a base.
engine::render::Mesh stone_cross_mesh(engine::render::Color color, std::uint32_t seed);

// Appends a lump of earth in `soil` (linear) from the shared unit icosphere, flattened underneath.
void soil_heap(FloraMesh& mesh, const IcoSphere& sphere, glm::vec3 soil, glm::vec3 centre, glm::vec3 radii,
               std::uint32_t seed);

// An open grave: a dark pit, curb stones, displaced slabs, dug earth and a headstone at -z.
engine::render::Mesh grave_mesh(engine::render::Color stone, engine::render::Color soil, std::uint32_t seed);

}  // namespace kestrune::visuals::flora
