#include "save/save_systems.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/app/headless.hpp"
#include "save/save_format.hpp"
#include "save/save_storage.hpp"

namespace kestrune::save {
namespace {
namespace fs = std::filesystem;
using namespace engine::prelude;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint64_t load_save_document_levels(const fs::path& p) {
  const ReadResult r = read_save_document(read_file(p));
  return r.ok() ? r.data().unlocked_levels : 0;
}

// A headless app with the two save systems chained, writing below a folder of its own.
class SaveSystems : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ov_save_sys_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    app_.add_plugins(HeadlessPlugins{});
    app_.insert_resource(engine::time::TimeUpdateStrategy::manual_duration(engine::time::seconds(0.25)));
    app_.insert_resource(SaveData{});
    app_.insert_resource(GameSettings{});
    app_.insert_resource(SaveTarget{dir_ / "save.json", false});
    app_.insert_resource(SaveWriteState{});
    app_.add_systems(engine::app::Update, chain(sync_settings_into_save, write_save));
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path path() const { return dir_ / "save.json"; }
  World& world() { return app_.world(); }

  fs::path dir_;
  App app_;
};

TEST_F(SaveSystems, InsertionWritesNothingAndEachChangeWritesOnce) {
  app_.update();
  app_.update();
  EXPECT_FALSE(fs::exists(path()));

  world().resource_mut<SaveData>()->unlocked_levels = 3;
  app_.update();
  EXPECT_EQ(read_file(path()), [] {
    SaveData d;
    d.unlocked_levels = 3;
    return write_save_document(d);
  }());
  const auto written = fs::last_write_time(path());
  app_.update();
  EXPECT_EQ(fs::last_write_time(path()), written);
  EXPECT_FALSE(fs::exists(dir_ / "save.json.bak"));
}

TEST_F(SaveSystems, ChangedSettingsReachTheFileInTheSameFrame) {
  app_.update();
  world().resource_mut<GameSettings>()->music_volume = 0.25f;
  app_.update();
  EXPECT_EQ(world().resource<SaveData>()->settings.music_volume, 0.25f);
  EXPECT_NE(read_file(path()).find("\"music_volume\": 0.25"), std::string::npos);
}

TEST_F(SaveSystems, CaptureModeNeverWrites) {
  world().resource_mut<SaveTarget>()->capture = true;
  app_.update();
  world().resource_mut<SaveData>()->tutorial_done = true;
  app_.update();
  EXPECT_FALSE(fs::exists(path()));
}

TEST_F(SaveSystems, AFailedWriteIsRetriedAfterAPauseAndAtExit) {
  app_.update();
  fs::create_directories(dir_);
  fs::create_directories(dir_ / "save.json.tmp");  // blocks the temporary file
  world().resource_mut<SaveData>()->unlocked_levels = 4;
  app_.update();
  EXPECT_FALSE(fs::exists(path()));
  EXPECT_TRUE(world().resource<SaveWriteState>()->pending);

  fs::remove_all(dir_ / "save.json.tmp");
  app_.update();  // 0.25 s later: still waiting
  EXPECT_FALSE(fs::exists(path()));
  for (int i = 0; i < 4; ++i) app_.update();
  EXPECT_EQ(load_save_document_levels(path()), 4u);
  EXPECT_FALSE(world().resource<SaveWriteState>()->pending);

  fs::create_directories(dir_ / "save.json.tmp");
  world().resource_mut<SaveData>()->unlocked_levels = 5;
  app_.update();
  fs::remove_all(dir_ / "save.json.tmp");
  flush_pending_save(world());
  EXPECT_EQ(load_save_document_levels(path()), 5u);
}

}  // namespace
}  // namespace kestrune::save
