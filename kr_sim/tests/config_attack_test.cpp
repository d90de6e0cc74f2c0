#include <gtest/gtest.h>

#include "config_fixture.hpp"

namespace {

using namespace kr_sim::config;
using config_fixture::outcome;
using config_fixture::root_with;
using config_fixture::with_member;

std::string with_attack(std::string_view attack) {
  return root_with("towers", with_member(config_fixture::tower, "attack", attack));
}

TEST(ConfigAttack, ObjectAndArrayFormsReadAlike) {
  struct Case {
    const char* text;
    AttackKind kind;
  };
  // The tag may come after the fields it governs, as in the second case, so the fields cannot be
  // interpreted until the whole object has been seen. A projectile takes no fields: its `ramp` and
  // `junk` are skipped.
  const Case cases[] = {
      {R"({"type":"beam","ramp":0.5,"max_mult":3})", {AttackKind::Beam{0.5f, 3.0f}}},
      {R"({"ramp":0.5,"max_mult":3,"type":"beam"})", {AttackKind::Beam{0.5f, 3.0f}}},
      {R"(["beam",0.5,3])", {AttackKind::Beam{0.5f, 3.0f}}},
      {R"(["support",1.2,1.1,1.3])", {AttackKind::Support{1.2f, 1.1f, 1.3f}}},
      {R"({"type":"projectile","ramp":1,"junk":[{}]})", {AttackKind::Projectile{}}},
      {R"(["projectile"])", {AttackKind::Projectile{}}},
  };
  for (const Case& c : cases) {
    const GameConfig config = config_fixture::parse(with_attack(c.text));
    // Stops before towers[0] is touched when nothing was read, and prints the read error.
    ASSERT_EQ(config.towers.size(), 1u) << c.text << ": " << outcome(with_attack(c.text));
    EXPECT_EQ(config.towers[0].attack, c.kind) << c.text;
  }
}

TEST(ConfigAttack, TagAndPayloadErrors) {
  struct Case {
    const char* text;
    const char* error;
  };
  // As an example of the two placements, {"type":"beam","ramp":0.5} is 26 characters long and its
  // missing max_mult is reported at 26, the closing brace; a doubled `type` is caught at the end
  // of the second key, column 21. Array lengths leave out the tag, so ["beam",1] has length 1.
  // Extra elements in an array are an error, whereas extra keys in an object are skipped.
  const Case cases[] = {
      // Payload errors are found once the tagged value has closed, and placed there.
      {R"({"type":"beam","ramp":0.5})", "missing field `max_mult` at line 3 column 26"},
      {R"({"type":"beam"})", "missing field `ramp` at line 3 column 15"},
      {R"({"type":"beam","ramp":"x","max_mult":1})",
       "invalid type: string \"x\", expected f32 at line 3 column 39"},
      {R"({"type":"beam","ramp":1,"ramp":2,"max_mult":1})", "duplicate field `ramp` at line 3 column 46"},
      {R"(["beam",1])",
       "invalid length 1, expected struct variant AttackKind::Beam with 2 elements at line 3 column 10"},
      {R"(["beam",1,2,3])", "invalid length 3, expected 2 elements in sequence at line 3 column 14"},
      {R"(["projectile",1])", "invalid length 1, expected 0 elements in sequence at line 3 column 16"},
      // Tag errors are found where the tag stands.
      {R"({"type":"Beam","ramp":1})",
       "unknown variant `Beam`, expected one of `projectile`, `beam`, `support` at line 3 column 14"},
      {R"({"type":1})", "invalid type: integer `1`, expected variant identifier at line 3 column 9"},
      {R"([1,2])", "invalid type: integer `1`, expected variant identifier at line 3 column 2"},
      {R"({"type":"beam","type":"beam"})", "duplicate field `type` at line 3 column 21"},
      {R"({"ramp":1})", "missing field `type` at line 3 column 10"},
      {"[]", "missing field `type` at line 3 column 2"},
      {R"("beam")",
       "invalid type: string \"beam\", expected internally tagged enum AttackKind at line 3 column 6"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(with_attack(c.text)), c.error) << c.text;
}

TEST(ConfigAttack, BranchAttackIsOptional) {
  const std::string branch =
      R"({"id":"b","name":"B","description":"d","cost":5,"damage_mult":1,"fire_rate_mult":1,)"
      R"("range_mult":1})";
  // Without the key the optional stays empty rather than becoming a Projectile, so a branch with
  // no attack of its own can be told from one that has it.
  const GameConfig plain = config_fixture::parse(
      root_with("towers", with_member(config_fixture::tower, "branches", "[" + branch + "]")));
  ASSERT_EQ(plain.towers.size(), 1u);
  EXPECT_FALSE(plain.towers[0].branches[0].attack.has_value());
  const GameConfig beam = config_fixture::parse(
      root_with("towers", with_member(config_fixture::tower, "branches",
                                      "[" + with_member(branch, "attack", R"(["beam",0.5,3])") + "]")));
  ASSERT_EQ(beam.towers.size(), 1u);
  EXPECT_EQ(beam.towers[0].branches[0].attack, (AttackKind{AttackKind::Beam{0.5f, 3.0f}}));
}

}  // namespace
