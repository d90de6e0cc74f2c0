#pragma once
// What a battle reports to the presentation: one fixed-size record per event, in the order the
// step or command produced them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

#include "kr_sim/grid/grid.hpp"

namespace kr_sim::sim {

using grid::Cell;
using grid::Vec2;

enum class EventKind : std::uint8_t {
  WaveStarted = 0,
  EnemySpawned = 1,
  EnemyDamaged = 2,
  EnemyKilled = 3,
  AttackEvaded = 4,
  EnemyLeaked = 5,
  ProjectileLaunched = 6,
  ProjectileHit = 7,
  ChainJump = 8,
  AbilityCast = 9,
  MeteorImpact = 10,
  EnemyEnraged = 11,
  BossPhaseEntered = 12,
  ShieldPulse = 13,
  TowerDisabled = 14,
  TowerEmbersApplied = 15,
  PoolCreated = 16,
  DeathBlastExploded = 17,
  BarricadePlaced = 18,
  BarricadeBroken = 19,
  HolyStrikeHit = 20,
  EruptionStarted = 21,
  FloodLevelReached = 22,
  SynergyFormed = 23,
  RunWon = 24,
  RunLost = 25,
};

inline constexpr std::size_t event_kind_count = 26;

// Payloads: each starts with its kind so the record can hold any of them in 32 bytes.
namespace event {
#define KR_SIM_EVENT(Name)                                 \
  static constexpr EventKind kind_value = EventKind::Name; \
  EventKind kind = EventKind::Name

struct WaveStarted {
  KR_SIM_EVENT(WaveStarted);
  std::size_t wave = 0;
};
struct EnemySpawned {
  KR_SIM_EVENT(EnemySpawned);
  std::uint32_t enemy = 0;
  std::size_t enemy_type = 0;
};
struct EnemyDamaged {
  KR_SIM_EVENT(EnemyDamaged);
  bool area = false;
  std::uint32_t enemy = 0;
  float amount = 0.0f;
  std::optional<std::size_t> source;
};
struct EnemyKilled {
  KR_SIM_EVENT(EnemyKilled);
  std::uint32_t enemy = 0;
};
struct AttackEvaded {
  KR_SIM_EVENT(AttackEvaded);
  std::uint32_t enemy = 0;
};
struct EnemyLeaked {
  KR_SIM_EVENT(EnemyLeaked);
  std::uint32_t enemy = 0;
  std::int32_t damage = 0;
};
struct ProjectileLaunched {
  KR_SIM_EVENT(ProjectileLaunched);
  std::uint32_t tower = 0;
  std::uint32_t projectile = 0;
};
struct ProjectileHit {
  KR_SIM_EVENT(ProjectileHit);
  std::uint32_t projectile = 0;
  float splash = 0.0f;
  Vec2 position;
  std::size_t tower_type = 0;
};
struct ChainJump {
  KR_SIM_EVENT(ChainJump);
  Vec2 from;
  Vec2 to;
  std::size_t tower_type = 0;
};
struct AbilityCast {
  KR_SIM_EVENT(AbilityCast);
  std::size_t ability = 0;
  Vec2 point;
};
struct MeteorImpact {
  KR_SIM_EVENT(MeteorImpact);
  float radius = 0.0f;
  Vec2 point;
};
struct EnemyEnraged {
  KR_SIM_EVENT(EnemyEnraged);
  std::uint32_t enemy = 0;
};
struct BossPhaseEntered {
  KR_SIM_EVENT(BossPhaseEntered);
  std::uint32_t enemy = 0;
  std::size_t phase = 0;
};
struct ShieldPulse {
  KR_SIM_EVENT(ShieldPulse);
  float radius = 0.0f;
  Vec2 position;
};
struct TowerDisabled {
  KR_SIM_EVENT(TowerDisabled);
  std::uint32_t tower = 0;
  float duration = 0.0f;
  Vec2 source;
};
struct TowerEmbersApplied {
  KR_SIM_EVENT(TowerEmbersApplied);
  std::uint32_t tower = 0;
  float duration = 0.0f;
};
struct PoolCreated {
  KR_SIM_EVENT(PoolCreated);
  std::uint32_t pool = 0;
  float radius = 0.0f;
  float duration = 0.0f;
  Vec2 position;
  std::size_t tower_type = 0;
};
struct DeathBlastExploded {
  KR_SIM_EVENT(DeathBlastExploded);
  float radius = 0.0f;
  Vec2 position;
};
struct BarricadePlaced {
  KR_SIM_EVENT(BarricadePlaced);
  std::uint32_t barricade = 0;
  Vec2 position;
};
struct BarricadeBroken {
  KR_SIM_EVENT(BarricadeBroken);
  std::uint32_t barricade = 0;
  Vec2 position;
};
struct HolyStrikeHit {
  KR_SIM_EVENT(HolyStrikeHit);
  Vec2 position;
};
struct EruptionStarted {
  KR_SIM_EVENT(EruptionStarted);
  float duration = 0.0f;
  Cell cell;
};
struct FloodLevelReached {
  KR_SIM_EVENT(FloodLevelReached);
  std::size_t level = 0;
};
struct SynergyFormed {
  KR_SIM_EVENT(SynergyFormed);
  std::uint32_t tower = 0;
  std::uint32_t partner = 0;
  std::size_t synergy = 0;
};
struct RunWon {
  KR_SIM_EVENT(RunWon);
};
struct RunLost {
  KR_SIM_EVENT(RunLost);
};

#undef KR_SIM_EVENT
}  // namespace event

template <typename P>
concept EventPayload =
    std::is_trivially_copyable_v<P> && std::is_standard_layout_v<P> && sizeof(P) <= 32 && requires {
  P::kind_value;
};

// One event: a kind byte and its payload, 32 bytes whatever the kind.
class SimEvent {
 public:
  template <EventPayload P>
  SimEvent(const P& payload) {  // NOLINT: implicit so events are pushed as their payloads
    std::memcpy(bytes_, &payload, sizeof(P));
  }

  EventKind kind() const { return static_cast<EventKind>(bytes_[0]); }

  // The payload when the event is of that kind.
  template <EventPayload P>
  std::optional<P> get() const {
    if (kind() != P::kind_value) return std::nullopt;
    P p;
    std::memcpy(&p, bytes_, sizeof(P));
    return p;
  }

  template <EventPayload P>
  bool is() const {
    return kind() == P::kind_value;
  }

 private:
  alignas(8) unsigned char bytes_[32] = {};
};

static_assert(sizeof(SimEvent) == 32);

// The kind's name as the events are named ("WaveStarted").
const char* event_kind_name(EventKind kind);
// One line "KindName field=value ..." with snake_case field names and floats in shortest form.
std::string format_event(const SimEvent& event);

}  // namespace kr_sim::sim
