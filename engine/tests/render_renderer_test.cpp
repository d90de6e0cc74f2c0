#include "render_fixture.hpp"

#include "render/gl/gl_renderer.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <string_view>

using namespace render_test;

namespace {

SunLight sun(glm::vec3 direction, float lux = 10000.0f, bool shadows = false) {
  SunLight s;
  s.direction = glm::normalize(direction);
  s.light.illuminance = lux;
  s.light.shadows_enabled = shadows;
  return s;
}

void expect_rgba_near(glm::ivec4 actual, glm::ivec4 expected, int tolerance = 2) {
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
}

}  // namespace

TEST_F(RenderFixture, LitCubeIsBrighterOnTheSideFacingTheSun) {
  Frame f = basic_frame({3, 2.5f, 3});
  f.suns.push_back(sun({-1, -0.2f, 0}));  // arrives from +X
  f.draws.push_back(
      {assets.meshes.add(cube_mesh()), material(Color::srgb(0.8f, 0.8f, 0.8f)), glm::mat4(1.0f)});
  Pixels p = draw(f, 320, 180, "lit_cube");
  auto luma_at = [&](glm::vec3 w) {
    const glm::vec2 px = *world_to_viewport(f.camera, glm::vec2(320, 180), w);
    return p.luma(static_cast<std::uint32_t>(px.x), static_cast<std::uint32_t>(px.y));
  };
  const float lit = luma_at({0.5f, 0, 0}), unlit = luma_at({0, 0, 0.5f});
  EXPECT_GT(lit, unlit + 40.0f) << "+X face " << lit << ", +Z face " << unlit;
  EXPECT_GT(unlit, 5.0f) << "ambient light keeps the shaded side visible";
}

TEST_F(RenderFixture, PointLightBrightensTheGroundNearIt) {
  Frame f = basic_frame({0, 6, 6});
  f.draws.push_back(
      {assets.meshes.add(plane_mesh(5)), material(Color::srgb(0.7f, 0.7f, 0.7f)), glm::mat4(1.0f)});
  const float before = draw(f).luma(80, 45);
  f.point_lights.push_back({PointLight{Color::white(), 40000.0f, 8.0f}, glm::vec3(0, 1, 0)});
  Pixels p = draw(f, 160, 90, "point_light");
  EXPECT_GT(p.luma(80, 45), before + 30.0f);
  EXPECT_GT(p.luma(80, 45), p.luma(5, 85) + 20.0f) << "the light falls off with distance";
}

TEST_F(RenderFixture, ShadowDarkensTheGroundBelowACaster) {
  Frame f = basic_frame({0, 8, 8});
  f.suns.push_back(sun({0.0f, -1.0f, 0.0001f}, 10000.0f, true));
  f.suns[0].light.cascades = build_cascades(2, 0.1f, 60.0f, 15.0f, 0.2f);
  const auto grey = material(Color::srgb(0.7f, 0.7f, 0.7f));
  f.draws.push_back({assets.meshes.add(plane_mesh(6)), grey, glm::mat4(1.0f)});
  DrawItem caster{assets.meshes.add(cube_mesh()), grey,
                  glm::translate(glm::mat4(1.0f), glm::vec3(2.5f, 2.0f, 0.0f))};
  f.draws.push_back(caster);
  Pixels p = draw(f, 160, 90, "shadow");
  auto ground_px = [&](glm::vec3 w) {
    auto px = world_to_viewport(f.camera, glm::vec2(160, 90), w);
    return p.luma(static_cast<std::uint32_t>(px->x), static_cast<std::uint32_t>(px->y));
  };
  const float shadowed = ground_px({2.5f, 0, 0}), open = ground_px({-2.5f, 0, 0});
  EXPECT_LT(shadowed, open - 40.0f) << "under the cube " << shadowed << ", open ground " << open;

  // The same caster marked as no shadow caster, and a ground that does not receive, both lose it.
  f.draws[1].casts_shadows = false;
  EXPECT_NEAR(draw(f).luma(120, 60), p.luma(50, 60), 3.0f);
  f.draws[1].casts_shadows = true;
  f.draws[0].receives_shadows = false;
  Pixels no_receive = draw(f);
  auto px = world_to_viewport(f.camera, glm::vec2(160, 90), {2.5f, 0, 0});
  EXPECT_GT(no_receive.luma(static_cast<std::uint32_t>(px->x), static_cast<std::uint32_t>(px->y)),
            open - 3.0f);
}

TEST_F(RenderFixture, UnlitIgnoresEveryLight) {
  Frame f = basic_frame({0, 0, 3});
  f.camera.tonemapping = Tonemapping::None;
  f.draws.push_back(
      {assets.meshes.add(quad_mesh(2)), material(Color::linear(0.2f, 0.5f, 0.1f), true), glm::mat4(1.0f)});
  const glm::ivec4 dark = draw(f).at(80, 45);
  f.suns.push_back(sun({0, 0, -1}, 100000.0f));
  f.ambient.brightness = 20000.0f;
  f.point_lights.push_back({PointLight{Color::white(), 1e6f, 10.0f}, glm::vec3(0, 0, 1)});
  const glm::ivec4 lit = draw(f).at(80, 45);
  EXPECT_EQ(dark, lit);
  EXPECT_NEAR(lit.g, 188, 2);  // linear 0.5 in sRGB
}

TEST_F(RenderFixture, EmissiveGlowsInTheDarkAndGradingActsOnTheImage) {
  Frame f = basic_frame({0, 0, 3});
  f.ambient.brightness = 0.0f;
  StandardMaterial glow;
  glow.base_color = Color::black();
  glow.emissive = Color::linear(4.0f, 1.0f, 0.25f);
  f.draws.push_back({assets.meshes.add(quad_mesh(2)), assets.materials.add(glow), glm::mat4(1.0f)});
  const glm::ivec4 hot = draw(f, 160, 90, "emissive").at(80, 45);
  // AgX keeps the hue of a saturated HDR colour: red leads, blue trails, nothing is black.
  EXPECT_GT(hot.r, 230);
  EXPECT_GT(hot.r, hot.g + 30);
  EXPECT_GT(hot.g, hot.b);
  f.camera.grading.post_saturation = 0.0f;
  const glm::ivec4 grey = draw(f).at(80, 45);
  EXPECT_NEAR(grey.r, grey.g, 1);
  EXPECT_NEAR(grey.g, grey.b, 1);
  f.camera.grading.post_saturation = 1.0f;
  f.camera.grading.exposure = -4.0f;
  EXPECT_LT(draw(f).at(80, 45).r, hot.r - 40);
}

// The grading sections: contrast about mid grey, then gamma, then gain and lift, for a grey whose
// luminance puts it wholly in one section, on one renderer frame after frame.
TEST_F(RenderFixture, GradingSectionsShapeTheirTones) {
  Frame f = basic_frame({0, 0, 3});
  f.camera.tonemapping = Tonemapping::None;
  auto srgb = [](float linear) {
    const float c = std::clamp(linear, 0.0f, 1.0f);
    return 255.0f * (c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f);
  };
  auto graded = [](float c, const ColorGradingSection& s) {
    return std::pow(std::pow(c / 0.18f, s.contrast) * 0.18f, 1.0f / s.gamma) * s.gain + s.lift;
  };
  const ColorGradingSection neutral{};
  const ColorGradingSection shaped{1.0f, 1.5f, 2.0f, 1.2f, 0.02f};
  const ColorGradingSection flattened{1.0f, 0.5f, 1.0f, 0.3f, 0.0f};
  struct Row {
    float grey;  // 0.3 to 0.5 is all midtones, 1.5 and above all highlights
    ColorGradingSection midtones, highlights;
    float expected;  // linear, before the sRGB encoding
  };
  const Row rows[] = {
      {0.4f, neutral, neutral, 0.4f},
      {0.4f, shaped, neutral, graded(0.4f, shaped)},
      {0.4f, neutral, flattened, 0.4f},
      {2.0f, neutral, flattened, graded(2.0f, flattened)},
      {2.0f, shaped, neutral, 1.0f},
      {0.4f, neutral, neutral, 0.4f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.grey);
    f.draws = {{assets.meshes.add(quad_mesh(2)), material(Color::linear(r.grey, r.grey, r.grey), true),
                glm::mat4(1.0f)}};
    f.camera.grading.midtones = r.midtones;
    f.camera.grading.highlights = r.highlights;
    EXPECT_NEAR(draw(f).at(80, 45).g, srgb(r.expected), 2.0f);
  }
}

TEST_F(RenderFixture, VertexColoursMultiplyAndRewrittenMeshesReupload) {
  Frame f = basic_frame({0, 0, 3});
  f.camera.tonemapping = Tonemapping::None;
  Mesh quad = quad_mesh(2);
  quad.colors.assign(4, glm::vec4(0.5f, 1.0f, 1.0f, 1.0f));
  const Handle<Mesh> mesh = assets.meshes.add(quad);
  f.draws.push_back({mesh, material(Color::linear(1.0f, 0.5f, 1.0f), true), glm::mat4(1.0f)});
  expect_rgba_near(draw(f, 160, 90, "vertex_colors").at(80, 45), {188, 188, 255, 255});
  // Colours above 1 are kept (they clip only at the display).
  assets.meshes.get_mut(mesh)->colors.assign(4, glm::vec4(0.2f, 2.0f, 0.0f, 1.0f));
  expect_rgba_near(draw(f).at(80, 45), {124, 255, 0, 255});
  // A mesh without colours is white.
  assets.meshes.get_mut(mesh)->colors.clear();
  expect_rgba_near(draw(f).at(80, 45), {255, 188, 255, 255});
}

// As the effect meshes are, every frame: more vertices, then fewer, each list at its new place.
TEST_F(RenderFixture, AMeshRewrittenLargerOrSmallerShowsItsNewVertices) {
  Frame f = basic_frame({0, 0, 3});
  f.camera.tonemapping = Tonemapping::None;
  f.camera.clear_color = Color::linear(0.0f, 0.0f, 0.0f);
  // Unit squares centred at x, each in one colour.
  auto squares = [](std::initializer_list<std::pair<float, glm::vec4>> list) {
    Mesh m;
    for (const auto& [x, color] : list) {
      const auto first = static_cast<std::uint32_t>(m.positions.size());
      for (glm::vec2 c : {glm::vec2(-0.5f, -0.5f), {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}) {
        m.positions.emplace_back(x + c.x, c.y, 0.0f);
        m.normals.emplace_back(0.0f, 0.0f, 1.0f);
        m.uv0.emplace_back(c + 0.5f);
        m.colors.push_back(color);
      }
      for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(first + i);
    }
    return m;
  };
  const glm::vec4 red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
  const Handle<Mesh> mesh = assets.meshes.add(squares({{-1.0f, red}}));
  f.draws.push_back({mesh, material(Color::white(), true), glm::mat4(1.0f)});
  const glm::vec2 viewport(160, 90);
  const glm::vec2 left = *world_to_viewport(f.camera, viewport, {-1, 0, 0});
  const glm::vec2 right = *world_to_viewport(f.camera, viewport, {1, 0, 0});
  auto at = [](const Pixels& p, glm::vec2 px) {
    return p.at(static_cast<std::uint32_t>(px.x), static_cast<std::uint32_t>(px.y));
  };
  Pixels p = draw(f);
  expect_rgba_near(at(p, left), {255, 0, 0, 255});
  expect_rgba_near(at(p, right), {0, 0, 0, 255});
  *assets.meshes.get_mut(mesh) = squares({{-1.0f, green}, {1.0f, blue}, {0.0f, red}});
  p = draw(f, 160, 90, "rewritten_larger");
  expect_rgba_near(at(p, left), {0, 255, 0, 255});
  expect_rgba_near(at(p, right), {0, 0, 255, 255});
  *assets.meshes.get_mut(mesh) = squares({{1.0f, green}});
  p = draw(f);
  expect_rgba_near(at(p, left), {0, 0, 0, 255});
  expect_rgba_near(at(p, right), {0, 255, 0, 255});
}

// Culling takes each mesh's bounds as they are now: a mesh rewritten from out of view into it
// is drawn, and a mesh freed under a draw is skipped, never drawn from what was uploaded.
TEST_F(RenderFixture, EachFrameCullsAMeshByItsBoundsAsTheyAreNow) {
  Frame f = basic_frame({0, 0, 3});
  f.camera.clear_color = Color::linear(0.0f, 0.0f, 0.0f);
  const auto square_at = [](float x) {
    Mesh m = quad_mesh(0.5f);
    for (glm::vec3& p : m.positions) p.x += x;
    return m;
  };
  const auto white = material(Color::white(), true);
  Handle<Mesh> mesh = assets.meshes.add(square_at(40.0f));
  f.draws.push_back({mesh, white, glm::mat4(1.0f)});
  Pixels p = draw(f);
  EXPECT_EQ(last_stats.culled, 1u);
  EXPECT_LT(p.luma(80, 45), 10.0f);
  *assets.meshes.get_mut(mesh) = square_at(0.0f);
  p = draw(f);
  EXPECT_EQ(last_stats.culled, 0u);
  EXPECT_GT(p.luma(80, 45), 200.0f);
  assets.meshes.remove(mesh.id());
  p = draw(f);
  EXPECT_EQ(last_stats.draw_calls, 0u);
  EXPECT_LT(p.luma(80, 45), 10.0f);
  // Its slot, given to another mesh, has that mesh's bounds.
  const std::uint32_t slot = mesh.id().index;
  f.draws.clear();
  mesh = {};
  assets.meshes.update();
  mesh = assets.meshes.add(square_at(0.0f));
  ASSERT_EQ(mesh.id().index, slot);
  f.draws.push_back({mesh, white, glm::mat4(1.0f)});
  p = draw(f);
  EXPECT_EQ(last_stats.culled, 0u);
  EXPECT_GT(p.luma(80, 45), 200.0f);
}

TEST_F(RenderFixture, BlendedAndAdditiveDrawsComposeBackToFront) {
  Frame f = basic_frame({0, 0, 5});
  f.camera.tonemapping = Tonemapping::None;
  f.camera.clear_color = Color::linear(0.0f, 0.0f, 0.4f);
  auto blended = [&](Color c, AlphaMode mode) {
    StandardMaterial m;
    m.base_color = c;
    m.unlit = true;
    m.alpha_mode = mode;
    return assets.materials.add(m);
  };
  const Handle<Mesh> quad = assets.meshes.add(quad_mesh(1));
  const auto red = blended(Color::linear(1, 0, 0, 0.5f), AlphaMode::Blend);
  const auto green = blended(Color::linear(0, 1, 0, 0.5f), AlphaMode::Blend);
  // Near red listed before far green: sorting must draw green first.
  f.draws.push_back({quad, red, glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 1))});
  f.draws.push_back({quad, green, glm::mat4(1.0f)});
  const glm::ivec4 px = draw(f, 160, 90, "blend_order").at(80, 45);
  // red*0.5 + (green*0.5 + blue*0.5)*0.5, in sRGB bytes.
  EXPECT_NEAR(px.r, 188, 2);
  EXPECT_NEAR(px.g, 137, 2);
  EXPECT_NEAR(px.b, 89, 2);
  // An additive layer in front adds its colour scaled by its alpha and hides nothing.
  f.draws.push_back({quad, blended(Color::linear(0, 0, 1, 0.5f), AlphaMode::Add),
                     glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 2))});
  const glm::ivec4 added = draw(f).at(80, 45);
  EXPECT_EQ(added.r, px.r);
  EXPECT_EQ(added.g, px.g);
  EXPECT_NEAR(added.b, 203, 2);  // 0.1 + 0.5 = 0.6
}

// Glass and gems on a crowd of objects, some in front of others: sharing draws where the blend
// order cannot change leaves every pixel as separate draws would.
TEST_F(RenderFixture, SharedBlendedDrawsKeepTheImageOfSeparateOnes) {
  Frame f = basic_frame({0, 4, 9});
  f.camera.tonemapping = Tonemapping::None;
  f.camera.clear_color = Color::linear(0.0f, 0.0f, 0.3f);
  auto see_through = [&](Color c) {
    StandardMaterial m;
    m.base_color = c;
    m.unlit = true;
    m.double_sided = true;
    m.alpha_mode = AlphaMode::Blend;
    return m;
  };
  const StandardMaterial glass = see_through(Color::linear(0.9f, 0.2f, 0.1f, 0.5f));
  const StandardMaterial gem = see_through(Color::linear(0.1f, 0.9f, 0.3f, 0.6f));
  const Mesh quad = quad_mesh(0.5f);
  const Handle<Mesh> shared_mesh = assets.meshes.add(quad);
  const auto shared_glass = assets.materials.add(glass);
  const auto shared_gem = assets.materials.add(gem);
  // Three rows; each row hides part of the one behind it, each gem overlaps its own glass.
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; i < 6; ++i) {
      const glm::vec3 at(-3.2f + 1.25f * i + 0.4f * row, 0.2f * row, -1.0f * row + 0.1f * (i % 2));
      f.draws.push_back({shared_mesh, shared_glass, glm::translate(glm::mat4(1.0f), at)});
      f.draws.push_back(
          {shared_mesh, shared_gem,
           glm::scale(glm::translate(glm::mat4(1.0f), at + glm::vec3(0.3f, 0.2f, 0.3f)), glm::vec3(0.5f))});
    }
  }
  Pixels shared = draw(f, 240, 135, "blend_shared");
  const FrameStats shared_stats = last_stats;
  for (DrawItem& d : f.draws) {
    const bool is_glass = std::get<Handle<StandardMaterial>>(d.material) == shared_glass;
    d.mesh = assets.meshes.add(quad);
    d.material = assets.materials.add(is_glass ? glass : gem);
  }
  Pixels separate = draw(f, 240, 135, "blend_separate");
  EXPECT_EQ(last_stats.draw_calls, 36u);
  EXPECT_LT(shared_stats.draw_calls, 12u) << "a few draws per kind, not one per object";
  int differing = 0, covered = 0;
  for (std::size_t i = 0; i < shared.rgba.size(); i += 4) {
    for (std::size_t c = i; c < i + 3; ++c) differing += std::abs(shared.rgba[c] - separate.rgba[c]) > 1;
    covered += separate.rgba[i] > 40;
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(covered, 2000) << "the objects are in view";
}

TEST_F(RenderFixture, FogReachesItsColourAtTheFarDistance) {
  Frame f = basic_frame({0, 1, 0}, {0, 1, -10});
  f.camera.tonemapping = Tonemapping::None;
  f.camera.projection.far = 500.0f;
  f.suns.push_back(sun({0, -1, 0.3f}));
  DistanceFog fog;
  fog.color = Color::linear(0.2f, 0.4f, 0.6f);
  fog.start = 2.0f;
  fog.end = 20.0f;
  f.camera.fog = fog;
  const auto ground = material(Color::srgb(0.3f, 0.6f, 0.2f));
  f.draws.push_back({assets.meshes.add(plane_mesh(200)), ground, glm::mat4(1.0f)});
  Pixels p = draw(f, 160, 90, "fog");
  const glm::ivec4 expect(124, 170, 203, 255);
  // Just below the horizon the ground is far beyond the end distance.
  expect_rgba_near(p.at(80, 46), expect);
  // Near the camera the ground keeps its own colour.
  EXPECT_GT(std::abs(p.at(80, 89).g - expect.g) + std::abs(p.at(80, 89).b - expect.b), 30);
  // A material with fog off ignores it.
  assets.materials.get_mut(ground)->fog_enabled = false;
  EXPECT_GT(std::abs(draw(f).at(80, 46).b - expect.b), 30);
}

TEST_F(RenderFixture, SharedMeshAndMaterialDrawInstancedWithTheSameImage) {
  Frame f = basic_frame({0, 6, 9});
  f.suns.push_back(sun({-0.4f, -1, -0.3f}, 10000.0f, true));
  const Mesh cube = cube_mesh(0.4f);
  const Handle<Mesh> shared_mesh = assets.meshes.add(cube);
  const auto shared_material = material(Color::srgb(0.9f, 0.4f, 0.2f));
  f.draws.push_back(
      {assets.meshes.add(plane_mesh(6)), material(Color::srgb(0.5f, 0.5f, 0.5f)), glm::mat4(1.0f)});
  // Non-uniform and mirrored scales need their own normal matrices and winding.
  const glm::vec3 scales[] = {{1, 1, 1},        {2, 0.5f, 1},    {-1, 1, 1},
                              {1, 1.5f, -0.7f}, {0.5f, 2, 0.5f}, {-1, -1, -1}};
  for (int i = 0; i < 6; ++i) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(-3.0f + 1.2f * i, 0.8f, 0.4f * (i % 2)));
    m = glm::rotate(m, 0.4f * i, glm::vec3(0, 1, 0));
    f.draws.push_back({shared_mesh, shared_material, glm::scale(m, scales[i])});
  }
  Pixels instanced = draw(f, 200, 120, "instanced");
  const FrameStats shared_stats = last_stats;
  for (std::size_t i = 1; i < f.draws.size(); ++i) {
    f.draws[i].mesh = assets.meshes.add(cube);
    f.draws[i].material = material(Color::srgb(0.9f, 0.4f, 0.2f));
  }
  Pixels separate = draw(f, 200, 120, "separate");
  EXPECT_EQ(shared_stats.draw_calls, 3u) << "ground, plain and mirrored groups";
  EXPECT_EQ(last_stats.draw_calls, 7u);
  int differing = 0;
  for (std::size_t i = 0; i < instanced.rgba.size(); ++i)
    differing += std::abs(instanced.rgba[i] - separate.rgba[i]) > 2;
  EXPECT_EQ(differing, 0);
}

// The depth prepass changes which fragments are shaded, never the image: mirrored, scaled,
// front-culled and double-sided surfaces and overlapping boxes come out the same. (Only exactly
// coplanar surfaces may swap which one shows.)
TEST_F(RenderFixture, DepthPrepassGivesTheSameImage) {
  Frame f = basic_frame({1, 3, 5});
  f.suns.push_back(sun({-0.4f, -1, -0.3f}, 10000.0f, true));
  f.draws.push_back(
      {assets.meshes.add(plane_mesh(4)), material(Color::srgb(0.5f, 0.5f, 0.5f)), glm::mat4(1.0f)});
  const auto box = assets.meshes.add(cube_mesh(0.5f));
  const auto orange = material(Color::srgb(0.9f, 0.4f, 0.2f));
  for (int i = 0; i < 4; ++i) {
    const glm::vec3 scale = i % 2 ? glm::vec3(-1, 1, 1) : glm::vec3(1.5f, 0.7f, 1);
    f.draws.push_back(
        {box, orange,
         glm::scale(glm::translate(glm::mat4(1.0f), {-1.2f + 0.7f * i, 0.6f, -0.3f * i}), scale)});
  }
  StandardMaterial inside;
  inside.base_color = Color::srgb(0.2f, 0.6f, 0.9f);
  inside.cull_mode = CullMode::Front;  // an open box seen from within: only its far walls
  f.draws.push_back({box, assets.materials.add(inside), glm::translate(glm::mat4(1.0f), {1.5f, 0.7f, 1.0f})});
  StandardMaterial sheet;
  sheet.base_color = Color::srgb(0.3f, 0.9f, 0.3f);
  sheet.double_sided = true;
  f.draws.push_back(
      {assets.meshes.add(quad_mesh(0.6f)), assets.materials.add(sheet),
       glm::rotate(glm::translate(glm::mat4(1.0f), {0, 1.2f, 1.2f}), 2.5f, glm::vec3(0, 1, 0))});
  const Pixels with = draw(f, 200, 120, "prepass");
  renderer->set_settings({2048, false});
  const Pixels without = draw(f, 200, 120);
  int differing = 0;
  for (std::size_t i = 0; i < with.rgba.size(); ++i)
    differing += std::abs(with.rgba[i] - without.rgba[i]) > 2;
  EXPECT_EQ(differing, 0);
}

// Surfaces kept out of the prepass still hide and are hidden correctly, among themselves and
// against prepassed ones in either draw order, and lights near them reach them although the
// prepass depth behind them lies beyond the lights.
TEST_F(RenderFixture, SurfacesOutOfThePrepassGiveTheSameImage) {
  const auto scene = [&](bool prepassed) {
    Frame f = basic_frame({0, 1, 10}, {0, 0, 0});
    f.suns.push_back(sun({-0.4f, -1, -0.6f}, 10000.0f, true));
    const auto add = [&](Color c, bool in_prepass) {
      StandardMaterial m;
      m.base_color = c;
      m.depth_prepass = in_prepass;
      return assets.materials.add(m);
    };
    const auto at = [](glm::vec3 p) { return glm::translate(glm::mat4(1.0f), p); };
    const auto box = assets.meshes.add(cube_mesh(0.5f));
    const auto small = add(Color::srgb(0.9f, 0.4f, 0.2f), prepassed);
    // The nearer of two overlapping small boxes comes first, the wall after them.
    f.draws.push_back({box, small, at({-1.5f, 0, 3})});
    f.draws.push_back({box, small, at({-1.1f, 0.3f, 2.4f})});
    f.draws.push_back({box, small, at({0.2f, -1, 0})});  // half inside the wall
    f.draws.push_back({box, small, at({1.6f, 0.2f, 2})});
    f.draws.push_back({box, add(Color::srgb(0.3f, 0.8f, 0.4f), true), at({1.2f, 0, 3})});
    f.draws.push_back({assets.meshes.add(quad_mesh(30)), add(Color::srgb(0.6f, 0.6f, 0.6f), true), glm::mat4(1.0f)});
    // Reaches the front of the first box only, far in front of the wall.
    f.point_lights.push_back({{Color::white(), 30000.0f, 1.2f}, glm::vec3(-1.5f, 0, 4.1f)});
    return f;
  };
  Frame unlit = scene(false);
  unlit.point_lights.clear();
  const Pixels dark = draw(unlit, 200, 120);
  const Pixels reference = draw(scene(true), 200, 120);
  const std::uint64_t all_prepassed = last_stats.prepass_vertices;
  const Frame frame = scene(false);
  const Pixels mixed = draw(frame, 200, 120, "out_of_prepass");
  EXPECT_EQ(last_stats.prepass_vertices, all_prepassed - 4 * 36) << "the small boxes skip the prepass";
  int differing = 0;
  for (std::size_t i = 0; i < mixed.rgba.size(); ++i) differing += std::abs(mixed.rgba[i] - reference.rgba[i]) > 2;
  EXPECT_EQ(differing, 0);
  const glm::vec2 lit = *world_to_viewport(frame.camera, glm::vec2(200, 120), {-1.5f, 0, 3.5f});
  const auto x = static_cast<std::uint32_t>(lit.x), y = static_cast<std::uint32_t>(lit.y);
  EXPECT_GT(mixed.luma(x, y), dark.luma(x, y) + 20.0f) << "the lamp lights the box in front of it";
}

TEST_F(RenderFixture, HalfRenderScaleGivesHalfThePixelsOfTheSameView) {
  Frame f = basic_frame({3, 2.5f, 3});
  f.suns.push_back(sun({-1, -0.5f, -0.2f}));
  f.draws.push_back(
      {assets.meshes.add(cube_mesh()), material(Color::srgb(0.2f, 0.7f, 0.9f)), glm::mat4(1.0f)});
  Pixels full = draw(f, 256, 144);
  Pixels half = draw(f, 128, 72, "half_scale");
  ASSERT_EQ(half.rgba.size(), full.rgba.size() / 4);
  // Each half-scale pixel matches the average of its 2x2 block, away from edges.
  int far_off = 0;
  for (std::uint32_t y = 0; y < 72; ++y) {
    for (std::uint32_t x = 0; x < 128; ++x) {
      const float avg = (full.luma(2 * x, 2 * y) + full.luma(2 * x + 1, 2 * y) + full.luma(2 * x, 2 * y + 1) +
                         full.luma(2 * x + 1, 2 * y + 1)) /
                        4.0f;
      far_off += std::abs(avg - half.luma(x, y)) > 40.0f;
    }
  }
  EXPECT_LT(far_off, 60) << "only silhouette pixels may differ";
}

// A thin rod's shadow runs away from the camera through the band where the fine first cascade
// and the coarse second one overlap: there it fades from the one to the other, with no step
// at the first cascade's far bound.
TEST_F(RenderFixture, CascadesBlendInTheirOverlap) {
  RendererSettings settings;
  settings.shadow_map_size = 256;
  renderer->set_settings(settings);
  Frame f = basic_frame({2.5f, 1.5f, 3}, {2.5f, 0, -10});
  f.camera.shadow_filter = ShadowFilter::Hardware2x2;
  f.suns.push_back(sun({0.0f, -1.0f, 0.0001f}, 10000.0f, true));
  f.suns[0].light.cascades = build_cascades(2, 0.1f, 40.0f, 10.0f, 0.5f);  // overlap from 5 to 10
  const auto grey = material(Color::srgb(0.7f, 0.7f, 0.7f));
  f.draws.push_back({assets.meshes.add(plane_mesh(40)), grey, glm::mat4(1.0f)});
  const glm::mat4 rod = glm::scale(glm::translate(glm::mat4(1.0f), {0, 0.6f, -10}), {0.15f, 0.15f, 30});
  f.draws.push_back({assets.meshes.add(cube_mesh()), grey, rod});
  constexpr std::uint32_t w = 640, h = 360;
  Pixels p = draw(f, w, h, "cascade_blend");
  const glm::vec3 eye(2.5f, 1.5f, 3), forward = glm::normalize(glm::vec3(0, -1.5f, -13));
  // The darkest pixel across the shadow line where it lies `depth` in front of the camera.
  auto shadow_at = [&](float depth) {
    // The ground point (0, 0, z) whose view depth dot(p - eye, forward) is `depth`.
    const float z = eye.z + (depth - glm::dot(glm::vec3(-eye.x, -eye.y, 0), forward)) / forward.z;
    const auto px = world_to_viewport(f.camera, glm::vec2(w, h), {0, 0, z});
    if (!px || px->x < 3 || px->x >= w - 3 || px->y < 0 || px->y >= h) {
      ADD_FAILURE() << "depth " << depth << " is off the image";
      return 0.0f;
    }
    float darkest = 255.0f;
    for (int dx = -3; dx <= 3; ++dx)
      darkest = std::min(darkest,
                         p.luma(static_cast<std::uint32_t>(px->x + dx), static_cast<std::uint32_t>(px->y)));
    return darkest;
  };
  const float fine = shadow_at(4.0f), coarse = shadow_at(14.0f);
  ASSERT_GT(coarse, fine + 40.0f) << "the coarse cascade all but loses the thin shadow";
  // Without blending the whole change would be one step at the first cascade's far bound (10).
  float largest_step = 0.0f, previous = fine;
  for (float depth = 4.5f; depth <= 12.0f; depth += 0.5f) {
    const float v = shadow_at(depth);
    largest_step = std::max(largest_step, std::abs(v - previous));
    previous = v;
  }
  EXPECT_LT(largest_step, 0.5f * (coarse - fine)) << "the shadow fades through the band";
  EXPECT_GT(shadow_at(9.5f), fine + 0.5f * (coarse - fine))
      << "near the far bound it is mostly the coarse one";
}

// The camera's filter picks the shadow shader: the Gaussian's wider taps spread the edge of a
// coarse shadow over more pixels than the hardware 2x2 filter, frame by frame on one renderer.
TEST_F(RenderFixture, TheGaussianFilterSoftensTheShadowEdge) {
  RendererSettings settings;
  settings.shadow_map_size = 256;
  renderer->set_settings(settings);
  Frame f = basic_frame({0, 8, 3});
  f.suns.push_back(sun({0.0f, -1.0f, 0.0001f}, 10000.0f, true));
  f.suns[0].light.cascades = build_cascades(1, 0.1f, 20.0f, 20.0f, 0.2f);
  const auto grey = material(Color::srgb(0.7f, 0.7f, 0.7f));
  f.draws.push_back({assets.meshes.add(plane_mesh(8)), grey, glm::mat4(1.0f)});
  f.draws.push_back({assets.meshes.add(cube_mesh()), grey, glm::translate(glm::mat4(1.0f), {1.5f, 2.0f, 0.0f})});
  constexpr std::uint32_t w = 320, h = 180;
  // Pixels of the row through the shadow that are neither lit nor shadowed.
  auto penumbra = [&](ShadowFilter filter) {
    f.camera.shadow_filter = filter;
    const Pixels p = draw(f, w, h, filter == ShadowFilter::Gaussian ? "shadow_gaussian" : "shadow_hardware");
    const auto centre = *world_to_viewport(f.camera, glm::vec2(w, h), {1.5f, 0, 0});
    const auto open = *world_to_viewport(f.camera, glm::vec2(w, h), {-1.5f, 0, 0});
    const auto y = static_cast<std::uint32_t>(centre.y);
    const float dark = p.luma(static_cast<std::uint32_t>(centre.x), y);
    const float lit = p.luma(static_cast<std::uint32_t>(open.x), y);
    EXPECT_GT(lit, dark + 40.0f);
    int between = 0;
    for (std::uint32_t x = static_cast<std::uint32_t>(open.x); x < w; ++x) {
      const float v = p.luma(x, y);
      between += v > dark + 0.15f * (lit - dark) && v < lit - 0.15f * (lit - dark);
    }
    return between;
  };
  const int hardware = penumbra(ShadowFilter::Hardware2x2);
  const int gaussian = penumbra(ShadowFilter::Gaussian);
  EXPECT_GT(hardware, 0);
  EXPECT_GE(gaussian, hardware + 3) << "hardware " << hardware << ", Gaussian " << gaussian;
  EXPECT_EQ(penumbra(ShadowFilter::Hardware2x2), hardware) << "and back";
}

// A horizontal mask-material board above the ground, opaque on its -X half and cut out on its
// +X half, seen from below its level: only the opaque half shades the ground.
TEST_F(RenderFixture, MaskMaterialsCastCutOutShadows) {
  Frame f = basic_frame({0, 0.5f, 6}, {0, 0.3f, 0});
  f.suns.push_back(sun({0.0f, -1.0f, 0.0001f}, 10000.0f, true));
  f.suns[0].light.cascades = build_cascades(1, 0.1f, 15.0f, 15.0f, 0.2f);
  f.draws.push_back(
      {assets.meshes.add(plane_mesh(4)), material(Color::srgb(0.7f, 0.7f, 0.7f)), glm::mat4(1.0f)});
  Image texture;
  texture.width = 2;
  texture.height = 1;
  texture.format = ImageFormat::Rgba8Srgb;
  texture.data = {255, 255, 255, 255, 255, 255, 255, 0};
  texture.sampler.mag_filter = FilterMode::Nearest;
  texture.sampler.address_u = AddressMode::ClampToEdge;
  StandardMaterial m;
  m.base_color_texture = assets.images.add(texture);
  m.alpha_mode = AlphaMode::Mask;
  m.alpha_cutoff = 0.5f;
  m.double_sided = true;
  f.draws.push_back({assets.meshes.add(plane_mesh(1)), assets.materials.add(m),
                     glm::translate(glm::mat4(1.0f), glm::vec3(0, 1, 0))});
  Pixels p = draw(f, 200, 120, "mask_shadow");
  auto ground = [&](float x) {
    auto px = world_to_viewport(f.camera, glm::vec2(200, 120), {x, 0, 0});
    return p.luma(static_cast<std::uint32_t>(px->x), static_cast<std::uint32_t>(px->y));
  };
  const float under_opaque = ground(-0.5f), under_cut = ground(0.5f), open = ground(2.5f);
  EXPECT_LT(under_opaque, open - 40.0f) << "the opaque half casts";
  EXPECT_NEAR(under_cut, open, 6.0f) << "the cut-out half lets the sun through";
}

TEST_F(RenderFixture, BaseTextureMultipliesAndMaskCutsOut) {
  Frame f = basic_frame({0, 0, 3});
  f.camera.tonemapping = Tonemapping::None;
  f.camera.clear_color = Color::black();
  Image texture;
  texture.width = 2;
  texture.height = 1;
  texture.format = ImageFormat::Rgba8Srgb;
  texture.data = {255, 0, 0, 40, 255, 255, 255, 255};  // see-through red, opaque white
  texture.sampler.mag_filter = FilterMode::Nearest;
  texture.sampler.address_u = AddressMode::ClampToEdge;
  StandardMaterial m;
  m.base_color = Color::linear(0.5f, 1.0f, 1.0f);
  m.base_color_texture = assets.images.add(texture);
  m.unlit = true;
  const auto material = assets.materials.add(m);
  f.draws.push_back({assets.meshes.add(quad_mesh(2)), material, glm::mat4(1.0f)});
  Pixels opaque = draw(f, 160, 90, "base_texture");
  expect_rgba_near(opaque.at(40, 45), {188, 0, 0, 255});
  expect_rgba_near(opaque.at(120, 45), {188, 255, 255, 255});
  assets.materials.get_mut(material)->alpha_mode = AlphaMode::Mask;
  Pixels masked = draw(f);
  expect_rgba_near(masked.at(40, 45), {0, 0, 0, 255});
  expect_rgba_near(masked.at(120, 45), {188, 255, 255, 255});
}

TEST(RenderAnisotropy, SoftwareRasterisersAreAskedForNone) {
  struct Case {
    std::string_view renderer;
    float reported, usable;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", 16.0f, 1.0f},
      {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", 16.0f, 1.0f},  // GL over Vulkan's software driver
      {"softpipe", 16.0f, 1.0f},
      {"Software Rasterizer", 16.0f, 1.0f},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-17-amd64)", 16.0f, 16.0f},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 16.0f, 16.0f},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", 8.0f, 8.0f},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", 0.0f, 1.0f},  // no anisotropy extension
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::render::gl::usable_anisotropy(c.renderer, c.reported), c.usable)
        << c.renderer << ", reporting " << c.reported;
}

// The software rasteriser's anisotropic filter has no tap limit: with it, a sliver triangle whose
// texture coordinates change by hundreds of texture widths a pixel took seconds to draw.
TEST_F(RenderFixture, TexturesAskingForAnisotropyGetNoneFromTheSoftwareRasteriser) {
  const std::string_view name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (name.find("llvmpipe") == std::string_view::npos)
    GTEST_SKIP() << "not Mesa's software rasteriser: " << name;
  Image texture = Image::solid(64, 64, Color::white());
  texture.generate_mips = true;
  texture.sampler.anisotropy = 16;
  StandardMaterial m;
  m.base_color_texture = assets.images.add(texture);
  Frame f = basic_frame();
  f.draws.push_back({assets.meshes.add(plane_mesh(2)), assets.materials.add(m), glm::mat4(1.0f)});
  draw(f);
  const auto* uploaded = renderer->backend().texture(*m.base_color_texture);
  ASSERT_TRUE(uploaded);
  GLfloat anisotropy = 0.0f;
  glGetSamplerParameterfv(uploaded->sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
  EXPECT_EQ(anisotropy, 1.0f);
}
