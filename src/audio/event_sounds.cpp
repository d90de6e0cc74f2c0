/*
 * Maps simulation events to sound requests. sim_events_to_sfx walks the frame's events and asks
 * sound_for_event about each one, which looks up towers, enemies and ability effects in the
 * simulation and picks a sound through the small helpers. Tower shots and projectile hits carry a
 * position and go out as PlaySfxAt, the other sounds as PlaySfx. The two stinger functions write
 * their request directly, without an event.
 */
#include "audio/event_sounds.hpp"

#include <cmath>
#include <string_view>
#include <variant>

namespace kestrune::audio {

namespace {

namespace event = kr_sim::sim::event;
using kr_sim::grid::Vec2;
using kr_sim::sim::Sim;

constexpr float own_cell_distance = 0.01f;  // an eruption under the tower itself
constexpr float disabler_distance = 0.6f;

// Distance on the ground, from x and z.
float distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.z - b.z); }

std::string_view tower_type_id(const Sim& sim, std::size_t tower_type) {
  // The range check keeps an unknown tower type from reading past the configured towers.
  return tower_type < sim.config->towers.size() ? std::string_view(sim.config->towers[tower_type].id) : "";
}

Sfx shot_sound(std::string_view tower_id) {
  if (tower_id == "catapult") return Sfx::catapult;
  if (tower_id == "skyhunter") return Sfx::ballista;
  if (tower_id == "arcane_spire") return Sfx::arcane_cast;
  if (tower_id == "frost_obelisk") return Sfx::frost_cast;
  if (tower_id == "plague_mortar") return Sfx::mortar;
  // A tower id without a line above, a newly configured one included, gets the arrow sound.
  return Sfx::arrow;
}

Sfx hit_sound(std::string_view tower_id) {
  if (tower_id == "frost_obelisk") return Sfx::ice_hit;
  if (tower_id == "plague_mortar") return Sfx::vial_shatter;
  if (tower_id == "arcane_spire") return Sfx::magic_hit;
  if (tower_id == "catapult") return Sfx::stone_impact;
  return Sfx::arrow_hit;
}

std::optional<Sfx> cast_sound(const Sim& sim, std::size_t ability) {
  if (ability >= sim.config->abilities.size()) return std::nullopt;
  using Effect = kr_sim::config::AbilityEffect;
  return std::visit(
      [](const auto& effect) -> std::optional<Sfx> {
        using E = std::decay_t<decltype(effect)>;
        // The effect's type is matched at compile time, so an effect type without a branch here
        // still compiles and makes no sound.
        if constexpr (std::is_same_v<E, Effect::Meteor>) return Sfx::meteor_fall;
        if constexpr (std::is_same_v<E, Effect::Blizzard>) return Sfx::blizzard;
        if constexpr (std::is_same_v<E, Effect::Barricade>) return Sfx::barricade_up;
        if constexpr (std::is_same_v<E, Effect::TimeRift>) return Sfx::time_rift;
        if constexpr (std::is_same_v<E, Effect::GoldRush>) return Sfx::gold_rush;
        if constexpr (std::is_same_v<E, Effect::WarHorn>) return Sfx::war_horn;
        return std::nullopt;  // a holy strike sounds on each of its hits instead
      },
      sim.config->abilities[ability].effect.value);
}

// An eruption under the tower smashes it; otherwise the nearest-listed enemy at the source
// decides by its aura, and frost is the sound of anything else.
Sfx disable_sound(const Sim& sim, const event::TowerDisabled& e) {
  const auto* tower = sim.tower(e.tower);
  // A tower that can no longer be found skips this test and leaves the choice to the enemies.
  if (tower && distance(tower->position, e.source) <= own_cell_distance) return Sfx::tower_smash;
  // The first enemy in list order within 0.6 decides, even if a later one is closer: with enemies
  // at 0.5 and 0.1 in that order, the aura of the one at 0.5 counts.
  for (const auto& enemy : sim.enemies) {
    if (distance(enemy.position, e.source) > disabler_distance) continue;
    const auto& aura = sim.config->enemies[enemy.enemy_type].aura;
    if (aura == "void") return Sfx::tower_bind;
    if (aura == "boss_fire") return Sfx::tower_smash;
    return Sfx::tower_frozen;
  }
  return Sfx::tower_frozen;
}

std::optional<EventSound> plain(std::optional<Sfx> sfx) {
  if (!sfx) return std::nullopt;
  return EventSound{*sfx, std::nullopt};
}

}  // namespace

std::optional<EventSound> sound_for_event(const kr_sim::sim::SimEvent& e, const Sim& sim) {
  using Kind = kr_sim::sim::EventKind;
  switch (e.kind()) {
    case Kind::WaveStarted: return plain(Sfx::wave_horn);
    case Kind::EnemyKilled: return plain(Sfx::enemy_death);
    case Kind::EnemyLeaked: return plain(Sfx::leak);
    case Kind::ProjectileLaunched: {
      const auto* tower = sim.tower(e.get<event::ProjectileLaunched>()->tower);
      // The shot's type and place come from the tower itself, so a shot whose tower cannot be
      // found is silent.
      if (!tower) return std::nullopt;
      return EventSound{shot_sound(tower_type_id(sim, tower->tower_type)), tower->position};
    }
    case Kind::ProjectileHit: {
      // The hit carries its own tower type and position, so it sounds even when the tower is gone.
      const auto hit = *e.get<event::ProjectileHit>();
      return EventSound{hit_sound(tower_type_id(sim, hit.tower_type)), hit.position};
    }
    case Kind::AbilityCast: return plain(cast_sound(sim, e.get<event::AbilityCast>()->ability));
    case Kind::MeteorImpact: return plain(Sfx::meteor_impact);
    case Kind::EnemyEnraged: return plain(Sfx::rage);
    case Kind::BossPhaseEntered: return plain(Sfx::boss_phase);
    case Kind::ShieldPulse: return plain(Sfx::shield_pulse);
    case Kind::TowerDisabled: return plain(disable_sound(sim, *e.get<event::TowerDisabled>()));
    case Kind::DeathBlastExploded:
    case Kind::EruptionStarted: return plain(Sfx::blast);
    case Kind::BarricadeBroken: return plain(Sfx::barricade_break);
    case Kind::HolyStrikeHit: return plain(Sfx::holy_strike);
    // Kinds that make no sound end here, and so does a kind added later without a case.
    default: return std::nullopt;
  }
}

void sim_events_to_sfx(engine::prelude::Res<sim_bridge::FrameEvents> frame, engine::prelude::Res<Sim> sim,
                       engine::prelude::MessageWriter<PlaySfx> plain,
                       engine::prelude::MessageWriter<PlaySfxAt> positioned) {
  for (const auto& e : frame->events) {
    const auto sound = sound_for_event(e, *sim);
    if (!sound) continue;
    // Event order is kept within each of the two message streams, not between them.
    if (sound->at)
      positioned.write({*sound->at, sound->sfx});
    else
      plain.write({sound->sfx});
  }
}

void play_victory_stinger(engine::prelude::MessageWriter<PlaySfx> sounds) { sounds.write({Sfx::victory}); }

void play_defeat_stinger(engine::prelude::MessageWriter<PlaySfx> sounds) { sounds.write({Sfx::defeat}); }

}  // namespace kestrune::audio
