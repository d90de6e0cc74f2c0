/*
 * Builds meshes of basic shapes with positions, normals, one set of texture coordinates and
 * triangle indices. Cone, cylinder and capsule describe their outline as rows, which revolve
 * sweeps about the y axis, and cap closes flat ends; the other shapes write their own grids or
 * fans. Places are repeated as separate vertices where a hard edge or a texture seam needs
 * different data at one point. Triangles run counter-clockwise seen from the side their normals
 * point to.
 */
#include "engine/mesh/shapes.hpp"

#include "engine/mesh/tangents.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace engine::mesh {
namespace {

constexpr float two_pi = glm::two_pi<float>();

// One ring of a surface of revolution about y: radius, height and the (radial, vertical) normal.
struct Row {
  // A radius of exactly 0 marks a pole, which revolve tests for. The normal needs a direction but
  // no unit length, as revolve normalises it.
  float radius, y, normal_radial, normal_y;
};

// Turns rows (ordered downwards) into a surface with `columns` divisions around; the seam column
// is repeated so uv.x runs 0..1. Triangles that collapse at a pole are left out.
void revolve(render::Mesh& m, const std::vector<Row>& rows, std::uint32_t columns) {
  // Indices are offset by the vertices already there, so that sides and caps can go into one mesh.
  const auto first = static_cast<std::uint32_t>(m.positions.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    for (std::uint32_t j = 0; j <= columns; ++j) {
      const float theta = two_pi * static_cast<float>(j) / static_cast<float>(columns);
      const float c = std::cos(theta), s = std::sin(theta);
      m.positions.push_back({r.radius * c, r.y, r.radius * s});
      m.normals.push_back(glm::normalize(glm::vec3(r.normal_radial * c, r.normal_y, r.normal_radial * s)));
      // uv.y follows the row number, not the height, so rows share the texture equally however far
      // apart they are. A single row would divide by zero, hence the test.
      m.uv0.push_back({static_cast<float>(j) / static_cast<float>(columns),
                       rows.size() > 1 ? static_cast<float>(i) / static_cast<float>(rows.size() - 1) : 0.0f});
    }
  }
  const std::uint32_t stride = columns + 1;
  for (std::uint32_t i = 0; i + 1 < rows.size(); ++i) {
    for (std::uint32_t j = 0; j < columns; ++j) {
      // The corners of one cell: a and d on the upper row, b and c below them. With 4 columns the
      // stride is 5, so row 0, column 1 of an empty mesh gives a = 1, b = 6, c = 7, d = 2.
      const std::uint32_t a = first + i * stride + j, b = a + stride, c = b + 1, d = a + 1;
      // At a lower pole b and c coincide, so this triangle would have no area; at an upper pole
      // the same holds for a and d in the next one. The comparison is exact, so callers must pass
      // a true 0.
      if (rows[i + 1].radius != 0.0f) m.indices.insert(m.indices.end(), {a, c, b});
      if (rows[i].radius != 0.0f) m.indices.insert(m.indices.end(), {a, d, c});
    }
  }
}

// A flat disc at height y about the y axis facing up (+1) or down (-1).
void cap(render::Mesh& m, float radius, float y, float facing, std::uint32_t resolution) {
  // The disc gets its own rim vertices, because its normals differ from those of the side it
  // closes.
  const auto centre = static_cast<std::uint32_t>(m.positions.size());
  const glm::vec3 n{0.0f, facing, 0.0f};
  m.positions.push_back({0.0f, y, 0.0f});
  m.normals.push_back(n);
  m.uv0.push_back({0.5f, 0.5f});
  // The first rim point is repeated at the end, so ring + 1 is valid for the last triangle too: a
  // resolution of 32 makes 34 vertices with the centre.
  for (std::uint32_t j = 0; j <= resolution; ++j) {
    const float theta = two_pi * static_cast<float>(j) / static_cast<float>(resolution);
    const float c = std::cos(theta), s = std::sin(theta);
    m.positions.push_back({radius * c, y, radius * s});
    m.normals.push_back(n);
    m.uv0.push_back({0.5f + 0.5f * c, 0.5f + 0.5f * s});
  }
  for (std::uint32_t j = 0; j < resolution; ++j) {
    const std::uint32_t ring = centre + 1 + j;
    // Angles run from +x towards +z, which is clockwise seen from above, so the upward disc takes
    // its rim points in reverse.
    if (facing > 0.0f) {
      m.indices.insert(m.indices.end(), {centre, ring + 1, ring});
    } else {
      m.indices.insert(m.indices.end(), {centre, ring, ring + 1});
    }
  }
}

// The corners of a regular icosahedron on the unit sphere and its 20 faces.
constexpr float golden = 1.6180340f;
// The corners are stored with a length of about 1.90, the root of 1 + golden squared; icosphere
// normalises each point it blends from them.
const std::array<glm::vec3, 12> ico_corners = {{{-1, golden, 0},
                                                {1, golden, 0},
                                                {-1, -golden, 0},
                                                {1, -golden, 0},
                                                {0, -1, golden},
                                                {0, 1, golden},
                                                {0, -1, -golden},
                                                {0, 1, -golden},
                                                {golden, 0, -1},
                                                {golden, 0, 1},
                                                {-golden, 0, -1},
                                                {-golden, 0, 1}}};
// Indices into ico_corners, counter-clockwise seen from outside; the smaller triangles that
// icosphere cuts inherit this winding.
constexpr std::uint32_t ico_faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                            {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                            {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                            {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};

// Expects a unit vector. +x maps to (0.5, 0.5), and v runs from 0 at +y to 1 at -y; the clamp
// keeps rounding from driving acos to NaN.
glm::vec2 sphere_uv(glm::vec3 n) {
  return {0.5f + std::atan2(n.z, n.x) / two_pi, std::acos(std::clamp(n.y, -1.0f, 1.0f)) / glm::pi<float>()};
}

}  // namespace

std::optional<render::Mesh> icosphere(float radius, std::uint32_t subdivisions) {
  const std::uint64_t parts = std::uint64_t{subdivisions} + 1;
  // Cutting each edge into `parts` pieces gives 10 * parts * parts + 2 vertices: 12 without
  // subdivision and 42 with one. The count is worked out first, so a refusal comes before anything
  // is built.
  if (10 * parts * parts + 2 > (std::uint64_t{1} << 24)) return std::nullopt;
  const auto n = static_cast<std::uint32_t>(parts);
  render::Mesh m;
  // A point of a face is a whole-number blend of its corners; keyed by the sorted (corner,
  // weight) pairs, points on shared edges come out once and bit-identical.
  std::map<std::array<std::uint32_t, 6>, std::uint32_t> points;
  auto point = [&](std::array<std::pair<std::uint32_t, std::uint32_t>, 3> blend) {
    // Corners of weight 0 take no part, so an edge point is keyed by its edge alone.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> used;
    for (const auto& b : blend) {
      if (b.second != 0) used.push_back(b);
    }
    std::sort(used.begin(), used.end());
    // Unused slots stay 0. With n = 2, the midpoint between corners 0 and 5 has the key {0, 1, 5,
    // 1, 0, 0}, whether face {0, 11, 5} or face {0, 5, 1} asks for it.
    std::array<std::uint32_t, 6> key{};
    glm::vec3 p(0.0f);
    for (std::size_t k = 0; k < used.size(); ++k) {
      key[2 * k] = used[k].first;
      key[2 * k + 1] = used[k].second;
      p += ico_corners[used[k].first] * static_cast<float>(used[k].second);
    }
    // The offered index is the one the next vertex will get, so a new key must be followed at once
    // by pushing that vertex.
    auto [at, added] = points.try_emplace(key, static_cast<std::uint32_t>(m.positions.size()));
    if (added) {
      const glm::vec3 unit = glm::normalize(p);
      m.positions.push_back(unit * radius);
      m.normals.push_back(unit);
      m.uv0.push_back(sphere_uv(unit));
    }
    return at->second;
  };
  for (const auto& face : ico_faces) {
    // Rows of the face's triangular grid: row i has n - i + 1 points.
    std::vector<std::vector<std::uint32_t>> grid(n + 1);
    for (std::uint32_t i = 0; i <= n; ++i) {
      for (std::uint32_t j = 0; j <= n - i; ++j) {
        // The three weights sum to n: i = j = 0 is the face's first corner, j = n the second and i
        // = n the third.
        grid[i].push_back(point({{{face[0], n - i - j}, {face[1], j}, {face[2], i}}}));
      }
    }
    for (std::uint32_t i = 0; i < n; ++i) {
      for (std::uint32_t j = 0; j < n - i; ++j) {
        // Each cell gives one triangle, and a second, inverted one except at the end of a row.
        // With n = 2 that makes 3 + 1 = 4 triangles per face.
        m.indices.insert(m.indices.end(), {grid[i][j], grid[i][j + 1], grid[i + 1][j]});
        if (j + 1 < n - i)
          m.indices.insert(m.indices.end(), {grid[i][j + 1], grid[i + 1][j + 1], grid[i + 1][j]});
      }
    }
  }
  return m;
}

// The poles lie on the z axis here, while the revolved shapes have theirs on y. Sectors and stacks
// must not be 0, since angles are divided by them.
render::Mesh uv_sphere(float radius, std::uint32_t sectors, std::uint32_t stacks) {
  render::Mesh m;
  const float pi = glm::pi<float>();
  for (std::uint32_t i = 0; i <= stacks; ++i) {
    // Falls from a quarter turn to minus a quarter turn, so row 0 is the pole at +z.
    const float stack_angle = pi / 2.0f - static_cast<float>(i) * pi / static_cast<float>(stacks);
    const float xy = radius * std::cos(stack_angle), z = radius * std::sin(stack_angle);
    for (std::uint32_t j = 0; j <= sectors; ++j) {
      const float sector_angle = static_cast<float>(j) * two_pi / static_cast<float>(sectors);
      const glm::vec3 p{xy * std::cos(sector_angle), xy * std::sin(sector_angle), z};
      m.positions.push_back(p);
      // The sphere is centred on the origin, so the scaled position is the normal; a radius of 0
      // would give NaN.
      m.normals.push_back(p / radius);
      m.uv0.push_back({static_cast<float>(j) / static_cast<float>(sectors),
                       static_cast<float>(i) / static_cast<float>(stacks)});
    }
  }
  for (std::uint32_t i = 0; i < stacks; ++i) {
    for (std::uint32_t j = 0; j < sectors; ++j) {
      // k2 lies one stack below k1. With 4 sectors, i = 1 and j = 2 give k1 = 7 and k2 = 12.
      const std::uint32_t k1 = i * (sectors + 1) + j, k2 = k1 + sectors + 1;
      // The first and last stacks touch a pole, where two corners of the cell meet, so they keep
      // one triangle per sector.
      if (i != 0) m.indices.insert(m.indices.end(), {k1, k2, k1 + 1});
      if (i + 1 != stacks) m.indices.insert(m.indices.end(), {k1 + 1, k2, k2 + 1});
    }
  }
  return m;
}

render::Mesh cone(float radius, float height, std::uint32_t resolution) {
  render::Mesh m;
  // The side's normal is at right angles to its slope, so height and radius change places: radius
  // 3 and height 4 give (0.8, 0.6).
  const glm::vec2 slant = glm::normalize(glm::vec2(height, radius));
  // The tip is a whole row of vertices at one point, each with the normal of its own column, so
  // shading stays smooth around the side.
  revolve(m, {{0.0f, height / 2.0f, slant.x, slant.y}, {radius, -height / 2.0f, slant.x, slant.y}},
          resolution);
  cap(m, radius, -height / 2.0f, -1.0f, resolution);
  return m;
}

render::Mesh cylinder(float radius, float height, std::uint32_t resolution, std::uint32_t segments,
                      bool caps) {
  render::Mesh m;
  std::vector<Row> rows;
  // Makes segments + 1 rows from top to bottom; segments must be at least 1, as the height is
  // divided by it.
  for (std::uint32_t i = 0; i <= segments; ++i) {
    rows.push_back(
        {radius, height / 2.0f - height * static_cast<float>(i) / static_cast<float>(segments), 1.0f, 0.0f});
  }
  revolve(m, rows, resolution);
  if (caps) {
    cap(m, radius, height / 2.0f, 1.0f, resolution);
    cap(m, radius, -height / 2.0f, -1.0f, resolution);
  }
  return m;
}

// Each face gets 4 vertices of its own, 24 in all, because the three faces meeting at a corner
// need different normals there.
render::Mesh box(glm::vec3 half) {
  render::Mesh m;
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {-1.0f, 1.0f}) {
      glm::vec3 n(0.0f), u(0.0f), v(0.0f);
      n[axis] = sign;
      // cross(u, v) = n keeps each face counter-clockwise seen from outside.
      u[sign > 0 ? (axis + 1) % 3 : (axis + 2) % 3] = 1.0f;
      // The two side axes swap with the sign: +x uses y for u and z for v, while -x uses z for u
      // and y for v.
      v[sign > 0 ? (axis + 2) % 3 : (axis + 1) % 3] = 1.0f;
      const auto first = static_cast<std::uint32_t>(m.positions.size());
      const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (glm::vec2 c : corners) {
        // First a corner of the cube from -1 to 1, then stretched by the half extents. On the +x
        // face, c = (1, -1) with half = (2, 3, 4) gives (2, 3, -4).
        m.positions.push_back((n + u * c.x + v * c.y) * half);
        m.normals.push_back(n);
        m.uv0.push_back({(c.x + 1.0f) / 2.0f, (1.0f - c.y) / 2.0f});
      }
      m.indices.insert(m.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
  }
  return m;
}

render::Mesh torus(float minor_radius, float major_radius, std::uint32_t minor_segments,
                   std::uint32_t major_segments) {
  render::Mesh m;
  // Both loops include their end value, repeating the first ring and the first point of each ring,
  // so texture coordinates reach 1 and no index has to wrap round.
  for (std::uint32_t i = 0; i <= major_segments; ++i) {
    const float theta = two_pi * static_cast<float>(i) / static_cast<float>(major_segments);
    for (std::uint32_t j = 0; j <= minor_segments; ++j) {
      const float phi = two_pi * static_cast<float>(j) / static_cast<float>(minor_segments);
      // Points from the centre of the tube outwards: away from the axis at phi = 0, straight up a
      // quarter turn later. It also places the vertex, so minor radius 1 and major radius 3 put
      // the first one at (4, 0, 0).
      const glm::vec3 n{std::cos(phi) * std::cos(theta), std::sin(phi), std::cos(phi) * std::sin(theta)};
      m.positions.push_back(glm::vec3(major_radius * std::cos(theta), 0.0f, major_radius * std::sin(theta)) +
                            minor_radius * n);
      m.normals.push_back(n);
      m.uv0.push_back({static_cast<float>(i) / static_cast<float>(major_segments),
                       static_cast<float>(j) / static_cast<float>(minor_segments)});
    }
  }
  const std::uint32_t stride = minor_segments + 1;
  for (std::uint32_t i = 0; i < major_segments; ++i) {
    for (std::uint32_t j = 0; j < minor_segments; ++j) {
      const std::uint32_t a = i * stride + j, b = a + stride, c = b + 1, d = a + 1;
      m.indices.insert(m.indices.end(), {a, c, b, a, d, c});
    }
  }
  return m;
}

render::Mesh capsule(float radius, float half_length, std::uint32_t rings, std::uint32_t longitudes,
                     std::uint32_t latitudes) {
  // The latitudes are split between the two halves: 5 gives 2 for each, and 0 or 1 still gives 1,
  // which keeps the divisions below valid.
  const std::uint32_t half = std::max(latitudes / 2, 1u);
  const float quarter = glm::half_pi<float>();
  std::vector<Row> rows;
  for (std::uint32_t k = 0; k <= half; ++k) {
    const float phi = quarter * static_cast<float>(k) / static_cast<float>(half);
    rows.push_back({k == 0 ? 0.0f : radius * std::sin(phi), half_length + radius * std::cos(phi),
                    std::sin(phi), std::cos(phi)});
  }
  // Extra rows strictly between the two rims, which the loops for the halves add themselves. With
  // rings = 1 and half_length = 2 the row lies at 2 - 4 * 1 / 2 = 0.
  for (std::uint32_t k = 1; k <= rings; ++k) {
    rows.push_back({radius,
                    half_length - 2.0f * half_length * static_cast<float>(k) / static_cast<float>(rings + 1),
                    1.0f, 0.0f});
  }
  // Starts again at the rim, now lowered to -half_length, so the straight side spans the gap
  // between the halves.
  for (std::uint32_t k = 0; k <= half; ++k) {
    const float phi = quarter + quarter * static_cast<float>(k) / static_cast<float>(half);
    // In floating point the sine of a half turn is only close to 0, so the bottom pole is given an
    // exact 0 for the test in revolve.
    rows.push_back({k == half ? 0.0f : radius * std::sin(phi), -half_length + radius * std::cos(phi),
                    std::sin(phi), std::cos(phi)});
  }
  render::Mesh m;
  revolve(m, rows, longitudes);
  return m;
}

render::Mesh plane(float half_x, float half_z) {
  render::Mesh m;
  m.positions = {{-half_x, 0, -half_z}, {-half_x, 0, half_z}, {half_x, 0, half_z}, {half_x, 0, -half_z}};
  m.normals.assign(4, glm::vec3(0, 1, 0));
  m.uv0 = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  m.indices = {0, 1, 2, 0, 2, 3};
  generate_tangents(m);  // cannot fail: every attribute is there
  return m;
}

// Lies in the xy plane and faces +z, where cap makes discs about the y axis.
render::Mesh circle(float radius, std::uint32_t resolution) {
  render::Mesh m;
  m.positions.push_back({0, 0, 0});
  m.normals.push_back({0, 0, 1});
  m.uv0.push_back({0.5f, 0.5f});
  for (std::uint32_t j = 0; j <= resolution; ++j) {
    const float theta = two_pi * static_cast<float>(j) / static_cast<float>(resolution);
    const float c = std::cos(theta), s = std::sin(theta);
    m.positions.push_back({radius * c, radius * s, 0.0f});
    m.normals.push_back({0, 0, 1});
    // v is turned over, so the point at y = +radius gets v = 0.
    m.uv0.push_back({0.5f + 0.5f * c, 0.5f - 0.5f * s});
  }
  // Index 0 is the centre and the rim starts at 1. Resolution 3 gives {0, 1, 2}, {0, 2, 3} and {0,
  // 3, 4}, where vertex 4 repeats the place of vertex 1.
  for (std::uint32_t j = 0; j < resolution; ++j) m.indices.insert(m.indices.end(), {0, j + 1, j + 2});
  return m;
}

}  // namespace engine::mesh
