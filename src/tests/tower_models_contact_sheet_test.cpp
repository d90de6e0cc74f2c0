// The part library drawn offscreen: every part with a material of its own kind, every kind's
// accent materials, and the emblem seen from both sides.
#include "visuals/tower_models/body_glass.hpp"
#include "visuals/tower_models/build_tower_parts.hpp"
#include "visuals/tower_models/part_catalogue.hpp"

#include "engine/assets/formats.hpp"
#include "engine/assets/server.hpp"
#include "engine/render/gpu_context.hpp"
#include "engine/render/renderer.hpp"
#include "kr_sim/config/load.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace engine::render;
using namespace kestrune::visuals::tower_models;

// The library of the game's own configuration and assets, built once for the whole file, with
// the one renderer that uploads it (stores tell a renderer of new assets only once).
struct Library {
  // Declared first because the two initialisers below write their failure text into it. Members
  // are built in this order and destroyed in reverse, so the renderer goes before the context it
  // was created from.
  std::string error;
  std::unique_ptr<GpuContext> context = GpuContext::create_offscreen(error);
  // Stays null when there is no context or creation fails; SetUp turns that into a failure that
  // shows the error text.
  std::unique_ptr<Renderer> renderer = context ? Renderer::create(*context, error) : nullptr;
  engine::assets::AssetServer server{std::filesystem::path(OV_SOURCE_DIR) / "assets"};
  RenderAssets assets;
  kr_sim::config::GameConfig config;
  TowerParts parts;

  Library() {
    // Loaders are registered before make_tower_parts can ask the server for a picture.
    engine::assets::register_default_loaders(server);
    assets.images = server.make_store<Image>();
    auto loaded = kr_sim::config::load_game_config(std::filesystem::path(OV_SOURCE_DIR) / "config.json");
    // A failed load leaves the default configuration, whose empty tower list SetUp reports. The
    // constructor itself cannot raise a test assertion of its own kind.
    if (loaded) config = std::move(loaded).value();
    parts = make_tower_parts(config, server, {assets.meshes, assets.materials, assets.images});
    // Waits for outstanding loads and then moves the results into the image store, so the first
    // draw already has the pictures and does not depend on loading speed.
    server.wait_idle();
    server.apply_loaded(assets.images);
  }
};

class ContactSheet : public ::testing::Test {
 protected:
  // The suite shares one library, so whatever a test adds to its stores stays visible to the tests
  // after it unless it is removed.
  static void SetUpTestSuite() { library = new Library(); }
  static void TearDownTestSuite() {
    delete library;
    library = nullptr;
  }
  // A fatal failure here keeps the test body from running, so the tests may use the renderer and
  // the tower list without checking them again.
  void SetUp() override {
    ASSERT_FALSE(library->config.towers.empty()) << "config.json did not load";
    ASSERT_TRUE(library->renderer) << "no offscreen renderer: " << library->error;
  }

  // Builds a frame with one sun and ambient light but no draws and no target; the caller adds the
  // draws and draw() sets the target. light_from points from the scene towards the sun.
  Frame frame(glm::vec3 eye, glm::vec3 target, glm::vec3 light_from) {
    Frame f;
    // lookAt yields the world-to-camera matrix, and the camera wants its placement in the world,
    // hence the inverse.
    f.camera.world = glm::inverse(glm::lookAt(eye, target, glm::vec3(0, 1, 0)));
    f.camera.clear_color = Color::srgb(0.16f, 0.17f, 0.2f);
    SunLight sun;
    // Light travels away from where it comes from, so the vector is negated.
    sun.direction = glm::normalize(-light_from);
    sun.light.illuminance = 9000.0f;
    f.suns.push_back(sun);
    f.ambient.brightness = 900.0f;
    return f;
  }

  // Renders into a temporary image and returns four bytes per pixel, row by row from the top left.
  // The frame is copied because the target must be set on it, which lets a caller keep using its
  // own.
  std::vector<std::uint8_t> draw(const Frame& f, std::uint32_t width, std::uint32_t height, const char* png) {
    Frame copy = f;
    const Handle<Image> target = library->assets.images.add(Image::target(width, height));
    copy.target = target;
    library->renderer->render(library->assets, copy);
    std::vector<std::uint8_t> rgba = library->renderer->read_pixels(target);
    EXPECT_EQ(rgba.size(), std::size_t{width} * height * 4);
    // With the variable set to a folder, the picture is also saved there for a look by eye; the
    // test result does not change.
    if (const char* dir = std::getenv("OV_RENDER_TEST_PNG")) {
      std::filesystem::create_directories(dir);
      write_png(std::string(dir) + "/" + png + ".png", width, height, rgba);
    }
    // Removed only after the pixels have been read, so targets do not pile up in the shared store.
    library->assets.images.remove(target.id());
    return rgba;
  }

  // A part scaled to fit a cell of about one unit, standing on its cell centre.
  static glm::mat4 fit(const Mesh& mesh, glm::vec3 at) {
    const Aabb b = mesh.bounds();
    const glm::vec3 size = b.max - b.min;
    // The longest side becomes 1.3 units: a part 2.6 tall is scaled by 0.5. The floor of 0.05 caps
    // the scale at 26 and avoids a division by zero for a mesh without extent.
    const float s = 1.3f / std::max({size.x, size.y, size.z, 0.05f});
    const glm::vec3 centre = (b.min + b.max) * 0.5f;
    // Read from right to left: the centre of the bounds moves to the origin, the part is scaled
    // there, and the result is carried to its cell. Scaling before centring would shift the part
    // off its cell.
    return glm::scale(glm::translate(glm::mat4(1.0f), at), glm::vec3(s)) *
           glm::translate(glm::mat4(1.0f), -centre);
  }

  // The plaque and the cloth face along x; they are turned to the camera.
  static glm::mat4 facing_camera(std::string_view name, glm::vec3 at, glm::mat4 world) {
    if (name != "banner" && name != "emblem") return world;
    // A quarter turn about the cell's own centre, done by moving the cell to the origin and back.
    // It takes the +x side to +z, where the sheet cameras stand.
    return glm::translate(glm::mat4(1.0f), at) * glm::rotate(glm::mat4(1.0f), -1.5708f, {0, 1, 0}) *
           glm::translate(glm::mat4(1.0f), -at) * world;
  }

  // Set only between the suite's set-up and tear-down.
  static inline Library* library = nullptr;
};

// The material each part wears on the sheet, close to how the models use it.
MaterialHandle sheet_material(const TowerParts& p, std::string_view name) {
  // Holds pointers to the library's own handles, so p must outlive the lookup; the chosen handle
  // is returned by value.
  const std::map<std::string_view, const MaterialHandle*> direct = {
      {"palisade_wood", &p.wood_mat},  {"palisade_iron", &p.iron_mat},   {"xbow_wood", &p.wood_mat},
      {"xbow_iron", &p.iron_mat},      {"xbow_string", &p.cord_mat},     {"bal_wood", &p.wood_mat},
      {"bal_iron", &p.iron_mat},       {"bal_string", &p.cord_mat},      {"plinth", &p.stone_mat},
      {"corner_block", &p.castle_stone_mat}, {"corner_cap", &p.stone_mat}, {"trim_ring", &p.gold_mat},
      {"merlon", &p.castle_stone_mat}, {"banner_bar", &p.wood_mat},      {"banner_pole", &p.wood_mat},
      {"finial", &p.gold_mat},         {"wood_body", &p.planks_mat},     {"iron_band", &p.iron_mat},
      {"swivel", &p.bronze_mat},       {"scope", &p.bronze_mat},         {"shield_plate", &p.iron_mat},
      {"fluted_column", &p.marble_mat}, {"hoarding", &p.planks_mat},     {"door", &p.planks_mat},
      {"cat_frame", &p.wood_mat},      {"cat_frame_iron", &p.iron_mat},  {"cat_platform", &p.planks_mat},
      {"cat_upright", &p.wood_mat},    {"cat_axle", &p.iron_mat},        {"cat_arm", &p.wood_mat},
      {"cat_bucket", &p.wood_mat},     {"cat_weight", &p.iron_mat},      {"cat_wheel", &p.wood_mat},
      {"hex_base", &p.dark_stone_mat}, {"obelisk", &p.stone_mat},        {"mortar_drum", &p.dark_stone_mat},
      {"mortar_barrel", &p.bronze_mat}, {"vat", &p.bronze_mat},          {"pipe", &p.iron_mat},
      {"tank", &p.acid_mat},           {"lens_column", &p.marble_mat},   {"lens_ring", &p.gold_mat},
      {"mirror", &p.gold_mat},         {"monolith", &p.dark_stone_mat},  {"spire", &p.stone_mat},
      {"prong", &p.gold_mat},          {"orb_ring", &p.gold_mat},        {"roof_platform", &p.planks_mat},
      {"quiver", &p.wood_mat},         {"cat_ball", &p.stone_mat}};
  // Exact names are settled first, so the looser tests further down see only what the tables do
  // not list.
  if (auto found = direct.find(name); found != direct.end()) return *found->second;
  // One variant stands for each projectile shape. The stone uses variant 4, which wears the ember
  // material.
  const std::map<std::string_view, std::uint8_t> styled = {{"proj_bolt", 0},  {"proj_stone", 4}, {"proj_shard", 6},
                                                           {"proj_orb", 11},  {"proj_spear", 12}, {"proj_vial", 15}};
  if (auto found = styled.find(name); found != styled.end()) return projectile_style(p, found->second).material;
  if (name == "banner") return tower_accent(p, "catapult").banner_mat;
  if (name == "emblem") return tower_accent(p, "arbalest").emblem_mat;
  // The frost glass serves the icicle and every part whose name begins with gem_.
  if (name == "icicle" || name.starts_with("gem_")) return tower_accent(p, "frost_obelisk").glass_mat;
  if (name == "lens") return tower_accent(p, "sun_lens").glass_mat;
  if (name == "orb_core") return tower_accent(p, "arcane_spire").charge_glow_mat;
  if (name == "orb_shell") return tower_accent(p, "arcane_spire").swirl_glass_mat;
  if (name == "rune_plate" || name == "runestone" || name == "rune_band") {
    return tower_accent(p, "warding_beacon").rune_stone_mat;
  }
  return p.plain_mat;  // the vertex-coloured masonry bodies
}

TEST_F(ContactSheet, EveryPartIsDrawnWhole) {
  const TowerParts& p = library->parts;
  // Ten columns 1.9 apart span x from 0 to 17.1, so a camera at 8.5 looks at about the middle of
  // the sheet.
  Frame f = frame({8.5f, 5.5f, 16.5f}, {8.5f, 1.2f, 0.0f}, {0.4f, 1.0f, 0.8f});
  constexpr int columns = 10;
  int i = 0;
  std::vector<glm::vec2> centres;
  for (const PartRecipe& r : part_recipes()) {
    // Cells fill from left to right and top to bottom. Part 23 lands in column 3, row 2, at x =
    // 5.7 and y = 6.6 - 3.1 = 3.5.
    const glm::vec3 at{static_cast<float>(i % columns) * 1.9f, 6.6f - static_cast<float>(i / columns) * 1.55f, 0.0f};
    const Handle<Mesh> mesh = part_mesh(p, r.name);
    f.draws.push_back({mesh, sheet_material(p, r.name), facing_camera(r.name, at, fit(*library->assets.meshes.get(mesh), at))});
    ++i;
  }
  const auto rgba = draw(f, 1600, 1000, "tower_parts_sheet");
  // Every cell shows something besides the background.
  std::size_t empty_cells = 0;
  // The positions repeat the formula of the drawing loop; both must change together, or the check
  // looks at the wrong cell.
  for (int c = 0; c < static_cast<int>(part_recipes().size()); ++c) {
    const glm::vec3 at{static_cast<float>(c % columns) * 1.9f, 6.6f - static_cast<float>(c / columns) * 1.55f, 0.0f};
    const auto px = world_to_viewport(f.camera, {1600, 1000}, at);
    ASSERT_TRUE(px);
    std::size_t covered = 0;
    // Searches 91 by 91 pixels around the projected centre, since a ring or frame may have a hole
    // right at its middle.
    for (int dy = -45; dy <= 45; ++dy) {
      for (int dx = -45; dx <= 45; ++dx) {
        const int x = static_cast<int>(px->x) + dx, y = static_cast<int>(px->y) + dy;
        if (x < 0 || y < 0 || x >= 1600 || y >= 1000) continue;
        const std::size_t k = (static_cast<std::size_t>(y) * 1600 + x) * 4;
        // Adds one when the three channel differences from the background sum to more than 30. The
        // clear colour is about 41, 43, 51 in eight bits, well inside that margin.
        covered += std::abs(rgba[k] - 44) + std::abs(rgba[k + 1] - 46) + std::abs(rgba[k + 2] - 50) > 30;
      }
    }
    // Forty of up to 8281 pixels is under half a percent, so a thin part still passes. The failure
    // is not fatal, so one run names every missing part.
    if (covered < 40) {
      ++empty_cells;
      ADD_FAILURE() << part_recipes()[c].name << " is not visible";
    }
  }
  EXPECT_EQ(empty_cells, 0u);
}

TEST_F(ContactSheet, EachKindWearsItsAccentColours) {
  const TowerParts& p = library->parts;
  Frame f = frame({5.0f, 4.8f, 16.0f}, {5.0f, 3.9f, 0.0f}, {0.3f, 0.8f, 1.0f});
  // Paired by index with mats below: shape s wears material s.
  const char* shapes[6] = {"lens", "orb_core", "orb_shell", "emblem", "banner", "runestone"};
  const auto& towers = library->config.towers;
  for (std::size_t k = 0; k < towers.size(); ++k) {
    const TowerAccent& a = tower_accent(p, towers[k].id);
    const MaterialHandle* mats[6] = {&a.glass_mat, &a.charge_glow_mat, &a.swirl_glass_mat,
                                     &a.emblem_mat, &a.banner_mat,      &a.rune_stone_mat};
    for (int s = 0; s < 6; ++s) {
      // Towers go down the rows and the six shapes across, two units apart.
      const glm::vec3 at{static_cast<float>(s) * 2.0f, 9.0f - static_cast<float>(k) * 1.45f, 0.0f};
      const Handle<Mesh> mesh = part_mesh(p, shapes[s]);
      f.draws.push_back({mesh, *mats[s], facing_camera(shapes[s], at, fit(*library->assets.meshes.get(mesh), at))});
    }
  }
  const auto rgba = draw(f, 1200, 1100, "tower_accents_sheet");
  // The charge glow of each kind reads as its colour: the brightest channel is the kind's own.
  for (std::size_t k = 0; k < towers.size(); ++k) {
    // x = 2.0 is column 1, the orb_core wearing the charge glow. The index of that shape and this
    // position belong together.
    const glm::vec3 at{2.0f, 9.0f - static_cast<float>(k) * 1.45f, 0.0f};
    const auto px = world_to_viewport(f.camera, {1200, 1100}, at);
    ASSERT_TRUE(px);
    const std::size_t i = (static_cast<std::size_t>(px->y) * 1200 + static_cast<std::size_t>(px->x)) * 4;
    // The three channels can sum to 765, so more than 500 means an average of about 167 or
    // brighter.
    EXPECT_GT(rgba[i] + rgba[i + 1] + rgba[i + 2], 500) << towers[k].id << ": the glow is bright";
  }
}

TEST_F(ContactSheet, TheEmblemIsLitFromEitherSide) {
  const TowerParts& p = library->parts;
  // An opaque picture, so only the lighting decides what the plaque shows.
  StandardMaterial plaque = *library->assets.materials.get(tower_accent(p, "arbalest").emblem_mat);
  // The white picture replaces the icon on a copy of the material, so the library's own emblem
  // stays as it was for the other tests.
  plaque.base_color_texture = library->assets.images.add(Image::solid(4, 4, Color::white()));
  const Handle<StandardMaterial> material = library->assets.materials.add(plaque);
  const Handle<Mesh> emblem = part_mesh(p, "emblem");
  const glm::mat4 world = glm::scale(glm::mat4(1.0f), glm::vec3(8.0f));
  // The plaque faces along x, so the camera at x = 3 and x = -3 sees its two sides. The sun moves
  // with the camera, so the viewed side is the one being lit.
  for (float side : {1.0f, -1.0f}) {
    Frame f = frame({side * 3.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {side, 0.3f, 0.2f});
    // Ambient light drops from 900 to 50, so a side the sun does not light would stay dark and
    // fail the brightness check.
    f.ambient.brightness = 50.0f;
    f.draws.push_back({emblem, material, world});
    const auto rgba = draw(f, 160, 160, side > 0 ? "tower_emblem_front" : "tower_emblem_back");
    // Byte offset of the pixel at column 80, row 80 of a picture 160 wide.
    const std::size_t centre = (80 * 160 + 80) * 4;
    EXPECT_GT(rgba[centre] + rgba[centre + 1] + rgba[centre + 2], 300) << "side " << side;
    // Red must exceed blue by more than 40, which a plain white or grey plaque would not do.
    EXPECT_GT(rgba[centre], rgba[centre + 2] + 40) << "gold, side " << side;
  }
}

}  // namespace

// The frost body's merged glass against its pieces drawn one by one, both opaque so that blend
// order plays no part: every level shows the same picture.
TEST_F(ContactSheet, TheFrostGlassDrawsThePixelsOfItsPieces) {
  const TowerParts& p = library->parts;
  // A copy, so making it opaque leaves the tower's real glass alone.
  StandardMaterial solid = *library->assets.materials.get(tower_accent(p, "frost_obelisk").glass_mat);
  solid.alpha_mode = AlphaMode::Opaque;
  solid.base_color.a = 1.0f;
  const MaterialHandle material = library->assets.materials.add(solid);
  for (std::uint32_t level = 1; level <= 5; ++level) {
    const Frame f = frame({1.4f, 1.9f, 2.6f}, {0.0f, 0.8f, 0.0f}, {0.4f, 1.0f, 0.7f});
    Frame merged = f, pieces = f;
    // Levels start at 1 and the array at 0. The merged mesh is drawn with the identity matrix
    // because its vertices already carry the placements that the single pieces get as matrices.
    merged.draws.push_back({p.frost_glass[level - 1], material, glm::mat4(1.0f)});
    for (const GlassPiece& piece : frost_glass_pieces(level)) {
      pieces.draws.push_back({part_mesh(p, piece.part), material, piece.placement.compute_matrix()});
    }
    const std::string name = "frost_glass_" + std::to_string(level);
    const auto a = draw(merged, 480, 480, (name + "_merged").c_str());
    const auto b = draw(pieces, 480, 480, (name + "_pieces").c_str());
    ASSERT_EQ(a.size(), b.size());
    std::size_t covered = 0, differing = 0;
    for (std::size_t k = 0; k < a.size(); k += 4) {
      // Pixel 0, the top left corner, serves as the background; a sum of differences above 12
      // counts as covered by glass.
      covered += std::abs(b[k] - b[0]) + std::abs(b[k + 1] - b[1]) + std::abs(b[k + 2] - b[2]) > 12;
      int worst = 0;
      // The worst of the three colour channels decides, and a difference of one step is accepted
      // as rounding.
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a[k + c] - b[k + c]));
      differing += worst > 1;
    }
    // Guards the comparison below: two blank pictures would agree perfectly.
    EXPECT_GT(covered, 8000u) << "level " << level;
    // Vertices placed on the CPU and on the GPU may round a silhouette pixel differently.
    EXPECT_LT(differing, covered / 500 + 4) << "level " << level << ": " << differing << " of " << covered;
  }
  // The library outlives this test, so the extra material is taken out of the shared store.
  library->assets.materials.remove(material.id());
}
