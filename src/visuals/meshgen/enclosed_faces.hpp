#pragma once
// Triangles that no viewer outside a mesh can ever see: those wholly inside a closed part of the
// same mesh (a foliage lobe sunk into the crown, a branch ending inside it). Dropping them leaves
// every depth, colour and shadow pass as it was and spares the driver their setup.
#include "engine/render/mesh.hpp"

#include <cstddef>

namespace kestrune::visuals::meshgen {

// Removes every triangle that lies inside a closed part of the mesh other than its own, at least
// `margin` from that part's surface, then the vertices no triangle uses (the rest keep their
// order). Parts are the triangles joined through shared positions; a part is closed when each of
// its edges belongs to an even number of its triangles. Whenever a test is in doubt (a ray grazing
// an edge, a triangle near a surface) the triangle stays. For opaque meshes only: behind a
// blended surface the removed triangles would have shown. Non-indexed meshes are left as they
// are. Returns the number of triangles removed.
std::size_t remove_enclosed_triangles(engine::render::Mesh& mesh, float margin = 2e-3f);

}  // namespace kestrune::visuals::meshgen
