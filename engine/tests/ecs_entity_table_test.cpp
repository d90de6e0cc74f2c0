/*
 * Checks that EntityTable, which maps entities to values, answers for an entity only while that
 * exact index and generation is stored. The first test replays short hand-written step lists, each
 * on a new table, and asks one question at the end. The second drives one table and a std::map
 * through the same random steps and compares them after each one. Between them they cover reused
 * indices, the entry moved by an erase, growth, and slots left stale by a clear.
 */
#include "engine/ecs/entity_table.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using engine::ecs::Entity;
using engine::ecs::EntityTable;

// One operation on a table. The value matters to insert alone, and clear ignores the entity as
// well, so both have defaults that let a case write {Step::clear}.
struct Step {
  enum Kind { insert, erase, clear } kind;
  Entity entity{};
  int value = 0;
};

void apply(EntityTable<int>& table, const Step& step) {
  switch (step.kind) {
    case Step::insert: table.insert(step.entity, step.value); break;
    case Step::erase: table.erase(step.entity); break;
    case Step::clear: table.clear(); break;
  }
}

// Entities are written {index, generation}, so {3, 1} and {3, 2} compete for the same index. Each
// case runs its steps, then looks up the asked entity; nullopt means that it must not be found.
TEST(EntityTable, AnswersOnlyForTheEntityThatHoldsTheIndex) {
  struct Case {
    std::string name;
    std::vector<Step> steps;
    Entity asked;
    std::optional<int> expected;
  } cases[] = {
      {"kept", {{Step::insert, {3, 1}, 7}}, {3, 1}, 7},
      {"stale generation", {{Step::insert, {3, 2}, 7}}, {3, 1}, std::nullopt},
      {"newer generation", {{Step::insert, {3, 1}, 7}}, {3, 2}, std::nullopt},
      {"index never written", {{Step::insert, {3, 1}, 7}}, {2, 1}, std::nullopt},
      {"past the end", {{Step::insert, {3, 1}, 7}}, {5000, 1}, std::nullopt},
      {"placeholder", {{Step::insert, {3, 1}, 7}}, Entity::placeholder(), std::nullopt},
      {"reused index: new holder", {{Step::insert, {3, 1}, 7}, {Step::insert, {3, 2}, 8}}, {3, 2}, 8},
      {"reused index: old holder", {{Step::insert, {3, 1}, 7}, {Step::insert, {3, 2}, 8}}, {3, 1}, std::nullopt},
      {"replaced value", {{Step::insert, {3, 1}, 7}, {Step::insert, {3, 1}, 9}}, {3, 1}, 9},
      {"erased", {{Step::insert, {3, 1}, 7}, {Step::erase, {3, 1}}}, {3, 1}, std::nullopt},
      {"erase of a stale id keeps the holder", {{Step::insert, {3, 2}, 7}, {Step::erase, {3, 1}}}, {3, 2}, 7},
      // The last entry moves into the erased one's place and must still be found.
      {"moved by an erase",
       {{Step::insert, {1, 1}, 5}, {Step::insert, {9, 1}, 6}, {Step::insert, {4, 1}, 7}, {Step::erase, {1, 1}}},
       {4, 1},
       7},
      {"cleared", {{Step::insert, {3, 1}, 7}, {Step::clear}}, {3, 1}, std::nullopt},
      // After a clear the old slot of index 3 points at index 8's new entry.
      {"stale slot after a clear",
       {{Step::insert, {3, 1}, 7}, {Step::clear}, {Step::insert, {8, 1}, 4}},
       {3, 1},
       std::nullopt},
      {"written again after a clear",
       {{Step::insert, {3, 1}, 7}, {Step::insert, {5, 1}, 2}, {Step::clear}, {Step::insert, {5, 1}, 4},
        {Step::insert, {3, 1}, 6}},
       {3, 1},
       6},
      // Index 3's stale slot points at index 5's new entry, which must stay 5's.
      {"a stale slot does not write over another entry",
       {{Step::insert, {3, 1}, 7}, {Step::insert, {5, 1}, 2}, {Step::clear}, {Step::insert, {5, 1}, 4},
        {Step::insert, {3, 1}, 6}},
       {5, 1},
       4},
      {"grown far", {{Step::insert, {2, 1}, 1}, {Step::insert, {100000, 3}, 2}}, {100000, 3}, 2},
      {"kept across growth", {{Step::insert, {2, 1}, 1}, {Step::insert, {100000, 3}, 2}}, {2, 1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityTable<int> table;
    for (const Step& step : c.steps) apply(table, step);
    const int* found = table.find(c.asked);
    // contains and find must give the same answer, so both are checked against the one
    // expectation.
    EXPECT_EQ(table.contains(c.asked), c.expected.has_value());
    if (!c.expected) {
      EXPECT_EQ(found, nullptr);
    } else {
      // ASSERT leaves the test here, so the next line cannot dereference null.
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(*found, *c.expected);
    }
  }
}

// Long runs of inserts, erases and clears over a few reused indices agree with a plain map.
TEST(EntityTable, MatchesAMapThroughReuseErasesAndClears) {
  // The fixed seed, and plain remainders instead of library distributions, give the same steps on
  // each run, so a reported step number can be reproduced.
  std::mt19937 random(7);
  EntityTable<int> table;
  std::map<Entity, int> reference;
  for (int step = 0; step < 4000; ++step) {
    // Only 24 * 3 = 72 different entities exist, so 4000 steps reuse indices and meet stale
    // generations often. Braces evaluate left to right, so the index is drawn before the
    // generation.
    const Entity e{static_cast<std::uint32_t>(random() % 24), static_cast<std::uint32_t>(random() % 3)};
    const unsigned pick = random() % 100;
    // Of 100 picks, 0 to 54 insert, 55 to 97 erase and 98 to 99 clear. Clears are kept rare so
    // that the table has time to fill between them.
    if (pick < 55) {
      table.insert(e, step);
      // The table holds one entity per index, but the map is keyed by the whole entity. Whoever
      // holds the index must go first: with {3, 2} stored, inserting {3, 1} leaves only {3, 1},
      // even though its generation is lower.
      std::erase_if(reference, [&](const auto& kv) { return kv.first.index == e.index; });
      reference[e] = step;
    } else if (pick < 98) {
      // A map erases 0 or 1 entries per key, so the comparison also checks that erasing a stale or
      // absent entity returns false.
      EXPECT_EQ(table.erase(e), reference.erase(e) == 1);
    } else {
      table.clear();
      reference.clear();
    }
    ASSERT_EQ(table.size(), reference.size()) << "step " << step;
    // All 72 possible entities are asked after each step, absent ones included, so a fault shows
    // at the step that caused it. The ASSERTs stop at the first difference, since later ones would
    // merely follow from it.
    for (std::uint32_t index = 0; index < 24; ++index) {
      for (std::uint32_t generation = 0; generation < 3; ++generation) {
        const Entity asked{index, generation};
        const auto want = reference.find(asked);
        const int* found = table.find(asked);
        if (want == reference.end()) {
          ASSERT_EQ(found, nullptr) << "step " << step << " entity " << fmt::format("{}", asked);
        } else {
          ASSERT_NE(found, nullptr) << "step " << step << " entity " << fmt::format("{}", asked);
          ASSERT_EQ(*found, want->second) << "step " << step;
        }
      }
    }
  }
}

}  // namespace
