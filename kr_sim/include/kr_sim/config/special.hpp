#pragma once
// Tower specials: extra effects a tower adds to its attack.
#include <cstdint>
#include <span>
#include <variant>

namespace kr_sim::config {

// Payloads of Special, outside the class so they are complete where the variant needs them.
namespace special_kind {

struct ArmorPierce {
  bool operator==(const ArmorPierce&) const = default;
};
struct Burn {
  float dps_fraction = 0.0f;
  float duration = 0.0f;
  bool operator==(const Burn&) const = default;
};
struct Stun {
  float duration = 0.0f;
  bool operator==(const Stun&) const = default;
};
struct Vulnerable {
  float multiplier = 0.0f;
  float duration = 0.0f;
  bool operator==(const Vulnerable&) const = default;
};
struct Chain {
  std::uint32_t jumps = 0;
  float falloff = 0.0f;
  float range = 0.0f;
  bool operator==(const Chain&) const = default;
};
struct BonusVsAir {
  float multiplier = 0.0f;
  bool operator==(const BonusVsAir&) const = default;
};
struct Pool {
  float dps_fraction = 0.0f;
  float radius = 0.0f;
  float duration = 0.0f;
  bool operator==(const Pool&) const = default;
};
struct ArmorShred {
  float amount = 0.0f;
  float duration = 0.0f;
  bool operator==(const ArmorShred&) const = default;
};
struct Contagion {
  bool operator==(const Contagion&) const = default;
};
struct Split {
  std::uint32_t targets = 0;
  bool operator==(const Split&) const = default;
};
struct DeathBlast {
  float radius = 0.0f;
  float damage_fraction = 0.0f;
  bool operator==(const DeathBlast&) const = default;
};
struct Reveal {
  bool operator==(const Reveal&) const = default;
};
struct VsSlowed {
  float multiplier = 0.0f;
  bool operator==(const VsSlowed&) const = default;
};

}  // namespace special_kind

struct Special {
  using ArmorPierce = special_kind::ArmorPierce;
  using Burn = special_kind::Burn;
  using Stun = special_kind::Stun;
  using Vulnerable = special_kind::Vulnerable;
  using Chain = special_kind::Chain;
  using BonusVsAir = special_kind::BonusVsAir;
  using Pool = special_kind::Pool;
  using ArmorShred = special_kind::ArmorShred;
  using Contagion = special_kind::Contagion;
  using Split = special_kind::Split;
  using DeathBlast = special_kind::DeathBlast;
  using Reveal = special_kind::Reveal;
  using VsSlowed = special_kind::VsSlowed;

  // Alternative order is the kind index of the file format.
  std::variant<ArmorPierce, Burn, Stun, Vulnerable, Chain, BonusVsAir, Pool, ArmorShred, Contagion, Split,
               DeathBlast, Reveal, VsSlowed>
      value;

  // Structural equality (float ==); special_equals is the comparison the simulation uses.
  bool operator==(const Special&) const = default;
};

// Same kind and every payload field equal (floats by ==: 0.0 equals -0.0, NaN equals nothing).
bool special_equals(const Special& a, const Special& b);
// True when some entry of the list equals `s` by special_equals. Allocates nothing.
bool has_special(std::span<const Special> list, const Special& s);

}  // namespace kr_sim::config
