/*
 * Holds what a player can ask of a battle, one small struct per request gathered in a variant, and
 * the answer to it. Requests name a standing tower by a 32-bit number and a kind, branch or
 * ability by a std::size_t. The answer's constructor is private, so each one is made by a factory
 * that keeps outcome, id and error consistent.
 */
#pragma once
// The player's commands on a running battle and their answers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

#include "kr_sim/grid/grid.hpp"

namespace kr_sim::sim {

enum class TargetMode : std::uint8_t { First = 0, Closest = 1, Strongest = 2 };

namespace command {
struct PlaceTower {
  std::size_t tower_type = 0;
  grid::Cell cell;
};
struct UpgradeTower {
  std::uint32_t tower = 0;
};
struct ChooseBranch {
  std::uint32_t tower = 0;
  std::size_t branch = 0;
};
struct SellTower {
  std::uint32_t tower = 0;
};
struct SetTargetMode {
  std::uint32_t tower = 0;
  TargetMode mode = TargetMode::First;
};
struct CallNextWave {};
struct CastAbility {
  std::size_t ability = 0;
  grid::Vec2 point;
};
}  // namespace command

using PlayerCommand =
    std::variant<command::PlaceTower, command::UpgradeTower, command::ChooseBranch, command::SellTower,
                 command::SetTargetMode, command::CallNextWave, command::CastAbility>;

// Zero is a real refusal, so a zeroed value does not mean "no error".
enum class CommandError : std::uint8_t {
  NotRunning = 0,
  NotFound = 1,
  CannotBuild = 2,
  NotEnoughGold = 3,
  NoNextWave = 4,
  CannotUpgrade = 5,
  UnknownAbility = 6,
  OnCooldown = 7,
  AbilityNotAllowed = 8,
  Locked = 9,
};

const char* command_error_name(CommandError error);

// Success without a value, success with an id, or a refusal that changed nothing.
class CommandResult {
 public:
  // NotRunning only fills the slot here: error() checks the outcome first and returns none.
  static CommandResult ok() { return CommandResult{Outcome::Ok, 0, CommandError::NotRunning}; }
  static CommandResult ok(std::uint32_t id) {
    return CommandResult{Outcome::OkId, id, CommandError::NotRunning};
  }
  static CommandResult fail(CommandError e) { return CommandResult{Outcome::Failed, 0, e}; }

  bool is_ok() const { return outcome_ != Outcome::Failed; }
  // Test the optional, not the number: ok(0) yields an id of 0, while ok() yields none.
  std::optional<std::uint32_t> id() const {
    return outcome_ == Outcome::OkId ? std::optional<std::uint32_t>(id_) : std::nullopt;
  }
  std::optional<CommandError> error() const {
    return outcome_ == Outcome::Failed ? std::optional<CommandError>(error_) : std::nullopt;
  }
  // Outcomes are compared too, so ok() and ok(0) differ although both store 0 as the id.
  friend bool operator==(const CommandResult&, const CommandResult&) = default;

 private:
  enum class Outcome : std::uint8_t { Ok, OkId, Failed };
  CommandResult(Outcome o, std::uint32_t id, CommandError e) : outcome_(o), id_(id), error_(e) {}
  Outcome outcome_;
  std::uint32_t id_;
  CommandError error_;
};

}  // namespace kr_sim::sim
