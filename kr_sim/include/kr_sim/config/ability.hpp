#pragma once
// Player abilities and what one cast does.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace kr_sim::config {

// Payloads of AbilityEffect, outside the class so they are complete where the variant needs them.
namespace ability_effect {

struct Meteor {
  float damage = 0.0f;
  float radius = 0.0f;
  float delay = 0.0f;
  bool operator==(const Meteor&) const = default;
};
struct Blizzard {
  float slow = 0.0f;
  float duration = 0.0f;
  bool operator==(const Blizzard&) const = default;
};
struct Barricade {
  float health = 0.0f;
  float duration = 0.0f;
  bool operator==(const Barricade&) const = default;
};
struct TimeRift {
  float radius = 0.0f;
  float duration = 0.0f;
  bool operator==(const TimeRift&) const = default;
};
struct HolyStrike {
  std::uint32_t targets = 0;
  float damage = 0.0f;
  bool operator==(const HolyStrike&) const = default;
};
struct GoldRush {
  float mult = 0.0f;
  float duration = 0.0f;
  bool operator==(const GoldRush&) const = default;
};
struct WarHorn {
  float fire_rate_mult = 0.0f;
  float duration = 0.0f;
  bool operator==(const WarHorn&) const = default;
};

}  // namespace ability_effect

struct AbilityEffect {
  using Meteor = ability_effect::Meteor;
  using Blizzard = ability_effect::Blizzard;
  using Barricade = ability_effect::Barricade;
  using TimeRift = ability_effect::TimeRift;
  using HolyStrike = ability_effect::HolyStrike;
  using GoldRush = ability_effect::GoldRush;
  using WarHorn = ability_effect::WarHorn;

  // Alternative order is the variant index the cast sounds, views and aiming rely on.
  std::variant<Meteor, Blizzard, Barricade, TimeRift, HolyStrike, GoldRush, WarHorn> value;
  bool operator==(const AbilityEffect&) const = default;
};

struct AbilityConfig {
  std::string id;
  std::string name;
  std::string description;
  float cooldown = 0.0f;
  AbilityEffect effect;
  std::size_t unlock_level = 0;
  std::optional<std::string> color_hex;
  bool operator==(const AbilityConfig&) const = default;
};

}  // namespace kr_sim::config
