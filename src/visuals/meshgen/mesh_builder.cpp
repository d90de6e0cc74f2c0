/*
 * Geometry gathers in parallel lists that must grow together, since one index addresses position,
 * normal, UV and colour alike. Triangles and quads go through vertex(), while append() copies
 * another builder's vertices under a transform and rebases its indices. build() comes last: it
 * moves the lists out, leaving the builder spent.
 */
#include "visuals/meshgen/mesh_builder.hpp"

#include "visuals/meshgen/expect.hpp"

#include "engine/log.hpp"
#include "engine/mesh/tangents.hpp"

#include <glm/geometric.hpp>

#include <cmath>

namespace kestrune::visuals::meshgen {

std::uint32_t MeshBuilder::vertex(glm::vec3 position, glm::vec3 normal, std::optional<glm::vec2> uv) {
  // The projection only compares the normal's components with each other, so the normal need not
  // be unit length yet.
  uvs.push_back(uv ? *uv : box_uv(position, normal, uv_scale));
  positions.push_back(position);
  normals.push_back(normalize_or_up(normal));
  colors.push_back(color);
  return static_cast<std::uint32_t>(positions.size() - 1);
}

void MeshBuilder::triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
  const glm::vec3 n = normalize_or_up(glm::cross(b - a, c - a));
  const std::uint32_t ia = vertex(a, n);
  const std::uint32_t ib = vertex(b, n);
  const std::uint32_t ic = vertex(c, n);
  indices.insert(indices.end(), {ia, ib, ic});
}

void MeshBuilder::quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
  // The corner c has no part in the normal, so the four corners must lie in one plane for the
  // shading to fit.
  const glm::vec3 n = normalize_or_up(glm::cross(b - a, d - a));
  const std::uint32_t ia = vertex(a, n);
  const std::uint32_t ib = vertex(b, n);
  const std::uint32_t ic = vertex(c, n);
  const std::uint32_t id = vertex(d, n);
  indices.insert(indices.end(), {ia, ib, ic, ia, ic, id});
}

void MeshBuilder::append(const MeshBuilder& other, glm::vec3 translation, glm::quat rotation,
                         glm::vec3 scale) {
  const std::size_t count = other.positions.size();
  // UVs are not checked because they are recomputed below.
  expect(other.normals.size() >= count && other.colors.size() >= count,
         "MeshBuilder::append: the other builder has fewer normals or colours than positions");
  // Taken before any vertex is added: with 96 vertices already here, index 0 of the other builder
  // becomes 96.
  const auto base = static_cast<std::uint32_t>(positions.size());
  for (std::size_t i = 0; i < count; ++i) {
    const glm::vec3 n = normalize_or_up(rotation * other.normals[i]);
    const glm::vec3 p = rotation * (other.positions[i] * scale) + translation;
    positions.push_back(p);
    normals.push_back(n);
    uvs.push_back(box_uv(p, n, uv_scale));
    colors.push_back(other.colors[i]);
  }
  // No exact reserve here: appending many small parts must keep the amortised growth.
  for (std::uint32_t i : other.indices) indices.push_back(i + base);
}

engine::render::Mesh MeshBuilder::build() && {
  engine::render::Mesh mesh;
  mesh.positions = std::move(positions);
  mesh.normals = std::move(normals);
  mesh.uv0 = std::move(uvs);
  mesh.colors = std::move(colors);
  mesh.indices = std::move(indices);
  // Tangents are generated after the moves because the generator works on the mesh, not on the
  // builder.
  if (auto error = engine::mesh::generate_tangents(mesh)) {
    engine::log::get("kestrune::visuals::meshgen")->warn("mesh tangents: {}", *error);
  }
  return mesh;
}

}  // namespace kestrune::visuals::meshgen
