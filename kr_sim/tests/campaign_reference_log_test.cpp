// Every campaign battle, played by kr_sim_run's greedy player on each difficulty, against a
// checked-in table of its event-log hash and summary line: a change that alters any battle
// shows here, naming the level and difficulty. scripts/reference_logs.sh rewrites the table
// when the change is meant to alter play.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "kr_sim/config/load.hpp"
#include "kr_sim/sim/events.hpp"
#include "kr_sim_run/play.hpp"

namespace {

constexpr const char* table_path = OV_TEST_DATA "/campaign_reference_logs.txt";
// Indexed by the difficulty number given to play_level, and also the word in the table's second
// column. Renaming an entry makes read_table drop the old rows; reordering ties them to another
// difficulty.
constexpr const char* difficulty_names[] = {"easy", "normal", "hard"};
constexpr const char* rewrite_hint =
    "If the change is meant to alter play, rewrite the table with scripts/reference_logs.sh "
    "and commit it with the change.";

// FNV-1a over "step<TAB>event text<LF>" for every event; event texts print floats exactly.
class LogHash {
 public:
  void add(std::uint64_t step, const kr_sim::sim::SimEvent& event) {
    // The tab ends the step's digits, so step 1 with text "2x" and step 12 with text "x" feed
    // different bytes.
    feed(std::to_string(step));
    feed("\t");
    feed(kr_sim::sim::format_event(event));
    feed("\n");
  }
  std::uint64_t value() const { return h_; }

 private:
  void feed(const std::string& s) {
    // The unsigned char matters: a plain char of 0x80 or above may be negative and would flip the
    // upper bits of the hash when widened. The multiplication wraps modulo 2^64, as FNV expects.
    for (unsigned char c : s) {
      h_ ^= c;
      h_ *= 0x100000001b3ull;
    }
  }
  std::uint64_t h_ = 0xcbf29ce484222325ull;
};

struct Entry {
  std::string hash;
  std::string summary;
};
using Key = std::pair<std::size_t, int>;  // level index, difficulty index

// A file that cannot be opened yields an empty map, so the test then reports a missing row for
// each battle. A repeated level and difficulty keeps the later row, and an unknown difficulty name
// drops the row.
std::map<Key, Entry> read_table() {
  std::map<Key, Entry> out;
  std::ifstream in(table_path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::size_t level = 0;
    std::string name;
    Entry e;
    fields >> level >> name >> e.hash;
    // std::ws eats the space after the hash; getline then takes the rest of the row, so a summary
    // may hold spaces itself.
    std::getline(fields >> std::ws, e.summary);
    for (int d = 0; d < 3; ++d) {
      if (name == difficulty_names[d]) out[{level, d}] = e;
    }
  }
  return out;
}

std::string hex(std::uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

TEST(CampaignReferenceLog, EveryBattlePlaysAsRecorded) {
  auto loaded = kr_sim::config::load_game_config(OV_SOURCE_DIR "/config.json");
  ASSERT_TRUE(loaded) << loaded.error().to_string();
  const auto config = std::make_shared<const kr_sim::config::GameConfig>(std::move(loaded).value());

  // The map orders by level, then difficulty, so a rewritten table keeps a stable row order and
  // its diff shows the battles that changed.
  std::map<Key, Entry> now;
  for (std::size_t level = 0; level < config->levels.size(); ++level) {
    for (std::uint8_t d = 0; d < 3; ++d) {
      LogHash hash;
      const auto run = kr_sim_run::play_level(
          config, level, d, kr_sim_run::Player::greedy, kr_sim_run::default_max_ticks,
          [&](std::uint64_t step, const std::vector<kr_sim::sim::SimEvent>& events) {
            for (const auto& e : events) hash.add(step, e);
          });
      now[{level, d}] = {hex(hash.value()), kr_sim_run::summary_line(run.sim, run.ticks)};
    }
  }

  // Being set is enough, even to an empty value. The table is then replaced by the battles just
  // played, and the comparison below is skipped.
  if (std::getenv("OV_REWRITE_REFERENCE_LOGS")) {
    std::ofstream out(table_path);
    out << "# Greedy player's campaign battles: level, difficulty, event-log hash, summary line.\n"
           "# Written by scripts/reference_logs.sh; a change to play shows as a change here.\n";
    for (const auto& [key, e] : now) out << key.first << ' ' << difficulty_names[key.second] << ' ' << e.hash << ' ' << e.summary << '\n';
    ASSERT_TRUE(out.good()) << "cannot write " << table_path;
    return;
  }

  const auto table = read_table();
  for (const auto& [key, e] : now) {
    const std::string where = "level " + std::to_string(key.first) + " (" + config->levels[key.first].name +
                              ") on " + difficulty_names[key.second];
    const auto it = table.find(key);
    if (it == table.end()) {
      ADD_FAILURE() << where << " has no row in " << table_path << ". " << rewrite_hint;
      continue;
    }
    // The hash alone decides; the summaries are printed to show how the outcome moved, and may be
    // equal when just the events on the way differ.
    EXPECT_EQ(e.hash, it->second.hash) << where << " plays differently from its reference log.\n  now:   "
                                       << e.summary << "\n  table: " << it->second.summary << "\n"
                                       << rewrite_hint;
  }
  // The reverse check catches rows left behind when a level leaves config.json. The name lookup
  // stays in range because read_table stores difficulty indexes 0 to 2.
  for (const auto& [key, e] : table) {
    if (!now.contains(key))
      ADD_FAILURE() << "level " << key.first << " on " << difficulty_names[key.second] << " is in the table but not in config.json. "
                    << rewrite_hint;
  }
}

}  // namespace
