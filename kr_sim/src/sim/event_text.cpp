/*
 * Turns simulation events and command errors into text. format_event starts a Line with the name
 * of the event's kind, then a switch reads the payload belonging to that kind and appends its
 * fields, so an EnemyLeaked for enemy 7 with damage 2 reads "EnemyLeaked enemy=7 damage=2". The
 * text depends on the event alone, as no state is kept between calls. The name table, the switch
 * and the payload types have to agree, so a new event kind touches them all.
 */
#include <array>
#include <charconv>
#include <string>

#include "kr_sim/sim/commands.hpp"
#include "kr_sim/sim/events.hpp"

namespace kr_sim::sim {
namespace {

// Indexed by the numeric value of EventKind, so the order here must match the order of the enum.
// Too many names fail to compile, but too few leave null pointers at the end, and those could not
// be turned into text.
constexpr std::array<const char*, event_kind_count> kind_names = {
    "WaveStarted",
    "EnemySpawned",
    "EnemyDamaged",
    "EnemyKilled",
    "AttackEvaded",
    "EnemyLeaked",
    "ProjectileLaunched",
    "ProjectileHit",
    "ChainJump",
    "AbilityCast",
    "MeteorImpact",
    "EnemyEnraged",
    "BossPhaseEntered",
    "ShieldPulse",
    "TowerDisabled",
    "TowerEmbersApplied",
    "PoolCreated",
    "DeathBlastExploded",
    "BarricadePlaced",
    "BarricadeBroken",
    "HolyStrikeHit",
    "EruptionStarted",
    "FloodLevelReached",
    "SynergyFormed",
    "RunWon",
    "RunLost",
};

// Each call appends a space, the name, an equals sign and the value, then returns the same Line so
// that calls chain; fields appear in call order. Nothing is quoted or escaped, so values must hold
// no spaces if the line is to be split again.
class Line {
 public:
  explicit Line(EventKind kind) : text_(event_kind_name(kind)) {}
  Line& u(const char* name, unsigned long long v) { return put(name, std::to_string(v)); }
  // Signed values belong here: passed to u, -1 would wrap and print as a huge number.
  Line& i(const char* name, long long v) { return put(name, std::to_string(v)); }
  Line& f(const char* name, float v) { return put(name, real(v)); }
  Line& b(const char* name, bool v) { return put(name, v ? "true" : "false"); }
  Line& s(const char* name, const char* v) { return put(name, v); }
  // Both coordinates share one field, x before z with no space after the comma: x 1.5 and z -2
  // give "position=1.5,-2".
  Line& p(const char* name, Vec2 v) { return put(name, real(v.x) + "," + real(v.z)); }
  Line& c(const char* name, Cell v) { return put(name, std::to_string(v.x) + "," + std::to_string(v.z)); }
  // Callable only on an rvalue, because it moves the text out and leaves the Line spent.
  std::string str() && { return std::move(text_); }

 private:
  // Without a precision, to_chars writes the shortest text that reads back as the same float and
  // ignores the locale, so 0.1f gives "0.1". That form fits easily into 32 characters, so the
  // error code is not tested. The buffer is not null-terminated, hence the string is built up to
  // res.ptr.
  static std::string real(float v) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
  }
  Line& put(const char* name, const std::string& value) {
    text_ += ' ';
    text_ += name;
    text_ += '=';
    text_ += value;
    return *this;
  }
  std::string text_;
};

}  // namespace

const char* event_kind_name(EventKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  // The bounds check gives a kind outside the table a name too, and format_event relies on that
  // before its switch runs.
  return i < kind_names.size() ? kind_names[i] : "Unknown";
}

const char* command_error_name(CommandError error) {
  // With no default label a compiler can warn when an enumerator is not handled; the return after
  // the switch serves values outside the enum.
  switch (error) {
    case CommandError::NotRunning: return "NotRunning";
    case CommandError::NotFound: return "NotFound";
    case CommandError::CannotBuild: return "CannotBuild";
    case CommandError::NotEnoughGold: return "NotEnoughGold";
    case CommandError::NoNextWave: return "NoNextWave";
    case CommandError::CannotUpgrade: return "CannotUpgrade";
    case CommandError::UnknownAbility: return "UnknownAbility";
    case CommandError::OnCooldown: return "OnCooldown";
    case CommandError::AbilityNotAllowed: return "AbilityNotAllowed";
    case CommandError::Locked: return "Locked";
  }
  return "Unknown";
}

// Each case has to ask for the payload type that matches its kind, since the result of get is
// dereferenced without a test.
std::string format_event(const SimEvent& e) {
  Line line(e.kind());
  using namespace event;
  switch (e.kind()) {
    case EventKind::WaveStarted: line.u("wave", e.get<WaveStarted>()->wave); break;
    case EventKind::EnemySpawned: {
      const auto v = *e.get<EnemySpawned>();
      line.u("enemy", v.enemy).u("enemy_type", v.enemy_type);
      break;
    }
    case EventKind::EnemyDamaged: {
      const auto v = *e.get<EnemyDamaged>();
      line.b("area", v.area).u("enemy", v.enemy).f("amount", v.amount);
      // The source is optional. Writing "none" keeps the same four fields on each EnemyDamaged
      // line and keeps a missing source distinct from id 0.
      if (v.source) {
        line.u("source", *v.source);
      } else {
        line.s("source", "none");
      }
      break;
    }
    case EventKind::EnemyKilled: line.u("enemy", e.get<EnemyKilled>()->enemy); break;
    case EventKind::AttackEvaded: line.u("enemy", e.get<AttackEvaded>()->enemy); break;
    case EventKind::EnemyLeaked: {
      const auto v = *e.get<EnemyLeaked>();
      line.u("enemy", v.enemy).i("damage", v.damage);
      break;
    }
    case EventKind::ProjectileLaunched: {
      const auto v = *e.get<ProjectileLaunched>();
      line.u("tower", v.tower).u("projectile", v.projectile);
      break;
    }
    case EventKind::ProjectileHit: {
      const auto v = *e.get<ProjectileHit>();
      line.u("projectile", v.projectile)
          .f("splash", v.splash)
          .p("position", v.position)
          .u("tower_type", v.tower_type);
      break;
    }
    case EventKind::ChainJump: {
      const auto v = *e.get<ChainJump>();
      line.p("from", v.from).p("to", v.to).u("tower_type", v.tower_type);
      break;
    }
    case EventKind::AbilityCast: {
      const auto v = *e.get<AbilityCast>();
      line.u("ability", v.ability).p("point", v.point);
      break;
    }
    case EventKind::MeteorImpact: {
      const auto v = *e.get<MeteorImpact>();
      line.f("radius", v.radius).p("point", v.point);
      break;
    }
    case EventKind::EnemyEnraged: line.u("enemy", e.get<EnemyEnraged>()->enemy); break;
    case EventKind::BossPhaseEntered: {
      const auto v = *e.get<BossPhaseEntered>();
      line.u("enemy", v.enemy).u("phase", v.phase);
      break;
    }
    case EventKind::ShieldPulse: {
      const auto v = *e.get<ShieldPulse>();
      line.f("radius", v.radius).p("position", v.position);
      break;
    }
    case EventKind::TowerDisabled: {
      const auto v = *e.get<TowerDisabled>();
      line.u("tower", v.tower).f("duration", v.duration).p("source", v.source);
      break;
    }
    case EventKind::TowerEmbersApplied: {
      const auto v = *e.get<TowerEmbersApplied>();
      line.u("tower", v.tower).f("duration", v.duration);
      break;
    }
    case EventKind::PoolCreated: {
      const auto v = *e.get<PoolCreated>();
      line.u("pool", v.pool)
          .f("radius", v.radius)
          .f("duration", v.duration)
          .p("position", v.position)
          .u("tower_type", v.tower_type);
      break;
    }
    case EventKind::DeathBlastExploded: {
      const auto v = *e.get<DeathBlastExploded>();
      line.f("radius", v.radius).p("position", v.position);
      break;
    }
    case EventKind::BarricadePlaced: {
      const auto v = *e.get<BarricadePlaced>();
      line.u("barricade", v.barricade).p("position", v.position);
      break;
    }
    case EventKind::BarricadeBroken: {
      const auto v = *e.get<BarricadeBroken>();
      line.u("barricade", v.barricade).p("position", v.position);
      break;
    }
    case EventKind::HolyStrikeHit: line.p("position", e.get<HolyStrikeHit>()->position); break;
    case EventKind::EruptionStarted: {
      const auto v = *e.get<EruptionStarted>();
      // A grid cell is written as whole numbers through c, whereas world positions go through p as
      // floats.
      line.f("duration", v.duration).c("cell", v.cell);
      break;
    }
    case EventKind::FloodLevelReached: line.u("level", e.get<FloodLevelReached>()->level); break;
    case EventKind::SynergyFormed: {
      const auto v = *e.get<SynergyFormed>();
      line.u("tower", v.tower).u("partner", v.partner).u("synergy", v.synergy);
      break;
    }
    // These two add no fields, so the line is the kind name alone.
    case EventKind::RunWon:
    case EventKind::RunLost: break;
  }
  return std::move(line).str();
}

}  // namespace kr_sim::sim
