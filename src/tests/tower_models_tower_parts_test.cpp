/*
 * Checks the look-ups in the tower parts library: meshes by name, projectile styles by variant
 * number and accents by tower id. Each test fills a SmallLibrary with just the entries it needs.
 * Unknown variants and ids fall back to a default entry, while a missing mesh or an empty table
 * ends the program, which the death tests confirm.
 */
#include "visuals/tower_models/tower_parts.hpp"

#include <gtest/gtest.h>

#include "engine/mesh/shapes.hpp"

#include <string>
#include <vector>

namespace {

using namespace kestrune::visuals::tower_models;
using engine::render::Mesh;
using engine::render::StandardMaterial;

// A library of three meshes and two materials, enough for the look-ups.
struct SmallLibrary {
  engine::assets::Assets<Mesh> meshes;
  engine::assets::Assets<StandardMaterial> materials;
  TowerParts parts;
  // Members are initialised in declaration order, so materials must stay above the two handles
  // made from it.
  MaterialHandle red = materials.add(StandardMaterial{});
  MaterialHandle blue = materials.add(StandardMaterial{});

  SmallLibrary() {
    std::vector<std::pair<std::string_view, Mesh>> list;
    list.emplace_back("proj_bolt", engine::mesh::box({0.1f, 0.1f, 0.3f}));
    list.emplace_back("proj_stone", *engine::mesh::icosphere(0.2f, 1));
    list.emplace_back("proj_vial", engine::mesh::cylinder(0.05f, 0.2f, 8));
    // The meshes move into the asset store, and parts keeps only handles by name. Those handles
    // lead back to a mesh through this library's own store.
    parts.meshes = collect_part_meshes(std::move(list), meshes);
  }
  void style(std::vector<std::uint8_t> variants, const char* mesh, const MaterialHandle& m, float scale, bool lit) {
    register_projectile_styles(parts.projectile_styles, parts.meshes, variants, mesh, m, scale, lit);
  }
};

TEST(TowerParts, PartMeshGivesTheRegisteredAssetOnEveryCall) {
  SmallLibrary lib;
  const MeshHandle a = part_mesh(lib.parts, "proj_bolt"), b = part_mesh(lib.parts, "proj_bolt");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.id(), lib.parts.meshes.at("proj_bolt").id());
  EXPECT_NE(part_mesh(lib.parts, "proj_stone"), a);
}

TEST(TowerPartsDeath, AnUnregisteredPartStopsTheProgramNamingIt) {
  SmallLibrary lib;
  // The statement runs in a child process and its error output is matched against the text, so the
  // test itself carries on. The message has to name the part, which makes a misspelt name easy to
  // find.
  EXPECT_DEATH(part_mesh(lib.parts, "bal_wod"), "tower mesh 'bal_wod' not registered");
  EXPECT_DEATH(part_mesh(TowerParts{}, "plinth"), "tower mesh 'plinth' not registered");
}

TEST(TowerParts, CollectedMeshesWithoutTangentsGainThem) {
  SmallLibrary lib;
  for (const auto& [name, handle] : lib.parts.meshes) {
    const Mesh* m = lib.meshes.get(handle);
    ASSERT_NE(m, nullptr) << name;
    // One tangent per vertex is required, whichever generator made the mesh.
    EXPECT_EQ(m->tangents.size(), m->positions.size()) << name;
  }
}

struct StyleCase {
  std::uint8_t variant;
  const char* mesh;
  float scale;
  bool lit;
  bool tumbles;
};

TEST(TowerParts, StylesTumbleByTheirMeshAndUnknownVariantsTakeVariantZeros) {
  SmallLibrary lib;
  lib.style({0, 2}, "proj_bolt", lib.red, 1.0f, false);
  lib.style({3}, "proj_stone", lib.blue, 1.45f, true);
  lib.style({15, 16}, "proj_vial", lib.red, 1.5f, false);
  // Variants 20 and 255 were never registered and expect the row of variant 0. Tumbling follows
  // the mesh, not the lit flag: the vial tumbles unlit, like the lit stone, and the bolt does not.
  const StyleCase cases[] = {{0, "proj_bolt", 1.0f, false, false},   {2, "proj_bolt", 1.0f, false, false},
                             {3, "proj_stone", 1.45f, true, true},   {15, "proj_vial", 1.5f, false, true},
                             {16, "proj_vial", 1.5f, false, true},   {20, "proj_bolt", 1.0f, false, false},
                             {255, "proj_bolt", 1.0f, false, false}};
  for (const StyleCase& c : cases) {
    const ProjectileStyle& s = projectile_style(lib.parts, c.variant);
    EXPECT_EQ(s.mesh, lib.parts.meshes.at(c.mesh)) << int(c.variant);
    EXPECT_EQ(s.scale, glm::vec3(c.scale)) << int(c.variant);
    EXPECT_EQ(s.lit, c.lit) << int(c.variant);
    EXPECT_EQ(s.tumbles, c.tumbles) << int(c.variant);
  }
  // Comparing addresses shows that the fallback returns the stored entry itself, not an equal
  // copy.
  EXPECT_EQ(&projectile_style(lib.parts, 20), &projectile_style(lib.parts, 0));
}

TEST(TowerParts, ALaterRegistrationOfAVariantWins) {
  SmallLibrary lib;
  lib.style({4}, "proj_bolt", lib.red, 1.0f, false);
  lib.style({4}, "proj_stone", lib.blue, 1.1f, true);
  const ProjectileStyle& s = lib.parts.projectile_styles.at(4);
  EXPECT_EQ(s.mesh, lib.parts.meshes.at("proj_stone"));
  EXPECT_EQ(s.material, lib.blue);
  EXPECT_TRUE(s.tumbles);
  // The second call replaced the first entry, so no trace of the bolt style is left.
  EXPECT_EQ(lib.parts.projectile_styles.size(), 1u);
}

TEST(TowerPartsDeath, EmptyTablesAndUnknownStyleMeshesStopTheProgram) {
  SmallLibrary lib;
  EXPECT_DEATH(projectile_style(lib.parts, 0), "projectile styles registered");
  // This runs in a child process as well, so nothing it does reaches the library used by the next
  // line.
  EXPECT_DEATH(lib.style({1}, "proj_spear", lib.red, 1.0f, false), "no entry found for key");
  EXPECT_DEATH(tower_accent(lib.parts, "arbalest"), "no tower accents registered");
}

TEST(TowerParts, AnIdWithoutAnAccentGetsTheFirstConfiguredTowers) {
  SmallLibrary lib;
  for (const char* id : {"zeta", "alpha", "mu"}) {
    lib.parts.accents[id].glass_mat = lib.materials.add(StandardMaterial{});
  }
  // "mu" is neither the first id added nor the first in alphabetical order, so a look-up that
  // simply took either of those would fail here.
  lib.parts.fallback_accent = "mu";
  EXPECT_EQ(&tower_accent(lib.parts, "alpha"), &lib.parts.accents.at("alpha"));
  EXPECT_EQ(&tower_accent(lib.parts, "omega"), &lib.parts.accents.at("mu"));
  EXPECT_EQ(&tower_accent(lib.parts, ""), &lib.parts.accents.at("mu"));
}

}  // namespace
