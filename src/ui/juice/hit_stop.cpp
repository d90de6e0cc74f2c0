/*
 * Turns battle events into brief slowdowns of the virtual clock. Events of the frame compete for a
 * single slot, and the strongest one is then counted down in real time, since the slowed clock
 * would stretch its own slowdown.
 */
#include "ui/juice/hit_stop.hpp"

namespace kestrune::ui::juice {

using namespace engine::prelude;
namespace event = kr_sim::sim::event;

// A boss kill with 0.3 s left at scale 0.2 weighs 0.24, so a leak at 0.75 x 0.06 = 0.045 does not
// cut it short. Ties keep the current one.
void offer_hit_stop(HitStop& hit_stop, float duration, float scale) {
  if ((1.0f - hit_stop.scale) * hit_stop.remaining < (1.0f - scale) * duration) {
    hit_stop.remaining = duration;
    hit_stop.scale = scale;
  }
}

namespace {

void follow_battle(BossIds& bosses, const kr_sim::sim::Sim& sim) {
  if (sim.level_index != bosses.level || sim.elapsed < bosses.elapsed) bosses.ids.clear();
  bosses.level = sim.level_index;
  bosses.elapsed = sim.elapsed;
}

bool is_boss(const kr_sim::sim::Sim& sim, std::size_t enemy_type) {
  const auto& enemies = sim.config->enemies;
  return enemy_type < enemies.size() && enemies[enemy_type].boss.has_value();
}

}  // namespace

void apply_hit_stop(Res<sim_bridge::FrameEvents> frame, Res<kr_sim::sim::Sim> sim, Res<engine::time::RealTime> time,
                    Res<state::GameSpeed> speed, ResMut<engine::time::VirtualTime> game_time,
                    ResMut<HitStop> hit_stop, Local<BossIds> bosses) {
  // Must precede the event loop, or ids left from an earlier battle could pass for bosses in this
  // one.
  follow_battle(*bosses, *sim);
  HitStop next = hit_stop.get();
  for (const auto& e : frame->events) {
    if (auto spawned = e.get<event::EnemySpawned>()) {
      if (is_boss(*sim, spawned->enemy_type)) bosses->ids.insert(spawned->enemy);
    } else if (auto killed = e.get<event::EnemyKilled>()) {
      // Erasing both tests whether the victim was a boss and forgets it.
      if (bosses->ids.erase(killed->enemy) > 0) offer_hit_stop(next, 0.6f, 0.2f);
    } else if (e.is<event::BossPhaseEntered>()) {
      offer_hit_stop(next, 0.2f, 0.15f);
    } else if (e.is<event::MeteorImpact>()) {
      offer_hit_stop(next, 0.09f, 0.1f);
    } else if (e.is<event::EnemyLeaked>()) {
      offer_hit_stop(next, 0.06f, 0.25f);
    }
  }
  // While paused, the countdown and the clock speed stay untouched, though new offers are still
  // stored.
  if (!game_time.get().is_paused()) {
    if (next.remaining > 0.0f) {
      next.remaining -= time->delta_secs();
      next.active = true;
      game_time->set_relative_speed(static_cast<double>(speed->speed) * next.scale);
    } else if (next.active) {
      // Runs once after the countdown ends; later frames leave the clock alone.
      next.active = false;
      next.scale = 1.0f;
      game_time->set_relative_speed(speed->speed);
    }
  }
  hit_stop.set_if_neq(next);
}

}  // namespace kestrune::ui::juice
