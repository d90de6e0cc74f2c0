#include "render/draw_batches.hpp"
#include "render/light_tiles.hpp"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <thread>

using namespace engine::render;

namespace {

// Every mesh is a unit cube; materials say their alpha mode by handle index.
class FakeSource final : public BatchSource {
 public:
  std::map<std::uint32_t, AlphaMode> modes;
  Aabb box{glm::vec3(-0.5f), glm::vec3(0.5f)};
  std::uint32_t meshes_ready = 100;  // meshes from this index on are not ready to draw
  const Aabb* mesh_bounds(const Handle<Mesh>& mesh) const override {
    return mesh.id().index < meshes_ready ? &box : nullptr;
  }
  std::optional<MaterialTraits> material(const MaterialRef& ref) const override {
    const auto& h = std::get<Handle<StandardMaterial>>(ref);
    auto it = modes.find(h.id().index);
    if (it == modes.end()) return std::nullopt;
    return MaterialTraits{it->second, 0.0f, 1};
  }
  // Meshes below 10 have joints and weights.
  bool mesh_skinned(const Handle<Mesh>& mesh) const override { return mesh.id().index < 10; }
};

// Handles numbered by their index: the n-th handle a store hands out has index n.
template <class T>
struct NumberedHandles {
  engine::assets::Assets<T> store;
  std::vector<Handle<T>> handles;
  Handle<T> operator()(std::uint32_t n) {
    while (handles.size() <= n) handles.push_back(store.add(T{}));
    return handles[n];
  }
};

struct Scene {
  NumberedHandles<Mesh> meshes;
  NumberedHandles<StandardMaterial> materials;
  Frame frame;
  glm::mat4 view, view_projection;
  Scene() {
    frame.camera.world = glm::inverse(glm::lookAt(glm::vec3(0, 0, 10), glm::vec3(0), glm::vec3(0, 1, 0)));
    view = glm::inverse(frame.camera.world);
    view_projection = projection_matrix(frame.camera.projection, 1.0f) * view;
  }
  void add(std::uint32_t mesh, std::uint32_t material, glm::vec3 at, glm::vec3 scale = glm::vec3(1)) {
    frame.draws.push_back(
        {meshes(mesh), materials(material), glm::scale(glm::translate(glm::mat4(1.0f), at), scale)});
  }
};

}  // namespace

TEST(RenderBatches, GroupsByMeshMaterialAndWindingAndCulls) {
  FakeSource source;
  source.modes = {{0, AlphaMode::Opaque}, {1, AlphaMode::Opaque}};
  Scene s;
  for (int i = 0; i < 5; ++i) s.add(0, 0, {i - 2.0f, 0, 0});
  s.add(0, 0, {0, 1, 0}, {-1, 1, 1});  // mirrored: its own group
  s.add(1, 0, {0, -1, 0});
  s.add(0, 1, {0, -2, 0});
  s.add(0, 0, {0, 0, 50});                    // behind the camera
  s.add(0, 0, {200, 0, 0});                   // far to the side
  s.frame.draws.back().frustum_cull = false;  // ...but opted out of culling
  s.add(500, 0, {0, 0, 0});                   // unknown mesh
  s.add(0, 7, {0, 0, 0});                     // unknown material
  DrawBatches out;
  build_batches(s.frame, s.view, s.view_projection, {}, source, out);
  EXPECT_EQ(out.culled, 1u);
  EXPECT_EQ(out.skipped, 2u);
  std::uint32_t drawn = 0;
  for (const DrawGroup& g : out.opaque) drawn += g.instance_count;
  EXPECT_EQ(drawn, 9u);
  ASSERT_EQ(out.opaque.size(), 4u);  // (mesh 0, mat 0), mirrored, (mesh 1, mat 0), (mesh 0, mat 1)
  std::uint32_t plain = 0, mirrored = 0;
  for (const DrawGroup& g : out.opaque) {
    if (g.mirrored)
      mirrored += g.instance_count;
    else if (g.mesh.index == 0 && g.material.id.index == 0)
      plain = g.instance_count;
  }
  EXPECT_EQ(plain, 6u);
  EXPECT_EQ(mirrored, 1u);
}

// Groups run in state order (material, then mesh) whatever order the draws come in, and each
// group's instances keep the order of the draw list: in view and among the shadow casters.
TEST(RenderBatches, GroupsRunInStateOrderAndKeepTheDrawOrderWithin) {
  FakeSource source;
  source.modes = {{0, AlphaMode::Opaque}, {1, AlphaMode::Opaque}};
  Scene s;
  const std::uint32_t draws[][2] = {{2, 1}, {1, 0}, {2, 1}, {0, 1}, {1, 0}};  // mesh, material
  for (std::size_t i = 0; i < std::size(draws); ++i) s.add(draws[i][0], draws[i][1], {i - 2.0f, 0, 0});
  const glm::mat4 cascade = glm::orthoRH_ZO(-20.f, 20.f, -20.f, 20.f, 0.f, 100.f) *
                            glm::lookAt(glm::vec3(0, 50, 0), glm::vec3(0), glm::vec3(0, 0, 1));
  const glm::mat4 cascades[] = {cascade};
  DrawBatches out;
  build_batches(s.frame, s.view, s.view_projection, cascades, source, out);
  auto groups = [&](const std::vector<DrawGroup>& list) {
    std::vector<std::vector<std::uint32_t>> items;  // per group, the draws of its instances
    for (const DrawGroup& g : list)
      items.emplace_back(out.instance_items.begin() + g.first_instance,
                         out.instance_items.begin() + g.first_instance + g.instance_count);
    return items;
  };
  using Items = std::vector<std::vector<std::uint32_t>>;
  EXPECT_EQ(groups(out.opaque), (Items{{1, 4}, {3}, {0, 2}}));
  // Opaque casters of one mesh share a group whatever their material.
  EXPECT_EQ(groups(out.shadow_moving[0]).size() + groups(out.shadow[0]).size(), 3u);
  EXPECT_EQ(groups(out.shadow[0]), (Items{{3}, {1, 4}, {0, 2}}));
}

// What the source says of a mesh or a material is asked anew by every build: a material that
// turns blended, or a mesh that becomes ready, is drawn as it now is.
TEST(RenderBatches, EachBuildTakesTheSourcesAnswersAsTheyAreNow) {
  FakeSource source;
  source.modes = {{0, AlphaMode::Opaque}};
  source.meshes_ready = 1;
  Scene s;
  s.add(0, 0, {0, 0, 0});
  s.add(1, 0, {1, 0, 0});
  DrawBatches out;
  build_batches(s.frame, s.view, s.view_projection, {}, source, out);
  ASSERT_EQ(out.opaque.size(), 1u);
  EXPECT_EQ(out.skipped, 1u);
  source.modes[0] = AlphaMode::Blend;
  source.meshes_ready = 2;
  build_batches(s.frame, s.view, s.view_projection, {}, source, out);
  EXPECT_TRUE(out.opaque.empty());
  EXPECT_EQ(out.transparent.size(), 2u);
  EXPECT_EQ(out.skipped, 0u);
}

TEST(RenderBatches, SkinnedDrawsShareAGroupAndEachPointsAtItsPalette) {
  FakeSource source;
  source.modes = {{0, AlphaMode::Opaque}};
  Scene s;
  const std::vector<glm::mat4> two(2, glm::mat4(2.0f)), three(3, glm::mat4(3.0f));
  s.add(0, 0, {-1, 0, 0});
  s.frame.draws.back().joint_matrices = two;
  s.add(0, 0, {1, 0, 0});
  s.frame.draws.back().joint_matrices = three;
  s.add(0, 0, {0, 1, 0});    // same mesh, no palette: drawn at rest, in its own group
  s.add(20, 0, {0, -1, 0});  // a palette on a mesh without joints is ignored
  s.frame.draws.back().joint_matrices = two;
  DrawBatches out;
  build_batches(s.frame, s.view, s.view_projection, {}, source, out);
  ASSERT_EQ(out.joints.size(), 5u);
  std::vector<glm::vec2> palettes;  // (first, count) of each skinned instance
  for (const DrawGroup& g : out.opaque) {
    if (!g.skinned) continue;
    EXPECT_EQ(g.instance_count, 2u);
    for (std::uint32_t k = 0; k < g.instance_count; ++k) {
      const auto& inst = out.instances[g.first_instance + k];
      palettes.emplace_back(inst.normal[1].w, inst.normal[2].w);
      EXPECT_EQ(out.joints[static_cast<std::size_t>(inst.normal[1].w)][0][0], inst.normal[2].w)
          << "each palette's first matrix is its own";
    }
  }
  EXPECT_EQ(palettes, (std::vector<glm::vec2>{{0, 2}, {2, 3}}));
  EXPECT_EQ(out.opaque.size(), 3u);
}

// The main pass draws each draw in its own place; the shadow passes where its shadow is cast
// from: a ShadowTransform's placement when it has one, whether or not the main pass sees it.
TEST(RenderBatches, EachPassDrawsADrawFromTheRightPlace) {
  FakeSource source;
  source.modes = {{0, AlphaMode::Opaque}};
  Scene s;
  const auto shifted = [](glm::vec3 at) { return glm::translate(glm::mat4(1.0f), at + glm::vec3(0.25f, 0, 0)); };
  const glm::mat4 shadow_places[] = {shifted({0, 0, 0}), shifted({0, 0, 50}), shifted({0, 2, 0})};
  s.add(0, 0, {-2, 0, 0});
  s.add(0, 0, {0, 0, 0});
  s.frame.draws.back().shadow_world = &shadow_places[0];
  s.add(0, 0, {2, 0, 0});
  s.frame.draws.back().casts_shadows = false;
  s.frame.draws.back().receives_shadows = false;
  s.add(0, 0, {0, 0, 50});  // behind the camera: its shadow only
  s.frame.draws.back().shadow_world = &shadow_places[1];
  s.add(0, 0, {0, 2, 0});
  s.frame.draws.back().shadow_world = &shadow_places[2];
  s.frame.draws.back().moved = true;
  const glm::mat4 cascade = glm::orthoRH_ZO(-100.f, 100.f, -100.f, 100.f, 0.f, 200.f) *
                            glm::lookAt(glm::vec3(0, 100, 0), glm::vec3(0), glm::vec3(0, 0, 1));
  const glm::mat4 cascades[] = {cascade};
  DrawBatches out;
  build_batches(s.frame, s.view, s.view_projection, cascades, source, out);
  const auto places = [&](const std::vector<DrawGroup>& groups, bool shadow) {
    std::vector<std::uint32_t> items;
    for (const DrawGroup& g : groups) {
      for (std::uint32_t k = g.first_instance; k < g.first_instance + g.instance_count; ++k) {
        const DrawItem& item = s.frame.draws[out.instance_items[k]];
        const glm::mat4 expected =
            shadow ? (item.shadow_world ? *item.shadow_world : item.world) : item.world;
        EXPECT_EQ(out.instances[k].model, expected) << "draw " << out.instance_items[k];
        EXPECT_EQ(out.instances[k].normal[0].w, item.receives_shadows ? 1.0f : 0.0f);
        items.push_back(out.instance_items[k]);
      }
    }
    std::sort(items.begin(), items.end());
    return items;
  };
  using Items = std::vector<std::uint32_t>;
  EXPECT_EQ(places(out.opaque, false), (Items{0, 1, 2, 4}));
  Items casters = places(out.shadow[0], true);
  const Items moving = places(out.shadow_moving[0], true);
  casters.insert(casters.end(), moving.begin(), moving.end());
  std::sort(casters.begin(), casters.end());
  EXPECT_EQ(casters, (Items{0, 1, 3, 4}));
}

// A drawn instance's normals are its place's inverse transposed, bit for bit as glm works it out,
// and its winding flips exactly where the place's determinant is negative: over places turned,
// stretched, sheared, mirrored on one axis or three, tiny and huge, each also a shadow caster.
TEST(RenderBatches, ADrawnInstanceHoldsItsPlacesNormalMatrixAndWinding) {
  FakeSource source;
  source.modes = {{0, AlphaMode::Opaque}};
  Scene s;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const glm::vec3 scales[] = {{1, 1, 1},    {0.3f, 2.5f, 1.7f}, {-1, 1, 1},     {1, -0.5f, 1},
                              {-2, -3, -1}, {1e-3f, 1e-3f, 2},  {40, 0.02f, 9}, {0.7f, 0.7f, -0.7f}};
  std::vector<glm::mat4> places;
  for (int k = 0; k < 64; ++k) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(unit(rng), unit(rng), unit(rng)));
    m = glm::rotate(m, 3.0f * unit(rng), glm::normalize(glm::vec3(unit(rng), unit(rng), unit(rng)) + 0.01f));
    m = glm::scale(m, scales[k % std::size(scales)]);
    if (k % 3 == 0) m[1][0] += 0.4f * unit(rng);  // sheared
    places.push_back(m);
    s.frame.draws.push_back({s.meshes(0), s.materials(0), m});
  }
  // Every draw casts into the cascade too, so the view shares its casters' instances.
  const glm::mat4 cascades[] = {glm::orthoRH_ZO(-100.f, 100.f, -100.f, 100.f, 0.f, 200.f) *
                                glm::lookAt(glm::vec3(0, 100, 0), glm::vec3(0), glm::vec3(0, 0, 1))};
  DrawBatches out;
  build_batches(s.frame, s.view, s.view_projection, cascades, source, out);
  std::size_t seen = 0;
  for (const DrawGroup& g : out.opaque) {
    for (std::uint32_t k = g.first_instance; k < g.first_instance + g.instance_count; ++k, ++seen) {
      const glm::mat4& m = places[out.instance_items[k]];
      const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(m)));
      for (int c = 0; c < 3; ++c) {
        const glm::vec3 got(out.instances[k].normal[c]);
        EXPECT_EQ(std::memcmp(&got, &normal[c], sizeof got), 0)
            << "draw " << out.instance_items[k] << " column " << c;
      }
      EXPECT_EQ(g.mirrored, glm::determinant(glm::mat3(m)) < 0.0f) << "draw " << out.instance_items[k];
    }
  }
  EXPECT_EQ(seen, places.size());
}

// A cascade over the ground around the origin, 40 wide.
glm::mat4 cascade_over_origin() {
  return glm::orthoRH_ZO(-20.f, 20.f, -20.f, 20.f, 0.f, 100.f) *
         glm::lookAt(glm::vec3(0, 50, 0), glm::vec3(0), glm::vec3(0, 0, 1));
}

// The drawn items of a pass's groups, in drawing order.
std::vector<std::uint32_t> items_of(const DrawBatches& out, const std::vector<DrawGroup>& groups) {
  std::vector<std::uint32_t> items;
  for (const DrawGroup& g : groups)
    items.insert(items.end(), out.instance_items.begin() + g.first_instance,
                 out.instance_items.begin() + g.first_instance + g.instance_count);
  return items;
}

// The shadow passes cull a draw where its shadow is cast from, the main pass where it is drawn.
TEST(RenderBatches, EachPassCullsADrawWhereThatPassDrawsIt) {
  FakeSource source;
  source.modes = {{0, AlphaMode::Opaque}};
  Scene s;
  const glm::mat4 in_cascade(1.0f), beyond = glm::translate(glm::mat4(1.0f), glm::vec3(60, 0, 0));
  s.add(0, 0, {0, 0, 0});
  s.frame.draws.back().shadow_world = &beyond;  // seen; its shadow falls outside the cascade
  s.add(0, 0, {60, 0, 0});
  s.frame.draws.back().shadow_world = &in_cascade;  // unseen; its shadow falls inside
  const glm::mat4 cascades[] = {cascade_over_origin()};
  DrawBatches out;
  build_batches(s.frame, s.view, s.view_projection, cascades, source, out);
  using Items = std::vector<std::uint32_t>;
  EXPECT_EQ(items_of(out, out.opaque), (Items{0}));
  EXPECT_EQ(out.culled, 1u);
  EXPECT_EQ(items_of(out, out.shadow[0]), (Items{1}));
  EXPECT_TRUE(out.shadow_moving[0].empty());
}

// A skinned draw's palette is copied once, for the main and the shadow pass alike, and not at all
// for a draw that no pass draws.
TEST(RenderBatches, APaletteIsCopiedOnceForADrawThatAPassDraws) {
  FakeSource source;
  source.modes = {{0, AlphaMode::Opaque}};
  Scene s;
  // Each palette's matrices hold its length, so an instance can tell whether it points at its own.
  const std::vector<glm::mat4> two(2, glm::mat4(2.0f)), three(3, glm::mat4(3.0f)), four(4, glm::mat4(4.0f)),
      five(5, glm::mat4(5.0f));
  const glm::mat4 shadow_place = glm::translate(glm::mat4(1.0f), glm::vec3(1, 0, 0));
  s.add(0, 0, {0, 0, 0});  // seen, and casting
  s.frame.draws.back().joint_matrices = two;
  s.add(0, 0, {0, 0, 50});  // behind the camera and beyond the cascade: drawn by none
  s.frame.draws.back().joint_matrices = four;
  s.add(0, 0, {0, 0, 15});  // behind the camera, in the cascade: its shadow only
  s.frame.draws.back().joint_matrices = three;
  s.add(0, 0, {-1, 0, 0});  // seen, casting from another place: two instances, one palette
  s.frame.draws.back().joint_matrices = five;
  s.frame.draws.back().shadow_world = &shadow_place;
  const glm::mat4 cascades[] = {cascade_over_origin()};
  DrawBatches out;
  build_batches(s.frame, s.view, s.view_projection, cascades, source, out);
  EXPECT_EQ(out.joints.size(), 10u);
  std::map<std::uint32_t, std::set<float>> firsts;  // by draw, where its instances' palettes start
  for (const auto* pass : {&out.opaque, &out.shadow[0], &out.shadow_moving[0]}) {
    for (const DrawGroup& g : *pass) {
      for (std::uint32_t k = g.first_instance; k < g.first_instance + g.instance_count; ++k) {
        const auto& inst = out.instances[k];
        ASSERT_LT(inst.normal[1].w, static_cast<float>(out.joints.size()));
        EXPECT_EQ(out.joints[static_cast<std::size_t>(inst.normal[1].w)][0][0], inst.normal[2].w)
            << "draw " << out.instance_items[k] << " points at its own palette";
        firsts[out.instance_items[k]].insert(inst.normal[1].w);
      }
    }
  }
  EXPECT_EQ(firsts, (std::map<std::uint32_t, std::set<float>>{{0, {0.0f}}, {2, {2.0f}}, {3, {5.0f}}}));
}

// A cascade keeps its still casters' depth while their hash stays the same, so the hash changes
// with every number of every still caster's place, and with its mesh.
TEST(RenderBatches, TheStillCastersHashFollowsEveryNumberOfTheirPlaces) {
  FakeSource source;
  source.modes = {{0, AlphaMode::Opaque}};
  Scene s;
  s.add(0, 0, {0, 0, 0});
  s.add(1, 0, {1, 0, 0});
  const glm::mat4 cascades[] = {cascade_over_origin()};
  DrawBatches out;
  const auto still_hash = [&](const Frame& frame) {
    build_batches(frame, s.view, s.view_projection, cascades, source, out);
    EXPECT_EQ(items_of(out, out.shadow[0]).size(), 2u);
    return out.shadow_still_hash[0];
  };
  const std::uint64_t still = still_hash(s.frame);
  EXPECT_EQ(still_hash(s.frame), still) << "nothing changed";
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      Frame moved = s.frame;
      moved.draws[1].world[c][r] += 0.001f;
      EXPECT_NE(still_hash(moved), still) << "column " << c << ", row " << r;
    }
  }
  Frame remeshed = s.frame;
  remeshed.draws[1].mesh = s.meshes(2);
  EXPECT_NE(still_hash(remeshed), still);
}

// What a pass draws: each group's kind and its instances' draws and places, in drawing order.
struct ResolvedGroup {
  engine::assets::AssetId mesh;
  MaterialId material;
  bool mirrored, skinned, masked;
  std::vector<std::pair<std::uint32_t, glm::mat4>> instances;
  bool operator==(const ResolvedGroup&) const = default;
};
std::vector<ResolvedGroup> resolve(const DrawBatches& out, const std::vector<DrawGroup>& groups) {
  std::vector<ResolvedGroup> r;
  for (const DrawGroup& g : groups) {
    r.push_back({g.mesh, g.material, g.mirrored, g.skinned, g.masked, {}});
    for (std::uint32_t k = g.first_instance; k < g.first_instance + g.instance_count; ++k)
      r.back().instances.emplace_back(out.instance_items[k], out.instances[k].model);
  }
  return r;
}

// A cascade whose kept depth was drawn from the same still casters builds no still groups; every
// other pass, and every cascade that must be redrawn, is built as a fresh build builds it. Frame
// after frame of a changing scene, as the renderer keeps its maps.
TEST(RenderBatches, AKeptCascadeLeavesOutOnlyTheStillCastersItAlreadyHolds) {
  FakeSource source;
  source.modes = {{0, AlphaMode::Opaque}, {1, AlphaMode::Mask}, {2, AlphaMode::Blend}};
  Scene s;
  // Still towers in both cascades or only the wide one, walkers that move every frame, and a pane.
  for (int i = 0; i < 12; ++i) s.add(10 + i % 3, i % 2, {float(i % 4) * 9 - 14, 0, float(i / 4) * 9 - 9});
  for (int i = 0; i < 4; ++i) s.add(20, 0, {0, 0, 0});
  s.add(21, 2, {0, 1, 2});
  const glm::mat4 narrow = cascade_over_origin();
  const glm::mat4 wide = glm::orthoRH_ZO(-60.f, 60.f, -60.f, 60.f, 0.f, 100.f) *
                         glm::lookAt(glm::vec3(0, 50, 0), glm::vec3(0), glm::vec3(0, 0, 1));
  const glm::mat4 cascades[] = {narrow, wide};
  // What each cascade's kept map holds: its hash and the still groups it was drawn from.
  struct Kept {
    std::optional<std::uint64_t> hash;
    std::vector<ResolvedGroup> drawn;
  };
  std::array<Kept, 2> kept;
  DrawBatches out, fresh;
  int kept_builds = 0, redrawn = 0;
  for (int frame = 0; frame < 40; ++frame) {
    SCOPED_TRACE(frame);
    for (int w = 0; w < 4; ++w) {
      DrawItem& walker = s.frame.draws[12 + w];
      walker.world = glm::translate(glm::mat4(1.0f), glm::vec3(float(frame - 20) * (w + 1) * 0.7f, 0, w * 3));
      walker.moved = true;
    }
    // Now and then a tower is rebuilt, moved, added or removed; in between the still casters stay.
    if (frame % 7 == 3) s.frame.draws[frame % 12].world[3].x += 0.5f;
    if (frame % 11 == 5) s.frame.draws[(frame + 1) % 12].mesh = s.meshes(10 + frame % 5);
    if (frame % 13 == 8) s.frame.draws[frame % 12].casts_shadows = !s.frame.draws[frame % 12].casts_shadows;
    const std::array<std::optional<std::uint64_t>, 2> hashes{kept[0].hash, kept[1].hash};
    build_batches(s.frame, s.view, s.view_projection, cascades, source, out, std::nullopt, hashes);
    build_batches(s.frame, s.view, s.view_projection, cascades, source, fresh);
    EXPECT_EQ(resolve(out, out.opaque), resolve(fresh, fresh.opaque));
    EXPECT_EQ(resolve(out, out.transparent), resolve(fresh, fresh.transparent));
    for (std::size_t c = 0; c < 2; ++c) {
      SCOPED_TRACE(c);
      EXPECT_FALSE(fresh.shadow_still_kept[c]);
      EXPECT_EQ(out.shadow_still_hash[c], fresh.shadow_still_hash[c]);
      EXPECT_EQ(resolve(out, out.shadow_moving[c]), resolve(fresh, fresh.shadow_moving[c]));
      const std::vector<ResolvedGroup> still = resolve(fresh, fresh.shadow[c]);
      if (out.shadow_still_kept[c]) {
        ++kept_builds;
        EXPECT_TRUE(out.shadow[c].empty());
        EXPECT_EQ(still, kept[c].drawn) << "the kept map holds other casters than this frame's";
      } else {
        ++redrawn;
        EXPECT_EQ(resolve(out, out.shadow[c]), still);
        kept[c] = {out.shadow_still_hash[c], still};
      }
    }
  }
  // The scene both keeps and redraws its cascades.
  EXPECT_GT(kept_builds, 40);
  EXPECT_GT(redrawn, 8);
}

// As many groups as a large battle has: each group holds exactly its own draws in draw order,
// and the next build, of other draws, knows nothing of the last one's groups.
TEST(RenderBatches, ManyGroupsEachHoldTheirOwnDrawsBuildAfterBuild) {
  FakeSource source;
  source.modes = {{0, AlphaMode::Opaque}, {1, AlphaMode::Opaque}, {2, AlphaMode::Opaque}};
  struct Round {
    std::uint32_t meshes, materials, draws;
  };
  Scene s;
  DrawBatches out;
  for (const Round round : {Round{83, 3, 600}, Round{13, 2, 100}, Round{83, 3, 600}}) {
    s.frame.draws.clear();
    // By (material, mesh): the draws of that group, in draw order; std::map keeps state order.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::uint32_t>> expected;
    for (std::uint32_t i = 0; i < round.draws; ++i) {
      const std::uint32_t mesh = 10 + (i * 7) % round.meshes, material = (i / round.meshes) % round.materials;
      s.add(mesh, material, {0, 0, 0});
      expected[{material, mesh}].push_back(i);
    }
    build_batches(s.frame, s.view, s.view_projection, {}, source, out);
    std::vector<std::vector<std::uint32_t>> groups, wanted;
    for (const DrawGroup& g : out.opaque)
      groups.emplace_back(out.instance_items.begin() + g.first_instance,
                          out.instance_items.begin() + g.first_instance + g.instance_count);
    for (const auto& [key, items] : expected) wanted.push_back(items);
    EXPECT_EQ(groups, wanted) << round.meshes << " meshes";
  }
}

// A light's box as the cascades fit it: an orthographic projection looking along the light.
glm::mat4 light_box(glm::vec3 centre, float radius, glm::vec3 direction) {
  return glm::orthoRH_ZO(-radius, radius, -radius, radius, 0.0f, 2.0f * radius + 100.0f) *
         glm::lookAt(centre - direction * (radius + 100.0f), centre,
                     std::abs(direction.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0));
}

// A cascade's box meets each of its three normals once; its verdicts are the six planes' own, for
// boxes inside, outside and straddling every side, and for a projection that is not orthographic.
TEST(RenderBatches, TheCascadeTestGivesThePlanesVerdicts) {
  struct Case {
    const char* name;
    glm::mat4 view_projection;
    bool orthographic;
  };
  const glm::vec3 slanted = glm::normalize(glm::vec3(-0.565f, -0.736f, -0.374f));
  const Case cases[] = {
      {"slanted light", light_box({3, 0, -2}, 17.25f, slanted), true},
      {"light straight down", light_box({0, 0, 0}, 8.0f, {0, -1, 0}), true},
      {"wide slanted light far off", light_box({240, 3, -180}, 96.5f, slanted), true},
      {"perspective",
       glm::perspectiveRH_ZO(0.9f, 1.6f, 200.0f, 0.1f) *
           glm::lookAt(glm::vec3(0, 20, 25), glm::vec3(0), glm::vec3(0, 1, 0)),
       false},
  };
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (const Case& c : cases) {
    const CullVolume volume = cull_volume(c.view_projection);
    EXPECT_EQ(volume.orthographic, c.orthographic) << c.name;
    // Boxes from the volume's inside out past its sides, many of them across a plane.
    const glm::mat4 to_world = glm::inverse(c.view_projection);
    int inside = 0, outside = 0;
    for (int i = 0; i < 20000; ++i) {
      const glm::vec4 clip(unit(rng) * 1.3f, unit(rng) * 1.3f, 0.5f + unit(rng) * 0.65f, 1.0f);
      const glm::vec4 at = to_world * clip;
      const float size = std::exp2(unit(rng) * 6.0f);
      const WorldBox box{glm::vec3(at) / at.w, glm::abs(glm::vec3(unit(rng), unit(rng), unit(rng))) * size};
      const bool expected = in_frustum(volume.planes, box);
      ASSERT_EQ(in_frustum(volume, box), expected) << c.name << ", box " << i;
      (expected ? inside : outside)++;
    }
    EXPECT_GT(inside, 2000) << c.name;
    EXPECT_GT(outside, 2000) << c.name;
  }
}

// What a build holds, to compare one build with another.
struct Built {
  std::vector<gl::InstanceGpu> instances;
  std::vector<glm::mat4> joints;
  std::vector<std::uint32_t> items;
  std::vector<std::vector<DrawGroup>> passes;
  std::vector<std::uint64_t> still_hashes;
  std::vector<bool> kept;
  std::uint32_t culled, skipped;
};
Built built(const DrawBatches& b, std::size_t cascades) {
  Built r{b.instances, b.joints, b.instance_items, {b.opaque, b.transparent}, {}, {}, b.culled, b.skipped};
  for (std::size_t c = 0; c < gl::max_cascades; ++c) {
    r.passes.push_back(b.shadow[c]);
    r.passes.push_back(b.shadow_moving[c]);
    r.kept.push_back(b.shadow_still_kept[c]);
    if (c < cascades) r.still_hashes.push_back(b.shadow_still_hash[c]);
  }
  return r;
}
void expect_same(const Built& a, const Built& b) {
  ASSERT_EQ(a.instances.size(), b.instances.size());
  for (std::size_t k = 0; k < a.instances.size(); ++k) {
    ASSERT_EQ(std::memcmp(&a.instances[k], &b.instances[k], sizeof(gl::InstanceGpu)), 0) << "instance " << k;
  }
  EXPECT_EQ(a.joints, b.joints);
  EXPECT_EQ(a.items, b.items);
  ASSERT_EQ(a.passes.size(), b.passes.size());
  for (std::size_t p = 0; p < a.passes.size(); ++p) {
    ASSERT_EQ(a.passes[p].size(), b.passes[p].size()) << "pass " << p;
    for (std::size_t g = 0; g < a.passes[p].size(); ++g) {
      const DrawGroup &x = a.passes[p][g], &y = b.passes[p][g];
      EXPECT_TRUE(x.mesh == y.mesh && x.material == y.material && x.mirrored == y.mirrored &&
                  x.first_instance == y.first_instance && x.instance_count == y.instance_count &&
                  x.skinned == y.skinned && x.masked == y.masked)
          << "pass " << p << ", group " << g;
    }
  }
  EXPECT_EQ(a.still_hashes, b.still_hashes);
  EXPECT_EQ(a.kept, b.kept);
  EXPECT_EQ(a.culled, b.culled);
  EXPECT_EQ(a.skipped, b.skipped);
}

// The builder keeps its tables between builds and shares a draw's group among a family of passes.
// Frame after frame of a changing scene, at every cascade count, a build equals one by a builder
// that never built before (a new thread's), and every cascade holds exactly the casters that the
// plane test puts in it, each group's in draw order.
TEST(RenderBatches, BuildsOfAChangingSceneEqualAFreshBuildersAtEveryCascadeCount) {
  FakeSource source;
  source.modes = {
      {0, AlphaMode::Opaque}, {1, AlphaMode::Mask}, {2, AlphaMode::Opaque}, {3, AlphaMode::Blend}};
  const glm::vec3 slanted = glm::normalize(glm::vec3(-0.5f, -0.8f, -0.3f));
  const glm::mat4 all_cascades[] = {
      light_box({0, 0, 0}, 6.0f, slanted), light_box({2, 0, -3}, 14.0f, slanted),
      light_box({0, 0, -8}, 30.0f, slanted), light_box({0, 0, -20}, 60.0f, slanted)};
  for (std::size_t cascade_count = 0; cascade_count <= gl::max_cascades; ++cascade_count) {
    SCOPED_TRACE(cascade_count);
    const std::span<const glm::mat4> cascades(all_cascades, cascade_count);
    Scene s;
    std::mt19937 rng(static_cast<unsigned>(cascade_count));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const std::vector<glm::mat4> pose(3, glm::translate(glm::mat4(1.0f), glm::vec3(0.2f, 0, 0)));
    std::vector<glm::mat4> shadow_places(300);
    for (std::uint32_t i = 0; i < 300; ++i) {
      // Runs of one kind, as spawned parts come; skinned walkers (meshes below 10) among them.
      const std::uint32_t run = i / 3;
      s.add(run % 4 == 0 ? run % 10 : 10 + run % 13, run % 4, {unit(rng) * 80 - 40, 0, unit(rng) * 80 - 50},
            glm::vec3(unit(rng) < 0.1f ? -1.0f : 1.0f, 1, 1));
      DrawItem& d = s.frame.draws.back();
      if (run % 4 == 0) d.joint_matrices = pose;
      if (i % 17 == 0) {
        shadow_places[i] = glm::translate(d.world, glm::vec3(3, 0, 0));
        d.shadow_world = &shadow_places[i];
      }
      d.casts_shadows = i % 11 != 0;
    }
    std::array<std::optional<std::uint64_t>, gl::max_cascades> kept{};
    DrawBatches out;
    for (int frame = 0; frame < 24; ++frame) {
      SCOPED_TRACE(frame);
      // A third walks each frame; now and then a part is swapped or stops casting.
      for (std::uint32_t i = 0; i < 300; ++i) {
        DrawItem& d = s.frame.draws[i];
        d.moved = i % 3 == 0;
        if (d.moved) d.world[3].x += 0.7f;
      }
      s.frame.draws[(frame * 37) % 300].mesh = s.meshes(10 + frame % 13);
      s.frame.draws[(frame * 53) % 300].casts_shadows ^= true;
      build_batches(s.frame, s.view, s.view_projection, cascades, source, out, std::nullopt, kept);
      DrawBatches fresh;
      std::thread([&] {
        build_batches(s.frame, s.view, s.view_projection, cascades, source, fresh, std::nullopt, kept);
      }).join();
      expect_same(built(out, cascade_count), built(fresh, cascade_count));
      // The motion prepass reads the places of the opaque instances alone, as the first ones.
      std::uint32_t next = 0;
      for (const DrawGroup& g : out.opaque) {
        EXPECT_EQ(g.first_instance, next);
        next += g.instance_count;
      }
      for (std::size_t c = 0; c < cascade_count; ++c) {
        SCOPED_TRACE(c);
        std::vector<std::uint32_t> expected, cast;
        for (std::uint32_t i = 0; i < 300; ++i) {
          const DrawItem& d = s.frame.draws[i];
          const glm::mat4& place = d.shadow_world ? *d.shadow_world : d.world;
          const bool blended = std::get<Handle<StandardMaterial>>(d.material).id().index == 3;
          if (d.casts_shadows && !blended &&
              aabb_in_frustum(frustum_planes(all_cascades[c]), place, source.box))
            expected.push_back(i);
        }
        for (const auto* pass : {&out.shadow[c], &out.shadow_moving[c]}) {
          for (const DrawGroup& g : *pass) {
            const auto first = out.instance_items.begin() + g.first_instance;
            const std::vector<std::uint32_t> members(first, first + g.instance_count);
            EXPECT_TRUE(std::is_sorted(members.begin(), members.end())) << "a group keeps the draw order";
            cast.insert(cast.end(), members.begin(), members.end());
            for (std::uint32_t k = g.first_instance; k < g.first_instance + g.instance_count; ++k) {
              const DrawItem& d = s.frame.draws[out.instance_items[k]];
              EXPECT_EQ(out.instances[k].model, d.shadow_world ? *d.shadow_world : d.world);
            }
          }
        }
        if (out.shadow_still_kept[c]) continue;
        std::sort(cast.begin(), cast.end());
        EXPECT_EQ(cast, expected);
      }
      // Every other frame the maps are kept as drawn, so kept cascades come up as well.
      for (std::size_t c = 0; c < cascade_count; ++c)
        kept[c] = frame % 2 ? std::optional(out.shadow_still_hash[c]) : std::nullopt;
    }
  }
}

TEST(RenderBatches, TransparentDrawsRunBackToFrontAndCastNoShadow) {
  FakeSource source;
  source.modes = {{0, AlphaMode::Blend}, {1, AlphaMode::Add}, {2, AlphaMode::Opaque}};
  Scene s;
  s.add(1, 0, {0, 0, 2});  // another mesh, so the two of material 0 stay apart
  s.add(0, 1, {0, 0, -5});
  s.add(0, 0, {0, 0, -1});
  s.add(0, 2, {0, 0, 0});
  const glm::mat4 cascade = glm::orthoRH_ZO(-20.f, 20.f, -20.f, 20.f, 0.f, 100.f) *
                            glm::lookAt(glm::vec3(0, 50, 0), glm::vec3(0), glm::vec3(0, 0, 1));
  const glm::mat4 elsewhere = glm::translate(cascade, glm::vec3(500, 0, 0));
  const glm::mat4 cascades[] = {cascade, elsewhere};
  DrawBatches out;
  build_batches(s.frame, s.view, s.view_projection, cascades, source, out);
  ASSERT_EQ(out.transparent.size(), 3u);
  std::vector<float> z;
  for (const DrawGroup& g : out.transparent) z.push_back(out.instances[g.first_instance].model[3].z);
  EXPECT_EQ(z, (std::vector<float>{-5, -1, 2}));
  ASSERT_EQ(out.shadow[0].size(), 1u);
  EXPECT_EQ(out.shadow[0][0].instance_count, 1u) << "only the opaque draw casts";
  EXPECT_TRUE(out.shadow[1].empty()) << "culled against the second cascade's box";
}

// Blended draws of one mesh and material share a draw only where no pixel changes: the order of
// any two draws that overlap on screen stays back to front.
TEST(RenderBatches, BlendedDrawsShareAGroupOnlyWhereNoOverlapChangesOrder) {
  struct Draw {
    std::uint32_t material;
    glm::vec3 at;
    glm::vec3 scale = glm::vec3(1);
    bool cull = true;
    std::vector<glm::mat4> joints = {};  // a skinned mesh's pose
  };
  const glm::mat4 rest(1.0f);
  struct Group {
    std::uint32_t material;
    std::vector<float> z;  // of its instances, in drawing order
    bool operator==(const Group&) const = default;
  };
  struct Case {
    const char* name;
    std::vector<Draw> draws;
    std::vector<Group> groups;
  };
  // The camera sits at z = 10 looking down -z; materials 0 and 1 blend, 2 adds.
  const Case cases[] = {
      {"one kind, overlapping: one draw, far first", {{0, {0, 0, 0}}, {0, {0.2f, 0, -2}}}, {{0, {-2, 0}}}},
      {"another kind between over both: three draws in depth order",
       {{0, {0, 0, -2}}, {1, {0, 0, -1}}, {0, {0, 0, 0}}},
       {{0, {-2}}, {1, {-1}}, {0, {0}}}},
      {"another kind between elsewhere on screen: the two join",
       {{0, {-3, 0, -2}}, {1, {3, 0, -1}}, {0, {-3, 0, 0}}},
       {{0, {-2, 0}}, {1, {-1}}}},
      {"it covers the far one only: the near one may pass it",
       {{0, {-1, 0, -2}}, {1, {-0.6f, 0, -1}}, {0, {3, 0, 0}}},
       {{0, {-2, 0}}, {1, {-1}}}},
      {"it covers the near one only: three draws",
       {{0, {-3, 0, -2}}, {1, {2.6f, 0, -1}}, {0, {3, 0, 0}}},
       {{0, {-2}}, {1, {-1}}, {0, {0}}}},
      {"two objects of two parts each: a draw per kind",
       {{0, {-3, 0, -2}}, {1, {-3, 0.3f, -1.9f}}, {0, {3, 0, 0}}, {1, {3, 0.3f, 0.1f}}},
       {{0, {-2, 0}}, {1, {-1.9f, 0.1f}}}},
      {"additive between counts like any other",
       {{0, {0, 0, -2}}, {2, {0, 0, -1}}, {0, {0, 0, 0}}},
       {{0, {-2}}, {2, {-1}}, {0, {0}}}},
      {"a draw that opts out of culling may be anywhere",
       {{0, {-3, 0, -2}}, {1, {3, 0, -1}, glm::vec3(1), false}, {0, {-3, 0, 0}}},
       {{0, {-2}}, {1, {-1}}, {0, {0}}}},
      {"a skinned draw between, posed where it stands: the two join",
       {{0, {-3, 0, -2}},
        {1, {3, 0, -1}, glm::vec3(1), true, {rest, glm::translate(rest, glm::vec3(0.5f, 0, 0))}},
        {0, {-3, 0, 0}}},
       {{0, {-2, 0}}, {1, {-1}}}},
      {"a skinned draw between, posed over them: three draws",
       {{0, {-3, 0, -2}},
        {1, {3, 0, -1}, glm::vec3(1), true, {rest, glm::translate(rest, glm::vec3(-6, 0, 0))}},
        {0, {-3, 0, 0}}},
       {{0, {-2}}, {1, {-1}}, {0, {0}}}},
      // Divided through as if in front, its corners would fold into a small box off these two.
      {"a box reaching behind the eye may be anywhere",
       {{0, {0, 1.5f, -5}}, {1, {4, 0, 2}, {1, 1, 44}}, {0, {0, 1, 5}}},
       {{0, {-5}}, {1, {2}}, {0, {5}}}},
  };
  FakeSource source;
  source.modes = {{0, AlphaMode::Blend}, {1, AlphaMode::Blend}, {2, AlphaMode::Add}};
  for (const Case& c : cases) {
    Scene s;
    for (const Draw& d : c.draws) {
      s.add(d.joints.empty() ? 20 : 0, d.material, d.at, d.scale);  // meshes below 10 have joints
      s.frame.draws.back().frustum_cull = d.cull;
      s.frame.draws.back().joint_matrices = d.joints;
    }
    DrawBatches out;
    build_batches(s.frame, s.view, s.view_projection, {}, source, out);
    std::vector<Group> groups;
    for (const DrawGroup& g : out.transparent) {
      Group group{g.material.id.index, {}};
      for (std::uint32_t k = 0; k < g.instance_count; ++k)
        group.z.push_back(out.instances[g.first_instance + k].model[3].z);
      groups.push_back(group);
    }
    EXPECT_EQ(groups, c.groups) << c.name;
    ASSERT_EQ(out.instance_items.size(), out.instances.size());
    for (std::size_t k = 0; k < out.instances.size(); ++k)
      EXPECT_EQ(out.instances[k].model, s.frame.draws[out.instance_items[k]].world) << c.name;
  }
}

// A run of one kind longer than the look-back window starts a second group of that kind right
// after the first; nothing is drawn between them, so they stay one draw, still back to front.
TEST(RenderBatches, ABlendedRunLongerThanTheWindowStaysOneDraw) {
  FakeSource source;
  source.modes = {{0, AlphaMode::Blend}, {1, AlphaMode::Blend}};
  struct Case {
    const char* name;
    std::optional<float> other_z;  // a draw of another kind, beside the run on screen
    std::vector<std::uint32_t> counts;  // of the draws, in order
  };
  // The run's 700 draws stand 0.01 apart from z = 0 back to z = -6.99.
  const Case cases[] = {
      {"one kind only", std::nullopt, {700}},
      {"another kind behind all of it", -20.0f, {1, 700}},
      {"another kind past the window, after 520 of the run", -1.795f, {700, 1}},
  };
  for (const Case& c : cases) {
    Scene s;
    for (int k = 0; k < 700; ++k) s.add(0, 0, {0, 0, -0.01f * static_cast<float>(k)});
    if (c.other_z) s.add(0, 1, {4, 0, *c.other_z});
    DrawBatches out;
    build_batches(s.frame, s.view, s.view_projection, {}, source, out);
    std::vector<std::uint32_t> counts;
    for (const DrawGroup& g : out.transparent) {
      counts.push_back(g.instance_count);
      for (std::uint32_t k = g.first_instance + 1; k < g.first_instance + g.instance_count; ++k)
        EXPECT_LT(out.instances[k - 1].model[3].z, out.instances[k].model[3].z) << c.name << ", instance " << k;
    }
    EXPECT_EQ(counts, c.counts) << c.name;
  }
}

// Apart under the culling matrix, together under the one the vertices are drawn with.
TEST(RenderBatches, BlendedOverlapIsJudgedByTheMatrixTheVerticesAreDrawnWith) {
  FakeSource source;
  source.modes = {{0, AlphaMode::Blend}, {1, AlphaMode::Blend}};
  Scene s;
  s.add(0, 0, {-2, 0, -2});
  s.add(0, 1, {2, 0, -1});
  s.add(0, 0, {-2, 0, 0});
  DrawBatches out;
  build_batches(s.frame, s.view, s.view_projection, {}, source, out);
  EXPECT_EQ(out.transparent.size(), 2u);
  const glm::mat4 squeezed = glm::scale(glm::mat4(1.0f), glm::vec3(0.001f, 1, 1)) * s.view_projection;
  build_batches(s.frame, s.view, s.view_projection, {}, source, out, squeezed);
  EXPECT_EQ(out.transparent.size(), 3u);
}

TEST(RenderLightTiles, LightsLandInTheTilesTheyTouch) {
  const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 10), glm::vec3(0), glm::vec3(0, 1, 0));
  const glm::mat4 projection = glm::perspective(0.8f, 2.0f, 0.1f, 100.0f);
  const LightSphere lights[] = {
      {{0, 0, 0}, 0.5f},      // small, in the centre
      {{0, 0, 9.95f}, 1.0f},  // crosses the near plane: everywhere
      {{0, 0, 20}, 1.0f},     // behind the camera: nowhere
      {{-7, 0, 0}, 0.5f},     // at the left edge
      {{-3, 0, 6}, 1.0f},     // near and off-centre: its screen rectangle is loose
      {{0, -1.5f, 7}, 0.8f},  // near and below the centre: loose upwards
  };
  LightTiles tiles;
  build_light_tiles(view, projection, 0.1f, 256, 128, lights, tiles);
  ASSERT_EQ(tiles.tiles_x, 256 / light_tile_size);
  ASSERT_EQ(tiles.tiles_y, 128 / light_tile_size);
  // The lights of the tile holding pixel (x, y), rows from the bottom.
  auto lights_at = [&](std::uint32_t x, std::uint32_t y) {
    const std::size_t t = (std::size_t{y / light_tile_size} * tiles.tiles_x + x / light_tile_size) * 2;
    std::vector<std::uint32_t> out(tiles.data.begin() + tiles.data[t],
                                   tiles.data.begin() + tiles.data[t] + tiles.data[t + 1]);
    return out;
  };
  EXPECT_EQ(lights_at(128, 64), (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(lights_at(250, 120), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(lights_at(22, 64), (std::vector<std::uint32_t>{1, 3, 4}));
  EXPECT_EQ(lights_at(40, 64), (std::vector<std::uint32_t>{1, 4}));
  // Light 4's screen rectangle reaches x = 67 (its near corners), its sphere only x = 53.
  EXPECT_EQ(lights_at(66, 64), (std::vector<std::uint32_t>{1})) << "inside the rectangle, beside the sphere";
  // Light 5's screen rectangle reaches y = 36 (its far corners), its sphere only y = 29.
  EXPECT_EQ(lights_at(128, 20), (std::vector<std::uint32_t>{1, 5}));
  EXPECT_EQ(lights_at(128, 40), (std::vector<std::uint32_t>{1})) << "inside the rectangle, above the sphere";
}

// The tile lists' scratch is kept between builds: a build after a larger one, at another size,
// equals a build by a thread that never built any.
TEST(RenderLightTiles, ABuildAfterAnotherEqualsAFreshOne) {
  const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 10), glm::vec3(0), glm::vec3(0, 1, 0));
  const glm::mat4 projection = glm::perspective(0.8f, 2.0f, 0.1f, 100.0f);
  std::vector<LightSphere> many;
  for (int i = 0; i < 60; ++i) many.push_back({{i % 10 - 5.0f, i / 10 - 3.0f, -(i % 7) * 1.0f}, 1.5f});
  const LightSphere few[] = {{{0, 0, 0}, 0.5f}, {{-7, 0, 0}, 0.5f}, {{3, 1, 2}, 2.0f}};
  LightTiles kept, fresh;
  build_light_tiles(view, projection, 0.1f, 512, 256, many, kept);
  build_light_tiles(view, projection, 0.1f, 256, 128, few, kept);
  std::thread([&] { build_light_tiles(view, projection, 0.1f, 256, 128, few, fresh); }).join();
  EXPECT_EQ(kept.tiles_x, fresh.tiles_x);
  EXPECT_EQ(kept.tiles_y, fresh.tiles_y);
  EXPECT_EQ(kept.data, fresh.data);
}
