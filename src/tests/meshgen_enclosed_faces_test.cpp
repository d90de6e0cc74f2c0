/*
 * Checks that removing enclosed triangles takes away what lies hidden inside another closed part
 * and changes nothing else. Small shapes with known answers come first, then two overlapping balls
 * judged triangle by triangle, then a real tree compared corner by corner. The last test renders
 * plants whole and trimmed and expects equal pixels. The helpers at the top build meshes of bare
 * positions and indices, and joined puts them into one mesh without sharing vertices, so each
 * stays a part of its own.
 */
#include "visuals/meshgen/enclosed_faces.hpp"

#include "config/hex_color.hpp"
#include "visuals/flora/broadleaf.hpp"
#include "visuals/flora/trees.hpp"

#include "engine/mesh/shapes.hpp"
#include "engine/render/renderer.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::render::Mesh;
using kestrune::visuals::meshgen::remove_enclosed_triangles;

// Positions and indices only: what the removal looks at.
Mesh sphere(glm::vec3 centre, float radius, std::uint32_t subdivisions = 2) {
  Mesh s = *engine::mesh::icosphere(radius, subdivisions);
  Mesh m;
  for (const glm::vec3& p : s.positions) m.positions.push_back(p + centre);
  m.indices = s.indices;
  return m;
}

// The upper half of a sphere: open along its rim.
Mesh dome(glm::vec3 centre, float radius) {
  Mesh s = sphere(centre, radius);
  Mesh m;
  // All positions are kept, so the sphere's indices stay valid; the lower ones are simply no
  // longer used.
  m.positions = s.positions;
  for (std::size_t t = 0; t < s.indices.size(); t += 3) {
    // One corner below the centre is enough to drop the triangle. The tolerance keeps triangles
    // along the rim, whose corners may round to slightly below it.
    const bool low = std::any_of(s.indices.begin() + static_cast<std::ptrdiff_t>(t),
                                 s.indices.begin() + static_cast<std::ptrdiff_t>(t + 3),
                                 [&](std::uint32_t i) { return s.positions[i].y < centre.y - 1e-4f; });
    if (!low)
      m.indices.insert(m.indices.end(), s.indices.begin() + static_cast<std::ptrdiff_t>(t),
                       s.indices.begin() + static_cast<std::ptrdiff_t>(t + 3));
  }
  return m;
}

// A flat square of side 2h in the plane y = height, two triangles.
Mesh square(glm::vec3 centre, float h) {
  Mesh m;
  m.positions = {centre + glm::vec3(-h, 0, -h), centre + glm::vec3(h, 0, -h), centre + glm::vec3(h, 0, h),
                 centre + glm::vec3(-h, 0, h)};
  // Both triangles are wound to face up, along +Y.
  m.indices = {0, 2, 1, 0, 3, 2};
  return m;
}

Mesh joined(std::initializer_list<Mesh> parts) {
  Mesh m;
  for (const Mesh& p : parts) {
    // Must be read before the part's positions are added: it is the index that the part's first
    // vertex will get.
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    m.positions.insert(m.positions.end(), p.positions.begin(), p.positions.end());
    for (std::uint32_t i : p.indices) m.indices.push_back(i + base);
  }
  return m;
}

using Corners = std::array<glm::vec3, 3>;

// Spells each triangle out as three positions, so that meshes can be compared even after their
// vertices are renumbered.
std::vector<Corners> triangles(const Mesh& m) {
  std::vector<Corners> out;
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    out.push_back({m.positions[m.indices[t]], m.positions[m.indices[t + 1]], m.positions[m.indices[t + 2]]});
  }
  return out;
}

TEST(EnclosedFaces, DropsWhatLiesInsideAnotherClosedPartAndNothingElse) {
  struct Case {
    std::string name;
    Mesh mesh;
    std::size_t removed;
  };
  const std::size_t ball = sphere({}, 1.0f).indices.size() / 3;
  // The squares' corners decide their cases. At height 0.2 with half side 0.3 they lie 0.47 from
  // the centre, inside the ball; with half side 0.9 they lie 1.29 away, outside it. Under the
  // box's lid at height 1, a gap of 0.01 counts as inside and a gap of 0.001 does not. The balls
  // side by side are 1.2 apart with radii of 0.5, so they don't touch.
  const Case cases[] = {
      {"a ball inside a ball", joined({sphere({}, 1.0f), sphere({0.1f, 0, 0}, 0.5f)}), ball},
      {"a square inside a ball: open parts can be hidden",
       joined({sphere({}, 1.0f), square({0, 0.2f, 0}, 0.3f)}), 2},
      {"a ball inside an open dome hides nothing", joined({dome({}, 1.0f), sphere({0, 0.4f, 0}, 0.3f)}), 0},
      {"a square through the surface", joined({sphere({}, 1.0f), square({0, 0.2f, 0}, 0.9f)}), 0},
      {"a square just inside a box's lid",
       joined({engine::mesh::box(glm::vec3(1.0f)), square({0, 0.99f, 0}, 0.5f)}), 2},
      {"a square closer to the lid than the margin",
       joined({engine::mesh::box(glm::vec3(1.0f)), square({0, 0.999f, 0}, 0.5f)}), 0},
      {"balls side by side", joined({sphere({-0.6f, 0, 0}, 0.5f), sphere({0.6f, 0, 0}, 0.5f)}), 0},
      {"one closed part alone", sphere({}, 1.0f), 0},
  };
  for (const Case& c : cases) {
    // Works on a copy, so the untouched mesh is still there to compare index counts with.
    Mesh m = c.mesh;
    EXPECT_EQ(remove_enclosed_triangles(m), c.removed) << c.name;
    EXPECT_EQ(m.indices.size(), c.mesh.indices.size() - 3 * c.removed) << c.name;
    // validate gives something true when it finds a problem, so false means the mesh is still well
    // formed.
    EXPECT_FALSE(m.validate()) << c.name;
  }
}

// Two overlapping balls: every removed triangle has its corners within the other ball, and every
// triangle wholly within the ball inscribed in the other's facets is removed.
TEST(EnclosedFaces, OverlappingPartsLoseExactlyTheirBuriedTriangles) {
  // The centres are 0.7 apart with radii of 0.6, so the balls overlap by 0.5 along the x axis.
  const glm::vec3 a{-0.35f, 0.0f, 0.0f}, b{0.35f, 0.0f, 0.0f};
  const float r = 0.6f;
  Mesh m = joined({sphere(a, r), sphere(b, r)});
  const auto before = triangles(m);
  // The distance from a ball's centre to its nearest facet.
  float inscribed = r;
  // A facet's corners lie on the sphere but its middle lies further in. The length of a corner
  // projected on the facet's normal is the distance from the centre to its plane.
  for (const Corners& t : triangles(sphere({}, r))) {
    inscribed =
        std::min(inscribed, std::fabs(glm::dot(glm::normalize(glm::cross(t[1] - t[0], t[2] - t[0])), t[0])));
  }
  ASSERT_GT(remove_enclosed_triangles(m), 0u);
  const auto after = triangles(m);
  std::size_t kept = 0;
  // Both balls have the same number of triangles and joined keeps their order, so the first half
  // belongs to ball a.
  const std::size_t half = before.size() / 2;
  for (std::size_t i = 0; i < before.size(); ++i) {
    const glm::vec3 other = i < half ? b : a;
    // Walks both lists together: a triangle equal to the next one kept has survived, and any other
    // was removed.
    const bool survived = kept < after.size() && after[kept] == before[i];
    kept += survived;
    const auto within = [&](float radius) {
      return std::all_of(before[i].begin(), before[i].end(),
                         [&](glm::vec3 p) { return glm::distance(p, other) < radius; });
    };
    // Between the two radii either outcome is accepted, since there a corner may lie inside the
    // round ball but outside its flat facets.
    if (survived) {
      EXPECT_FALSE(within(inscribed - 0.01f)) << "buried triangle " << i << " kept";
    } else {
      EXPECT_TRUE(within(r * 1.0001f)) << "removed triangle " << i << " reaches out of the other ball";
    }
  }
  // A changed or moved triangle would stop the walk from matching, and kept would then fall short
  // of the full list.
  EXPECT_EQ(kept, after.size()) << "kept triangles changed or reordered";
}

// A real tree: the kept triangles keep every corner's attributes, winding and order, and no
// vertex is left unused.
TEST(EnclosedFaces, KeptTrianglesKeepTheirCornersAndOrder) {
  const Mesh tree =
      kestrune::visuals::flora::broadleaf_tree_mesh(kestrune::config::parse_hex_color("#3E6A2A"), 2);
  Mesh m = tree;
  const std::size_t removed = remove_enclosed_triangles(m);
  // More than a fifth of the tree's triangles must go, so the checks below have real removals to
  // judge.
  ASSERT_GT(removed, tree.indices.size() / 3 / 5);
  ASSERT_FALSE(m.validate());
  // Compared exactly, without tolerance: kept corners must be copied, not computed again.
  struct Corner {
    glm::vec3 p, n;
    glm::vec2 uv;
    glm::vec4 c;
    bool operator==(const Corner&) const = default;
  };
  const auto corner = [](const Mesh& mesh, std::uint32_t i) {
    return Corner{mesh.positions[i], mesh.normals[i], mesh.uv0[i], mesh.colors[i]};
  };
  // Moves forward through the tree and is never reset, so kept triangles have to appear in their
  // old order and each old triangle can match once.
  std::size_t t = 0;
  for (std::size_t k = 0; k < m.indices.size(); k += 3) {
    bool found = false;
    while (!found && t < tree.indices.size()) {
      found = true;
      // Corner i is compared with corner i, so a flipped or rotated triangle doesn't match.
      for (int i = 0; i < 3; ++i)
        found = found && corner(m, m.indices[k + i]) == corner(tree, tree.indices[t + i]);
      t += 3;
    }
    ASSERT_TRUE(found) << "kept triangle " << k / 3 << " is not an original triangle in order";
  }
  std::vector<bool> used(m.positions.size(), false);
  for (std::uint32_t i : m.indices) used[i] = true;
  EXPECT_TRUE(std::all_of(used.begin(), used.end(), [](bool u) { return u; }));
  EXPECT_EQ(m.indices.size(), tree.indices.size() - 3 * removed);
}

// The pieces that lose most look the same from every side, lit and shadowed, as they did whole.
TEST(EnclosedFaces, ScenePiecesLookTheSameFromEveryViewWithoutTheirBuriedTriangles) {
  using namespace engine::render;
  using kestrune::config::parse_hex_color;
  namespace flora = kestrune::visuals::flora;
  std::string error;
  auto context = GpuContext::create_offscreen(error);
  // A machine without a GPU context skips the test, but a context that can't give a renderer fails
  // it.
  if (!context) GTEST_SKIP() << "no offscreen GPU context: " << error;
  auto renderer = Renderer::create(*context, error);
  ASSERT_TRUE(renderer) << error;
  const Mesh pieces[] = {flora::broadleaf_tree_mesh(parse_hex_color("#3E6A2A"), 1),
                         flora::shrub_mesh(parse_hex_color("#355E26"), 2),
                         flora::conifer_mesh(parse_hex_color("#23452A"), parse_hex_color("#4E7A36"), 3)};
  // The fourth eye is below the ground. The last is almost overhead, and its 0.3 along z keeps the
  // view from running parallel to the up vector, where lookAt has no sideways direction.
  const glm::vec3 eyes[] = {
      {0.0f, 4.5f, 3.0f}, {3.2f, 2.8f, -1.5f}, {-3.4f, 1.2f, 0.4f}, {0.6f, -1.5f, 3.0f}, {0.0f, 5.5f, 0.3f}};
  for (std::size_t k = 0; k < std::size(pieces); ++k) {
    RenderAssets assets;
    Mesh trimmed = pieces[k];
    ASSERT_GT(remove_enclosed_triangles(trimmed), 0u) << k;
    const auto whole = assets.meshes.add(pieces[k]);
    const auto cut = assets.meshes.add(std::move(trimmed));
    StandardMaterial matte;
    matte.perceptual_roughness = 0.9f;
    const auto material = assets.materials.add(matte);
    // Gives the piece something to cast its shadow on, so a hole that lets light through can show
    // up there as well.
    const auto ground = assets.meshes.add(engine::mesh::plane(4.0f, 4.0f));
    const auto target = assets.images.add(Image::target(160, 160));
    for (const glm::vec3& eye : eyes) {
      // Draws one frame with the given mesh and reads it back. Both pictures use the same target,
      // so the pixels have to be read before the next call.
      const auto look = [&](const Handle<Mesh>& mesh) {
        Frame f;
        // lookAt gives the view matrix, from world to camera; the camera wants its placement in
        // the world, which is the inverse.
        f.camera.world = glm::inverse(glm::lookAt(eye, glm::vec3(0, 1.0f, 0), glm::vec3(0, 1, 0)));
        f.ambient.brightness = 400.0f;
        f.target = target;
        DirectionalLight sun;
        sun.shadows_enabled = true;
        f.suns.push_back({sun, glm::normalize(glm::vec3(-0.4f, -1.0f, -0.3f))});
        f.draws.push_back({mesh, material, glm::mat4(1.0f)});
        // Left out for the eye below, where the ground would lie between the eye and the piece.
        if (eye.y > 0.0f) f.draws.push_back({ground, material, glm::mat4(1.0f)});
        renderer->render(assets, f);
        return renderer->read_pixels(target);
      };
      const auto before = look(whole);
      const auto after = look(cut);
      ASSERT_EQ(before.size(), after.size());
      int covered = 0, differing = 0;
      for (std::size_t i = 0; i < before.size(); i += 4) {
        // Counts pixels that differ from the first one, taken as background. Two blank pictures
        // would be equal too, so more than 1000 of the 25600 pixels must show something.
        covered += before[i] != before[0] || before[i + 1] != before[1] || before[i + 2] != before[2];
        // Counts colour channels, not pixels, and leaves out alpha.
        for (std::size_t c = 0; c < 3; ++c) differing += before[i + c] != after[i + c];
      }
      EXPECT_GT(covered, 1000) << "piece " << k << " seen from " << eye.x << ", " << eye.y << ", " << eye.z;
      EXPECT_EQ(differing, 0) << "piece " << k << " seen from " << eye.x << ", " << eye.y << ", " << eye.z;
    }
  }
}

}  // namespace
