#include "app/asset_root.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "engine/assets/asset_root.hpp"

namespace kestrune::app {
namespace {

namespace fs = std::filesystem;

// A folder tree of its own: each test lays out roots and executables below it.
class AssetRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("ov_asset_root_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base_);
    fs::create_directories(base_);
  }
  void TearDown() override { fs::remove_all(base_); }

  fs::path make_root(const fs::path& relative) {
    const fs::path dir = base_ / relative;
    fs::create_directories(dir / "assets");
    std::ofstream(dir / "config.json") << "{}";
    return dir;
  }
  fs::path make_dir(const fs::path& relative) {
    fs::create_directories(base_ / relative);
    return base_ / relative;
  }
  AssetRootProbe probe(std::optional<fs::path> cwd, std::optional<fs::path> exe,
                       std::map<std::string, std::string> vars = {}) {
    AssetRootProbe p;
    p.env = [vars](const char* name) -> std::optional<std::string> {
      auto it = vars.find(name);
      return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    p.current_dir = std::move(cwd);
    p.executable = std::move(exe);
    return p;
  }

  fs::path base_;
};

TEST_F(AssetRoot, AFolderQualifiesWithConfigFileAndAssetsFolder) {
  EXPECT_TRUE(asset_root_has_files(make_root("good")));
  make_dir("only_assets/assets");
  EXPECT_FALSE(asset_root_has_files(base_ / "only_assets"));
  make_dir("config_is_folder/config.json");
  make_dir("config_is_folder/assets");
  EXPECT_FALSE(asset_root_has_files(base_ / "config_is_folder"));
}

TEST_F(AssetRoot, SearchOrder) {
  const fs::path root = make_root("game");
  const fs::path exe = make_dir("game/build/release/src") / "ostra_vane";
  const fs::path elsewhere = make_dir("elsewhere");
  const fs::path other_root = make_root("other");

  // The working folder wins when it qualifies.
  EXPECT_EQ(resolve_asset_root(probe(other_root, exe)), other_root);
  // Otherwise the executable's folder and those above it.
  EXPECT_EQ(resolve_asset_root(probe(elsewhere, exe)), root);
  // The variable wins over a qualifying working folder, unchecked.
  EXPECT_EQ(resolve_asset_root(probe(other_root, exe, {{engine::assets::asset_root_variable, "/no/such"}})),
            fs::path("/no/such"));
  // Nothing qualifies: the working folder, or the empty path when it cannot be read.
  EXPECT_EQ(resolve_asset_root(probe(elsewhere, elsewhere / "bin")), elsewhere);
  EXPECT_EQ(resolve_asset_root(probe(std::nullopt, std::nullopt)), fs::path{});
}

TEST_F(AssetRoot, TheBuiltInRootIsTheLastFallback) {
  const fs::path built = make_root("source_tree");
  const fs::path elsewhere = make_dir("elsewhere");
  const fs::path exe = make_dir("elsewhere/build/src") / "ostra_vane";
  auto with_built_in = [&](AssetRootProbe p, fs::path root) {
    p.built_in_root = std::move(root);
    return p;
  };
  // A build in a folder of its own, started from anywhere, finds the tree it was built from.
  EXPECT_EQ(resolve_asset_root(with_built_in(probe(elsewhere, exe), built)), built);
  // Every step of the search comes before it.
  const fs::path cwd_root = make_root("cwd_root");
  EXPECT_EQ(resolve_asset_root(with_built_in(probe(cwd_root, exe), built)), cwd_root);
  const fs::path exe_root = make_root("installed");
  EXPECT_EQ(resolve_asset_root(with_built_in(probe(elsewhere, exe_root / "bin" / "ostra_vane"), built)), exe_root);
  // A built-in root that no longer holds the game is no answer.
  EXPECT_EQ(resolve_asset_root(with_built_in(probe(elsewhere, exe), base_ / "moved_away")), elsewhere);
  // The running program knows its built-in root.
  const auto own = AssetRootProbe::of_process().built_in_root;
  ASSERT_TRUE(own.has_value());
  EXPECT_TRUE(asset_root_has_files(*own)) << own->string();
}

TEST_F(AssetRoot, BundleLayoutComesFirst) {
  const fs::path resources = make_dir("Game.app/Contents/Resources");
  const fs::path exe = make_dir("Game.app/Contents/MacOS") / "ostra_vane";
  EXPECT_EQ(bundle_resources_dir(probe(std::nullopt, exe)), resources);
  EXPECT_EQ(resolve_asset_root(probe(make_root("cwd"), exe, {{engine::assets::asset_root_variable, "/x"}})),
            resources);
  // "MacOS" without "Resources" beside it is no bundle.
  const fs::path lone = make_dir("Lone/MacOS") / "ostra_vane";
  EXPECT_EQ(bundle_resources_dir(probe(std::nullopt, lone)), std::nullopt);
  EXPECT_EQ(bundle_resources_dir(probe(std::nullopt, std::nullopt)), std::nullopt);
}

TEST_F(AssetRoot, AssetPathJoinsTheRoot) {
  EXPECT_EQ(asset_path("/games/ov", "config.json"), "/games/ov/config.json");
  EXPECT_EQ(asset_path("", "config.json"), "config.json");
}

}  // namespace
}  // namespace kestrune::app
