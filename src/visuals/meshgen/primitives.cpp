/*
 * Boxes are assembled from faces, edge strips and corner triangles, and struts are such boxes
 * built along z and turned to their direction. A strut chain only calls strut() for each pair of
 * points with a shrinking section. Lathed shapes write their vertices and indices directly, one
 * separate band per profile segment, then add the caps. All of them keep triangles
 * counter-clockwise seen from outside, either by construction or by testing a cross product
 * against the outward direction.
 */
#include "visuals/meshgen/primitives.hpp"

#include "visuals/meshgen/expect.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cmath>

namespace kestrune::visuals::meshgen {
namespace {

constexpr glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
constexpr float two_pi = 6.2831855f;

void bevel_faces(MeshBuilder& m, glm::vec3 h, float b) {
  for (int j = 0; j < 3; ++j) {
    // Taking the axes in cyclic order makes u x v point along +j, so c0, c1, c2, c3 runs
    // counter-clockwise seen from the positive side. The negative side needs the reverse order.
    const int u = (j + 1) % 3;
    const int v = (j + 2) % 3;
    for (float s : {-1.0f, 1.0f}) {
      const glm::vec3 c = axes[j] * (s * h[j]);
      const glm::vec3 du = axes[u] * (h[u] - b);
      const glm::vec3 dv = axes[v] * (h[v] - b);
      const glm::vec3 c0 = c - du - dv, c1 = c + du - dv, c2 = c + du + dv, c3 = c - du + dv;
      if (s > 0.0f) {
        m.quad(c0, c1, c2, c3);
      } else {
        m.quad(c0, c3, c2, c1);
      }
    }
  }
}

void bevel_edges(MeshBuilder& m, glm::vec3 h, float b) {
  for (int i = 0; i < 3; ++i) {
    const glm::vec3 a = axes[i], a2 = axes[(i + 1) % 3], w = axes[(i + 2) % 3];
    const float ha = h[i], ha2 = h[(i + 1) % 3], e = h[(i + 2) % 3] - b;
    for (float sa : {-1.0f, 1.0f}) {
      for (float sa2 : {-1.0f, 1.0f}) {
        // p2 lies on the rim of the face along a, p1 on that of the face along a2. With half
        // extents 1 and b = 0.1 they are (1, 0.9) and (0.9, 1), and the strip between them is the
        // chamfer.
        const glm::vec3 p2 = a * (sa * ha) + a2 * (sa2 * (ha2 - b));
        const glm::vec3 p1 = a * (sa * (ha - b)) + a2 * (sa2 * ha2);
        const glm::vec3 q0 = p2 - w * e, q1 = p2 + w * e, q2 = p1 + w * e, q3 = p1 - w * e;
        const glm::vec3 outward = a * sa + a2 * sa2;
        if (glm::dot(glm::cross(q1 - q0, q3 - q0), outward) > 0.0f) {
          m.quad(q0, q1, q2, q3);
        } else {
          m.quad(q0, q3, q2, q1);
        }
      }
    }
  }
}

void bevel_corners(MeshBuilder& m, glm::vec3 h, float b) {
  for (float sx : {-1.0f, 1.0f}) {
    for (float sy : {-1.0f, 1.0f}) {
      for (float sz : {-1.0f, 1.0f}) {
        const glm::vec3 x{sx * h.x, sy * (h.y - b), sz * (h.z - b)};
        const glm::vec3 y{sx * (h.x - b), sy * h.y, sz * (h.z - b)};
        const glm::vec3 z{sx * (h.x - b), sy * (h.y - b), sz * h.z};
        // Each sign flip mirrors the corner and reverses its winding, so the order is chosen by
        // testing against the outward diagonal.
        if (glm::dot(glm::cross(y - x, z - x), glm::vec3(sx, sy, sz)) > 0.0f) {
          m.triangle(x, y, z);
        } else {
          m.triangle(x, z, y);
        }
      }
    }
  }
}

// The frame of an object at the origin looking along `d` with the reference `up`.
glm::quat looking_along(glm::vec3 d, glm::vec3 up) {
  // The frame looks down its negative z, so its z column is the reverse of d. A bar is symmetric,
  // so either end may lead.
  const glm::vec3 back = -d;
  const glm::vec3 right = normalize_or_up(glm::cross(d, up));
  const glm::vec3 local_up = glm::cross(back, right);
  return glm::quat_cast(glm::mat3(right, local_up, back));
}

void lathe_cap(MeshBuilder& m, glm::vec2 point, std::uint32_t segments, float normal_y) {
  const float r = point.x, y = point.y;
  const glm::vec3 n{0.0f, normal_y, 0.0f};
  const std::uint32_t centre = m.vertex({0.0f, y, 0.0f}, n);
  // The ring's first position is repeated at the end, so ring + 1 stays valid for the last segment
  // without wrapping.
  for (std::uint32_t k = 0; k <= segments; ++k) {
    const float theta = static_cast<float>(k) / static_cast<float>(segments) * two_pi;
    m.vertex({r * std::cos(theta), y, r * std::sin(theta)}, n);
  }
  for (std::uint32_t k = 0; k < segments; ++k) {
    const std::uint32_t ring = centre + 1 + k;
    if (normal_y < 0.0f) {
      m.indices.insert(m.indices.end(), {centre, ring, ring + 1});
    } else {
      m.indices.insert(m.indices.end(), {centre, ring + 1, ring});
    }
  }
}

}  // namespace

void bevel_box(MeshBuilder& builder, glm::vec3 size, float bevel) {
  const glm::vec3 h = size / 2.0f;
  // The cap keeps at least a tenth of each half extent flat. A box 0.2 thick has a half extent of
  // 0.1, so its bevel stops at 0.09 and opposite chamfers cannot cross.
  const float b = std::min(bevel, 0.9f * std::min({h.x, h.y, h.z}));
  bevel_faces(builder, h, b);
  bevel_edges(builder, h, b);
  bevel_corners(builder, h, b);
}

void strut(MeshBuilder& builder, glm::vec3 from, glm::vec3 to, float width, float depth, float bevel) {
  const float length = glm::length(to - from);
  if (length < 0.0001f) return;
  MeshBuilder bar(builder.uv_scale);
  bar.color = builder.color;
  bevel_box(bar, {width, depth, length}, bevel);
  const glm::vec3 d = (to - from) / length;
  // Near the vertical the usual up vector is almost parallel to d and their cross product would
  // vanish, so x takes over.
  const glm::vec3 up = std::abs(d.y) > 0.95f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
  builder.append(bar, (from + to) / 2.0f, looking_along(d, up));
}

void strut_chain(MeshBuilder& builder, std::span<const glm::vec3> points, float width, float depth,
                 float end_factor) {
  const std::size_t n = points.size();
  if (n < 2) return;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const glm::vec3 d = normalize_or(points[i + 1] - points[i], {1.0f, 0.0f, 0.0f});
    // With 5 points and an end factor of 0.5 the four bars get 1, 0.875, 0.75 and 0.625; the end
    // factor itself is not reached.
    const float f = 1.0f - (static_cast<float>(i) / static_cast<float>(n - 1)) * (1.0f - end_factor);
    // Both ends are lengthened to close the notch at bends. A repeated point therefore still
    // yields a stub 0.02 long, along x.
    strut(builder, points[i] - 0.01f * d, points[i + 1] + 0.01f * d, width * f, depth * f, 0.006f);
  }
}

void lathe(MeshBuilder& builder, std::span<const glm::vec2> profile, std::uint32_t segments, bool cap_last,
           bool cap_first) {
  expect(segments >= 1, "lathe needs at least one segment");
  segments = std::min(segments, max_lathe_segments);
  if ((cap_last || cap_first) && profile.empty()) expect(false, "profile");
  float r_max = 0.01f;
  // The widest radius sets the horizontal texture scale for every band, so u matches across
  // creases while narrower parts show the texture squeezed.
  for (glm::vec2 p : profile) r_max = std::max(r_max, p.x);
  const float s = builder.uv_scale;
  float along = 0.0f;
  for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
    const float r0 = profile[i].x, y0 = profile[i].y, r1 = profile[i + 1].x, y1 = profile[i + 1].y;
    const float len = std::sqrt((r1 - r0) * (r1 - r0) + (y1 - y0) * (y1 - y0));
    const float inv = 1.0f / len;
    float nr = 1.0f, ny = 0.0f;
    if (std::isfinite(inv) && inv > 0.0f) {
      // This is the profile direction turned outwards, so points must run upwards for an outer
      // wall to face out. Segments of no length keep the radial default instead of dividing by
      // zero.
      nr = (y1 - y0) / len;
      ny = -(r1 - r0) / len;
    }
    // Each band owns its vertices, which keeps the crease to the next one sharp. It has segments +
    // 1 columns so that u can reach a full turn at the seam.
    const auto first = static_cast<std::uint32_t>(builder.vertex_count());
    for (std::uint32_t k = 0; k <= segments; ++k) {
      const float theta = static_cast<float>(k) / static_cast<float>(segments) * two_pi;
      const float c = std::cos(theta), sn = std::sin(theta);
      const glm::vec3 n = normalize_or_up({nr * c, ny, nr * sn});
      const float u = theta * r_max / s;
      builder.vertex({r0 * c, y0, r0 * sn}, n, glm::vec2(u, along / s));
      builder.vertex({r1 * c, y1, r1 * sn}, n, glm::vec2(u, (along + len) / s));
    }
    for (std::uint32_t k = 0; k < segments; ++k) {
      const std::uint32_t d = first + 2 * k;
      builder.indices.insert(builder.indices.end(), {d, d + 1, d + 3, d, d + 3, d + 2});
    }
    along += len;
  }
  // An end that already narrows to the axis needs no cap.
  if (cap_first && profile.front().x > 0.0001f) lathe_cap(builder, profile.front(), segments, -1.0f);
  if (cap_last && profile.back().x > 0.0001f) lathe_cap(builder, profile.back(), segments, 1.0f);
}

}  // namespace kestrune::visuals::meshgen
