#include "visuals/meshgen/enclosed_faces.hpp"

#include "engine/hash.hpp"
#include "engine/mesh/ops.hpp"

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace kestrune::visuals::meshgen {
namespace {

using Tri = std::array<glm::dvec3, 3>;

struct Box {
  glm::dvec3 lo{0.0};
  glm::dvec3 hi{0.0};
};

Box box_of(const Tri& t) {
  return {glm::min(glm::min(t[0], t[1]), t[2]), glm::max(glm::max(t[0], t[1]), t[2])};
}

bool boxes_overlap(const Box& a, const Box& b, double margin) {
  return a.lo.x <= b.hi.x + margin && b.lo.x <= a.hi.x + margin && a.lo.y <= b.hi.y + margin &&
         b.lo.y <= a.hi.y + margin && a.lo.z <= b.hi.z + margin && b.lo.z <= a.hi.z + margin;
}

bool box_inside(const Box& inner, const Box& outer, double margin) {
  return inner.lo.x >= outer.lo.x + margin && inner.lo.y >= outer.lo.y + margin &&
         inner.lo.z >= outer.lo.z + margin && inner.hi.x <= outer.hi.x - margin &&
         inner.hi.y <= outer.hi.y - margin && inner.hi.z <= outer.hi.z - margin;
}

// One id per distinct position (bit for bit, -0 and +0 alike), so parts join where builders
// repeat a position for another normal or colour.
std::vector<std::uint32_t> position_ids(const std::vector<glm::vec3>& positions) {
  struct Key {
    std::uint32_t x, y, z;
    bool operator==(const Key&) const = default;
  };
  struct Hash {
    std::size_t operator()(const Key& k) const {
      return static_cast<std::size_t>(engine::hash_words(k.x, k.y, k.z));
    }
  };
  const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f == 0.0f ? 0.0f : f); };
  std::unordered_map<Key, std::uint32_t, Hash> seen;
  seen.reserve(positions.size());
  std::vector<std::uint32_t> ids(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const Key k{bits(positions[i].x), bits(positions[i].y), bits(positions[i].z)};
    ids[i] = seen.emplace(k, static_cast<std::uint32_t>(seen.size())).first->second;
  }
  return ids;
}

std::uint32_t find_root(std::vector<std::uint32_t>& parent, std::uint32_t i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

// True when some axis of the separating-axis test keeps the triangles more than `margin` apart.
// The edge-against-edge and face axes settle every pair that is not coplanar; a coplanar pair
// counts as touching, which only keeps a triangle.
bool apart(const Tri& t, const Tri& u, double margin) {
  const std::array<glm::dvec3, 3> et{t[1] - t[0], t[2] - t[1], t[0] - t[2]};
  const std::array<glm::dvec3, 3> eu{u[1] - u[0], u[2] - u[1], u[0] - u[2]};
  const auto separates = [&](const glm::dvec3& axis) {
    const double length = glm::length(axis);
    if (!(length > 1e-12)) return false;
    double t_lo = glm::dot(axis, t[0]), t_hi = t_lo, u_lo = glm::dot(axis, u[0]), u_hi = u_lo;
    for (int i = 1; i < 3; ++i) {
      const double a = glm::dot(axis, t[i]), b = glm::dot(axis, u[i]);
      t_lo = std::min(t_lo, a), t_hi = std::max(t_hi, a), u_lo = std::min(u_lo, b), u_hi = std::max(u_hi, b);
    }
    const double gap = margin * length;
    return t_hi + gap < u_lo || u_hi + gap < t_lo;
  };
  if (separates(glm::cross(et[0], et[1])) || separates(glm::cross(eu[0], eu[1]))) return true;
  for (const glm::dvec3& a : et) {
    for (const glm::dvec3& b : eu) {
      if (separates(glm::cross(a, b))) return true;
    }
  }
  return false;
}

enum class Crossing { none, once, unsure };

// A ray from `o` along +axis or -axis (`sign`), coordinates renamed so that it runs along x.
struct Ray {
  int axis;
  double sign;
  glm::dvec3 local(const glm::dvec3& p) const {
    return {sign * p[axis], p[(axis + 1) % 3], p[(axis + 2) % 3]};
  }
};

// Whether the ray from `origin` crosses `triangle`, decided in the plane across the ray.
Crossing ray_crossing(const Ray& ray, const glm::dvec3& origin, const Tri& triangle, double margin) {
  constexpr double tolerance = 1e-6;
  const glm::dvec3 o = ray.local(origin);
  const Tri u{ray.local(triangle[0]), ray.local(triangle[1]), ray.local(triangle[2])};
  const auto cross2 = [](double ay, double az, double by, double bz) { return ay * bz - az * by; };
  const double area = cross2(u[1].y - u[0].y, u[1].z - u[0].z, u[2].y - u[0].y, u[2].z - u[0].z);
  // Each edge's signed distance from the ray, compared squared: in front of every edge by more than
  // the tolerance is a crossing, behind one by more is none, anything else is in doubt.
  const double side = area >= 0.0 ? 1.0 : -1.0;
  double e[3];
  bool near_edge = false;
  for (int i = 0; i < 3; ++i) {
    const glm::dvec3& a = u[i];
    const glm::dvec3& b = u[(i + 1) % 3];
    const double dy = b.y - a.y, dz = b.z - a.z;
    e[i] = cross2(dy, dz, o.y - a.y, o.z - a.z);
    const double band = tolerance * tolerance * (dy * dy + dz * dz);
    const bool within = e[i] * e[i] <= band;
    if (!within && side * e[i] < 0.0) return Crossing::none;
    near_edge = near_edge || within;
  }
  // Seen edge-on, or passing by an edge: the count cannot be trusted.
  if (near_edge || std::fabs(area) < 1e-12) return Crossing::unsure;
  const double x = (e[1] * u[0].x + e[2] * u[1].x + e[0] * u[2].x) / area;
  if (x > o.x + margin) return Crossing::once;
  if (x < o.x - margin) return Crossing::none;
  return Crossing::unsure;
}

// The triangles of a part bucketed by the cells of a uniform grid over its box, so a query looks
// only at the triangles near it.
class Grid {
 public:
  void build(const Box& box, const std::vector<std::uint32_t>& triangles, const std::vector<Box>& boxes,
             double pad) {
    n_ = std::clamp(static_cast<int>(std::cbrt(static_cast<double>(triangles.size()) / 2.0)), 1, 8);
    lo_ = box.lo - pad;
    const glm::dvec3 size = box.hi - box.lo + 2.0 * pad;
    for (int a = 0; a < 3; ++a) scale_[a] = size[a] > 0.0 ? n_ / size[a] : 0.0;
    start_.assign(static_cast<std::size_t>(n_ * n_ * n_) + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
      for (std::uint32_t t : triangles) {
        const Box grown{boxes[t].lo - pad, boxes[t].hi + pad};
        each_cell(grown, [&](std::size_t c) {
          if (pass == 0) {
            ++start_[c + 1];
          } else {
            items_[fill_[c]++] = t;
          }
        });
      }
      if (pass == 0) {
        for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
        items_.resize(start_.back());
        fill_.assign(start_.begin(), start_.end() - 1);
      }
    }
  }

  // Calls `f` once for every triangle bucketed in a cell that `box` touches.
  template <typename F>
  void visit(const Box& box, std::vector<std::uint32_t>& stamp, std::uint32_t& query, F f) const {
    ++query;
    each_cell(box, [&](std::size_t c) {
      for (std::uint32_t i = start_[c]; i < start_[c + 1]; ++i) {
        const std::uint32_t t = items_[i];
        if (stamp[t] == query) continue;
        stamp[t] = query;
        f(t);
      }
    });
  }

 private:
  int index(double x, int a) const {
    return std::clamp(static_cast<int>(std::floor((x - lo_[a]) * scale_[a])), 0, n_ - 1);
  }

  template <typename F>
  void each_cell(const Box& box, F f) const {
    const int x0 = index(box.lo.x, 0), x1 = index(box.hi.x, 0), y0 = index(box.lo.y, 1),
              y1 = index(box.hi.y, 1);
    const int z0 = index(box.lo.z, 2), z1 = index(box.hi.z, 2);
    for (int z = z0; z <= z1; ++z) {
      for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) f(static_cast<std::size_t>((z * n_ + y) * n_ + x));
      }
    }
  }

  int n_ = 1;
  glm::dvec3 lo_{0.0}, scale_{0.0};
  std::vector<std::uint32_t> start_, items_, fill_;
};

struct Part {
  std::vector<std::uint32_t> triangles;
  Box box{glm::dvec3(1e300), glm::dvec3(-1e300)};
  bool closed = false;
  Grid grid;
};

// What the tests against one mesh share.
struct Scene {
  const std::vector<Tri>& tris;
  const std::vector<Box>& boxes;
  double margin;
  std::vector<std::uint32_t> stamp;
  std::uint32_t query = 0;
};

// No point of `t` comes within the margin of the surface of `part`.
bool clear_of(const Tri& t, const Box& tbox, const Part& part, Scene& scene) {
  bool clear = true;
  const Box grown{tbox.lo - scene.margin, tbox.hi + scene.margin};
  part.grid.visit(grown, scene.stamp, scene.query, [&](std::uint32_t k) {
    clear = clear &&
            !(boxes_overlap(tbox, scene.boxes[k], scene.margin) && !apart(t, scene.tris[k], scene.margin));
  });
  return clear;
}

// `o` lies in the solid bounded by `part`, by the parity of a ray's crossings; a ray that grazes
// an edge gives way to the next, and when all are in doubt the answer is no.
bool point_inside(const glm::dvec3& o, const Part& part, Scene& scene) {
  constexpr double slack = 1e-6;
  for (const Ray ray : {Ray{0, 1.0}, Ray{1, 1.0}, Ray{2, 1.0}, Ray{0, -1.0}, Ray{1, -1.0}, Ray{2, -1.0}}) {
    const int a = ray.axis;
    // The ray's path through the part's box, as a thin box for the grid.
    Box path{o - slack, o + slack};
    if (ray.sign > 0.0) {
      path.hi[a] = std::max(part.box.hi[a], o[a]);
    } else {
      path.lo[a] = std::min(part.box.lo[a], o[a]);
    }
    bool inside = false, sure = true;
    part.grid.visit(path, scene.stamp, scene.query, [&](std::uint32_t k) {
      const Box& box = scene.boxes[k];
      if (!sure || !boxes_overlap(path, box, 0.0)) return;
      const Crossing crossing = ray_crossing(ray, o, scene.tris[k], scene.margin);
      if (crossing == Crossing::unsure) sure = false;
      if (crossing == Crossing::once) inside = !inside;
    });
    if (sure) return inside;
  }
  return false;
}

}  // namespace

std::size_t remove_enclosed_triangles(engine::render::Mesh& mesh, float margin) {
  const std::size_t count = mesh.indices.size() / 3;
  if (count == 0 || mesh.indices.size() % 3 != 0 || mesh.validate()) return 0;
  const std::vector<std::uint32_t> ids = position_ids(mesh.positions);
  std::vector<std::uint32_t> parent(mesh.positions.size());
  std::iota(parent.begin(), parent.end(), 0u);
  const auto corner = [&](std::size_t t, int i) {
    return ids[mesh.indices[3 * t + static_cast<std::size_t>(i)]];
  };
  for (std::size_t t = 0; t < count; ++t) {
    for (int i = 1; i < 3; ++i) parent[find_root(parent, corner(t, 0))] = find_root(parent, corner(t, i));
  }
  std::vector<Tri> tris(count);
  std::vector<Box> boxes(count);
  std::vector<std::uint32_t> part_of(count);
  std::vector<Part> parts;
  std::unordered_map<std::uint32_t, std::uint32_t> part_index;
  for (std::size_t t = 0; t < count; ++t) {
    for (int i = 0; i < 3; ++i)
      tris[t][i] = glm::dvec3(mesh.positions[mesh.indices[3 * t + static_cast<std::size_t>(i)]]);
    boxes[t] = box_of(tris[t]);
    const auto [it, fresh] =
        part_index.emplace(find_root(parent, corner(t, 0)), static_cast<std::uint32_t>(parts.size()));
    if (fresh) parts.emplace_back();
    Part& p = parts[it->second];
    part_of[t] = it->second;
    p.triangles.push_back(static_cast<std::uint32_t>(t));
    p.box = {glm::min(p.box.lo, boxes[t].lo), glm::max(p.box.hi, boxes[t].hi)};
  }
  if (parts.size() < 2) return 0;
  for (Part& p : parts) {
    std::unordered_map<std::uint64_t, std::uint32_t> edges;
    for (std::uint32_t t : p.triangles) {
      for (int i = 0; i < 3; ++i) {
        const std::uint32_t a = corner(t, i), b = corner(t, (i + 1) % 3);
        if (a != b) ++edges[(std::uint64_t{std::min(a, b)} << 32) | std::max(a, b)];
      }
    }
    p.closed = std::all_of(edges.begin(), edges.end(), [](const auto& e) { return e.second % 2 == 0; });
  }
  const double m = margin;
  Scene scene{tris, boxes, m, std::vector<std::uint32_t>(count, 0), 0};
  std::vector<std::uint32_t> closed;
  for (std::uint32_t p = 0; p < parts.size(); ++p) {
    if (!parts[p].closed) continue;
    closed.push_back(p);
    parts[p].grid.build(parts[p].box, parts[p].triangles, boxes, m + 1e-5);
  }
  // Whether a position lies inside a closed part, worked out once: -1 not yet known.
  std::vector<std::int8_t> inside(mesh.positions.size() * closed.size(), -1);
  const auto corner_inside = [&](std::size_t t, int i, std::size_t c) {
    std::int8_t& known = inside[corner(t, i) * closed.size() + c];
    if (known < 0)
      known = point_inside(tris[t][static_cast<std::size_t>(i)], parts[closed[c]], scene) ? 1 : 0;
    return known == 1;
  };
  std::vector<std::uint32_t> kept_indices;
  kept_indices.reserve(mesh.indices.size());
  std::size_t removed = 0;
  for (std::size_t t = 0; t < count; ++t) {
    bool hidden = false;
    for (std::size_t c = 0; c < closed.size() && !hidden; ++c) {
      const Part& part = parts[closed[c]];
      // Clear of the surface, a triangle is wholly inside or wholly outside, as its corners say.
      hidden = closed[c] != part_of[t] && box_inside(boxes[t], part.box, m) && corner_inside(t, 0, c) &&
               corner_inside(t, 1, c) && corner_inside(t, 2, c) && clear_of(tris[t], boxes[t], part, scene);
    }
    if (hidden) {
      ++removed;
      continue;
    }
    kept_indices.insert(kept_indices.end(), mesh.indices.begin() + static_cast<std::ptrdiff_t>(3 * t),
                        mesh.indices.begin() + static_cast<std::ptrdiff_t>(3 * t + 3));
  }
  if (removed == 0) return 0;
  // Vertices renumbered in their old order, so the draw's vertex reuse stays as it was.
  std::vector<std::uint32_t> remap(mesh.positions.size(), UINT32_MAX);
  for (std::uint32_t v : kept_indices) remap[v] = 0;
  std::vector<std::uint32_t> kept;
  for (std::uint32_t v = 0; v < remap.size(); ++v) {
    if (remap[v] == 0) {
      remap[v] = static_cast<std::uint32_t>(kept.size());
      kept.push_back(v);
    }
  }
  for (std::uint32_t& i : kept_indices) i = remap[i];
  mesh.indices = std::move(kept_indices);
  engine::mesh::gather_vertices(mesh, kept);
  return removed;
}

}  // namespace kestrune::visuals::meshgen
