// A frame with nothing drawn takes a short way; it must look exactly as the full way would.
#include "render_fixture.hpp"

#include <glm/gtc/matrix_transform.hpp>

using namespace render_test;

namespace {

TEST_F(RenderFixture, AnEmptyFrameLooksLikeAFrameWhoseDrawsAreAllCulled) {
  struct Case {
    const char* name;
    Tonemapping tonemapping;
    float exposure;
  };
  const Case cases[] = {
      {"plain", Tonemapping::None, 0.0f},
      {"agx and exposure", Tonemapping::AgX, 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame empty = basic_frame();
    empty.camera.clear_color = Color::srgb(0.55f, 0.3f, 0.8f);
    empty.camera.tonemapping = c.tonemapping;
    empty.camera.grading.exposure = c.exposure;
    // The same view with one cube behind the camera: the full path, drawing nothing.
    Frame culled = empty;
    culled.draws.push_back({assets.meshes.add(cube_mesh()), material(Color::white()),
                            glm::translate(glm::mat4(1.0f), glm::vec3(0, 3, 40))});
    const Pixels full = draw(culled, 64, 36);
    ASSERT_EQ(last_stats.culled, 1u);
    const Pixels quick = draw(empty, 64, 36, "empty_frame");
    int differing = 0;
    for (std::size_t i = 0; i < quick.rgba.size(); ++i)
      differing += std::abs(quick.rgba[i] - full.rgba[i]) > 1;
    EXPECT_EQ(differing, 0) << "first pixel " << quick.at(0, 0).r << " against " << full.at(0, 0).r;
  }
}

}  // namespace
