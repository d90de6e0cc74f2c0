/*
 * Runs the two save systems in a headless app and checks what reaches save.json, when it does and
 * when it must not. A test changes a resource, calls update() and reads the file back, so one
 * update is one chance to write. Time is stepped by hand, which makes the pauses after a failed
 * write countable in updates. Failures are provoked by putting a folder where the save system
 * needs a file. flush_pending_save stands for the exit and is called directly, outside any update.
 */
#include "save/save_systems.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <spdlog/sinks/ostream_sink.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/app/headless.hpp"
#include "save/save_format.hpp"
#include "save/save_storage.hpp"
#include "state/launch_modes.hpp"

namespace kestrune::save {
namespace {
namespace fs = std::filesystem;
using namespace engine::prelude;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A document that does not parse counts as 0 levels, so the tests compare with counts above 0 to
// tell a real read from a failed one.
std::uint64_t load_save_document_levels(const fs::path& p) {
  const ReadResult r = read_save_document(read_file(p));
  return r.ok() ? r.data().unlocked_levels : 0;
}

// A headless app with the two save systems chained, writing below a folder of its own.
class SaveSystems : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep test programs that run side by side, and the tests within one,
    // out of each other's folders.
    dir_ = fs::temp_directory_path() / ("ov_save_sys_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left. The folder is not created
    // again here, so the first write has to make it.
    fs::remove_all(dir_);
    app_.add_plugins(HeadlessPlugins{});
    // Each update advances the clock by 0.25 s, so four updates make one second whatever the real
    // speed.
    app_.insert_resource(engine::time::TimeUpdateStrategy::manual_duration(engine::time::seconds(0.25)));
    app_.insert_resource(SaveData{});
    app_.insert_resource(GameSettings{});
    app_.insert_resource(SaveTarget{dir_ / "save.json", false});
    app_.insert_resource(SaveWriteState{});
    // The chain copies the settings into the save before the write looks at it. In the other order
    // a changed setting would reach the file a frame late.
    app_.add_systems(engine::app::Update, chain(sync_settings_into_save, write_save));
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path path() const { return dir_ / "save.json"; }
  World& world() { return app_.world(); }

  fs::path dir_;
  App app_;
};

// Inserting SaveData must not count as a change worth writing, or starting the game would already
// create a file.
TEST_F(SaveSystems, InsertionWritesNothingAndEachChangeWritesOnce) {
  app_.update();
  app_.update();
  EXPECT_FALSE(fs::exists(path()));

  world().resource_mut<SaveData>()->unlocked_levels = 3;
  app_.update();
  // Compared with the whole document of a fresh SaveData, so the write may not carry any other
  // difference.
  EXPECT_EQ(read_file(path()), [] {
    SaveData d;
    d.unlocked_levels = 3;
    return write_save_document(d);
  }());
  // An unchanged time stamp after another update shows that the file was not written again.
  const auto written = fs::last_write_time(path());
  app_.update();
  EXPECT_EQ(fs::last_write_time(path()), written);
  EXPECT_FALSE(fs::exists(dir_ / "save.json.bak"));
}

TEST_F(SaveSystems, ChangedSettingsReachTheFileInTheSameFrame) {
  app_.update();
  // 0.25 is exact in binary, so both the equality below and the search for its text hold without a
  // tolerance.
  world().resource_mut<GameSettings>()->music_volume = 0.25f;
  app_.update();
  EXPECT_EQ(world().resource<SaveData>()->settings.music_volume, 0.25f);
  EXPECT_NE(read_file(path()).find("\"music_volume\": 0.25"), std::string::npos);
}

TEST_F(SaveSystems, CaptureModeNeverWrites) {
  // Set before the first update, so no frame runs with writing allowed.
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
  // Four more updates add 1 s to the 0.25 s already waited. That is past the first pause of 1 s,
  // so the retry falls within them.
  for (int i = 0; i < 4; ++i) app_.update();
  EXPECT_EQ(load_save_document_levels(path()), 4u);
  EXPECT_FALSE(world().resource<SaveWriteState>()->pending);

  fs::create_directories(dir_ / "save.json.tmp");
  world().resource_mut<SaveData>()->unlocked_levels = 5;
  app_.update();
  fs::remove_all(dir_ / "save.json.tmp");
  // No update runs after the folder is removed, so the clock stands still and only the flush,
  // which ignores the pause, can have written the 5.
  flush_pending_save(world());
  EXPECT_EQ(load_save_document_levels(path()), 5u);
}

TEST_F(SaveSystems, ALastingFailureBacksOffAndWarnsOncePerErrorText) {
  std::ostringstream log;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
  // The logger outlives this test while the sink writes into the local stream, so the sink has to
  // be taken out again at the end.
  engine::log::get("kestrune::save")->sinks().push_back(sink);
  // Counts line ends, since the sink writes one after each message.
  auto warnings = [&] {
    const std::string text = log.str();
    return std::count(text.begin(), text.end(), '\n');
  };
  app_.update();
  fs::create_directories(dir_ / "save.json.tmp");  // blocks every write
  world().resource_mut<SaveData>()->unlocked_levels = 4;
  std::vector<double> attempts;  // the frames' clock when a new retry time was set
  double last_retry = -1.0;
  for (int frame = 0; frame < 4 * 200; ++frame) {  // 200 s
    app_.update();
    const double retry = world().resource<SaveWriteState>()->retry_at;
    // The retry time is the attempt's time plus the delay, so subtracting the delay gives back
    // when the attempt was made. last_retry starts at -1 so that the first failure is recorded
    // too.
    if (retry != last_retry) attempts.push_back(retry - world().resource<SaveWriteState>()->retry_delay);
    last_retry = retry;
  }
  std::vector<double> gaps;
  for (std::size_t i = 1; i < attempts.size(); ++i) gaps.push_back(attempts[i] - attempts[i - 1]);
  // The pause doubles from 1 s and stops growing at 60 s. The eight gaps add up to 183 s and the
  // next attempt would come at 243 s, outside the 200 s. Steps of 0.25 s are exact in a double, so
  // the comparison can be exact.
  EXPECT_EQ(gaps, (std::vector<double>{1, 2, 4, 8, 16, 32, 60, 60})) << attempts.size() << " attempts";
  EXPECT_EQ(warnings(), 1) << log.str();

  // Another failure is worth a warning of its own; a write that works ends the pauses.
  fs::remove_all(dir_ / "save.json.tmp");
  fs::create_directories(path());  // a folder where the save should be
  world().resource_mut<SaveData>()->unlocked_levels = 5;
  // The long pause of the old failure is still running, yet a new change is tried in this very
  // update and fails with another text.
  app_.update();
  EXPECT_EQ(warnings(), 2) << log.str();
  fs::remove_all(path());
  world().resource_mut<SaveData>()->unlocked_levels = 6;  // the next change is tried at once
  app_.update();
  EXPECT_EQ(load_save_document_levels(path()), 6u);
  EXPECT_FALSE(world().resource<SaveWriteState>()->pending);
  auto& sinks = engine::log::get("kestrune::save")->sinks();
  // The checks above are EXPECTs, which do not leave the test, so this also runs after a failed
  // one.
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

// Changes the save once, in the frame it is told to, after the write of that frame.
struct LateChange {
  bool armed = false;
};
void change_after_the_write(ResMut<LateChange> late, ResMut<SaveData> save) {
  // Leaving early keeps SaveData untouched in the other frames, so change detection sees a single
  // change.
  if (!late.get().armed) return;
  late->armed = false;
  save->tutorial_done = true;
}

TEST_F(SaveSystems, TheExitWritesAChangeMadeAfterTheLastWrite) {
  app_.init_resource<LateChange>();
  // Ordered after write_save, so the change comes too late for that frame's write and only the
  // flush can pick it up.
  app_.add_systems(engine::app::Update, system(change_after_the_write).after(write_save));
  app_.update();
  world().resource_mut<LateChange>()->armed = true;
  app_.update();
  EXPECT_FALSE(fs::exists(path()));
  flush_pending_save(world());
  EXPECT_TRUE(read_save_document(read_file(path())).data().tutorial_done);

  const auto written = fs::last_write_time(path());
  flush_pending_save(world());  // nothing new: no write
  EXPECT_EQ(fs::last_write_time(path()), written);
}

TEST(SaveTarget, CaptureModeFollowsTheLaunchModesReading) {
  const char* before = std::getenv("KR_CAPTURE_DIR");
  // Copied into a string because setenv below may invalidate the pointer getenv returned.
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  // A value that is not valid UTF-8 counts as not set, for saving as for everything else.
  for (const auto& [value, capture] : std::vector<std::pair<std::string, bool>>{{"\xff\xfe", false}, {"", true}}) {
    ::setenv("KR_CAPTURE_DIR", value.c_str(), 1);
    EXPECT_EQ(save_target_from_environment().capture, capture) << capture;
    EXPECT_EQ(state::LaunchModes::from_env().capture, capture);
  }
  // Puts the variable back, or removes it if it was not set, so later tests in this process see
  // the environment they started with.
  if (saved) {
    ::setenv("KR_CAPTURE_DIR", saved->c_str(), 1);
  } else {
    ::unsetenv("KR_CAPTURE_DIR");
  }
}

}  // namespace
}  // namespace kestrune::save
