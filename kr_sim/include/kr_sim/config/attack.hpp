#pragma once
// How a tower attacks.
#include <variant>

namespace kr_sim::config {

// Payloads of AttackKind, outside the class so they are complete where the variant needs them.
namespace attack_kind {

struct Projectile {
  bool operator==(const Projectile&) const = default;
};
struct Beam {
  float ramp = 0.0f;      // growth per second of the damage factor on one target
  float max_mult = 0.0f;  // upper bound of the factor
  bool operator==(const Beam&) const = default;
};
struct Support {
  float damage_mult = 0.0f;
  float range_mult = 0.0f;
  float fire_rate_mult = 0.0f;
  bool operator==(const Support&) const = default;
};

}  // namespace attack_kind

struct AttackKind {
  using Projectile = attack_kind::Projectile;
  using Beam = attack_kind::Beam;
  using Support = attack_kind::Support;

  std::variant<Projectile, Beam, Support> value;  // default: Projectile
  bool operator==(const AttackKind&) const = default;
};

}  // namespace kr_sim::config
