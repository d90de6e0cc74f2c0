// GPU copies of meshes: a moved mesh keeps everything the draws read from it.
#include "render/gl/gl_resources.hpp"
#include "render_fixture.hpp"

namespace render_test {
namespace {

using engine::render::gl::GpuMesh;

// Every optional stream present, so each flag reads true.
Mesh full_mesh() {
  Mesh m = cube_mesh(0.75f);
  const std::size_t n = m.positions.size();
  m.colors.assign(n, glm::vec4(1.0f));
  m.tangents.assign(n, glm::vec4(1, 0, 0, 1));
  m.joints.assign(n, glm::u16vec4(0));
  m.weights.assign(n, glm::vec4(1, 0, 0, 0));
  return m;
}

struct Seen {
  GLuint vao, vertices, indices;
  std::uint32_t element_count;
  bool indexed, has_normals, has_uv, has_colors, has_tangents, has_skin;
  glm::vec3 min, max;
  bool operator==(const Seen&) const = default;
};
Seen seen(const GpuMesh& g) {
  return {g.vao.id(),   g.vertices.id(), g.indices.id(), g.element_count, g.indexed,    g.has_normals,
          g.has_uv,     g.has_colors,    g.has_tangents, g.has_skin,      g.bounds.min, g.bounds.max};
}

class GlResources : public RenderFixture {};

TEST_F(GlResources, MovingAMeshKeepsEveryFieldAndEmptiesTheSource) {
  const Seen empty = seen(GpuMesh{});
  struct Case {
    const char* name;
    bool assign;  // move-assign over an uploaded mesh rather than move-construct
  };
  for (const Case& c : {Case{"construct", false}, Case{"assign", true}}) {
    SCOPED_TRACE(c.name);
    GpuMesh source;
    std::string error;
    ASSERT_TRUE(upload_mesh(full_mesh(), source, error)) << error;
    const Seen before = seen(source);
    ASSERT_TRUE(before.has_skin && before.has_tangents && before.has_colors && before.indexed);
    ASSERT_NE(before.vao, 0u);
    if (c.assign) {
      GpuMesh target;
      ASSERT_TRUE(upload_mesh(plane_mesh(1.0f), target, error)) << error;
      target = std::move(source);
      EXPECT_EQ(seen(target), before);
    } else {
      const GpuMesh target(std::move(source));
      EXPECT_EQ(seen(target), before);
    }
    // The GL names went with the move, so the source deletes nothing.
    EXPECT_EQ(source.vao.id(), empty.vao);
    EXPECT_EQ(source.vertices.id(), empty.vertices);
    EXPECT_EQ(source.indices.id(), empty.indices);
  }
}

}  // namespace
}  // namespace render_test
