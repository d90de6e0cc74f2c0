/*
 * Turns game state into the strings of the HUD. On each run update_hud_texts gathers the resources
 * and the selected tower into one HudTextInputs, asks hud_text for the string of each marked node
 * and writes only those that differ. hud_text depends on nothing but its arguments and passes the
 * wave, level and tower lines on to helpers. With no tower selected, the tower kinds give empty
 * strings.
 */
#include "ui/hud/texts.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "engine/ui/text.hpp"

namespace kestrune::ui::hud {

using namespace engine::prelude;
using kr_sim::config::AttackKind;

namespace {

// Puts a line break between entries but none at the end, so the text gets no blank last row.
std::string join(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) {
    if (!out.empty()) out += "\n";
    out += line;
  }
  return out;
}

// Shows a multiplier as its gain over 1: 1.25 becomes "+25%".
std::string percent_gain(float mult) { return fmt::format("+{:.0f}%", (mult - 1.0f) * 100.0f); }

// Null means no challenge is named, and hud_text then shows the level name alone.
const char* challenge_name(std::uint8_t challenge) {
  switch (challenge) {
    case 0: return "Iron Will";
    case 1: return "Heroic";
    case 2: return "Old Guard";
    default: return nullptr;
  }
}

// Waves already started: the latest index + 1 while one runs, 0 before the first.
std::size_t waves_started(const state::WaveStatus& w) { return w.wave_active ? w.wave_index + 1 : 0; }

// The order of the tests sets the priority: spawning waves hide a running countdown, and a
// countdown hides "Clear the field".
std::string wave_status(const state::WaveStatus& w) {
  if (w.waves_spawning == 1) return "Enemies approaching";
  if (w.waves_spawning >= 2) return fmt::format("{} waves attacking at once!", w.waves_spawning);
  // Rounds up, so 4.2 s left reads "5s" and "0s" does not appear while time remains.
  if (w.countdown) return fmt::format("Next wave in {:.0f}s", std::ceil(*w.countdown));
  if (w.wave_active) return "Clear the field";
  return "Build your defenses, then start the first wave";
}

// The final wave is tested first so that it wins over the early call. With 10 waves and index 9
// active, 9 + 1 >= 10 gives "Final Wave"; at index 8 the label still offers another wave.
std::string wave_button(const state::WaveStatus& w) {
  if (waves_started(w) >= w.wave_count) return "Final Wave";
  if (w.waves_spawning > 0) return "Call Early +50";
  return w.wave_active ? "Next Wave" : "Start Wave";
}

// Strongest leaves the switch, so the last return also covers a value outside the enumerators.
const char* target_name(kr_sim::sim::TargetMode mode) {
  switch (mode) {
    case kr_sim::sim::TargetMode::First: return "First";
    case kr_sim::sim::TargetMode::Closest: return "Closest";
    case kr_sim::sim::TargetMode::Strongest: break;
  }
  return "Strongest";
}

}  // namespace

// Builds the lines according to the attack kind held in the variant. Splash and slow appear only
// when above zero.
std::string tower_stat_lines(float damage, float range, float fire_rate, float splash, float slow, bool flying,
                             const AttackKind& attack) {
  std::vector<std::string> lines;
  // Support towers return early: their damage is an aura bonus, and the splash, slow and flying
  // lines do not apply to them.
  if (const auto* support = std::get_if<AttackKind::Support>(&attack.value)) {
    lines.push_back(fmt::format("Aura range  {:.1f}", range));
    lines.push_back("Damage  " + percent_gain(support->damage_mult));
    lines.push_back("Range  " + percent_gain(support->range_mult));
    if (support->fire_rate_mult > 1.0f) lines.push_back("Fire rate  " + percent_gain(support->fire_rate_mult));
    return join(lines);
  }
  if (const auto* beam = std::get_if<AttackKind::Beam>(&attack.value)) {
    lines.push_back(fmt::format("Beam  {:.0f}/s", damage));
    lines.push_back(fmt::format("Burns up to  x{:.1f}", beam->max_mult));
    lines.push_back(fmt::format("Range  {:.1f}", range));
  } else {
    lines.push_back(fmt::format("Damage  {:.0f}", damage));
    lines.push_back(fmt::format("Range  {:.1f}", range));
    lines.push_back(fmt::format("Fire rate  {:.1f}/s", fire_rate));
  }
  if (splash > 0.0f) lines.push_back(fmt::format("Splash  {:.1f}", splash));
  if (slow > 0.0f) lines.push_back(fmt::format("Slow  {:.0f}%", slow * 100.0f));
  lines.push_back(flying ? "Hits flying enemies" : "Ground only");
  return join(lines);
}

// Levels 1 to 3 have no rank and each configured rank adds one, so two ranks give a maximum of 5.
// Level 4 shows ranks[0].
std::string tower_level_line(const kr_sim::config::GameConfig& config, const SelectedTowerTexts& tower) {
  const std::uint32_t max_level = static_cast<std::uint32_t>(config.ranks.size()) + 3;
  std::string rank;
  // The level >= 4 test must come first: the unsigned subtraction would wrap around below that.
  if (tower.level >= 4 && tower.level - 4 < config.ranks.size()) rank = " " + config.ranks[tower.level - 4].name;
  const std::string suffix = tower.map_capped ? " \u00b7 Map limit" : "";
  const std::string* branch = nullptr;
  // The tower type, the chosen branch and its index are all checked; if one fails, the plain level
  // line is used.
  if (const auto* type = config.tower(tower.id); type && tower.branch && *tower.branch < type->branches.size())
    branch = &type->branches[*tower.branch].name;
  if (!branch) return fmt::format("Level {}/{}{}", tower.level, max_level, suffix);
  if (tower.level < max_level)
    return fmt::format("{}{} \u00b7 Level {}/{}{}", *branch, rank, tower.level, max_level, suffix);
  return fmt::format("{}{} \u00b7 Max level", *branch, rank);
}

// Describes the next level, so it reads one rank further than tower_level_line: at level 3 it
// previews ranks[0], the rank gained at level 4.
std::string upgrade_preview(const kr_sim::config::GameConfig& config, const SelectedTowerTexts& tower) {
  if (!tower.can_upgrade) return "";
  if (tower.level >= 3 && tower.level - 3 < config.ranks.size()) {
    const auto& rank = config.ranks[tower.level - 3];
    const float range_gain = (rank.range_mult - 1.0f) * tower.range;
    // Towers without damage of their own get the aura wording, as a damage gain would read as
    // zero.
    if (tower.damage > 0.0f)
      return fmt::format("{}: +{:.0f} dmg, +{:.0f}% speed\n+{:.1f} range", rank.name,
                         tower.damage * (rank.damage_mult - 1.0f), (rank.fire_rate_mult - 1.0f) * 100.0f, range_gain);
    return fmt::format("{}: stronger aura\n+{:.1f} range", rank.name, range_gain);
  }
  // Before the ranks, a level adds 35% damage and 15% range: 20 damage and 4.0 range preview as
  // "+7 dmg" and "+0.6 range". These factors are written here, not read from the config.
  return fmt::format("+{:.0f} dmg\n+{:.1f} range", tower.damage * (1.35f - 1.0f), tower.range * (1.15f - 1.0f));
}

std::string hud_text(HudTextKind kind, const HudTextInputs& in) {
  const auto& levels = in.config.levels;
  // An index past the end falls back to the last level. The empty check comes first because size()
  // - 1 would wrap around on an empty list.
  const kr_sim::config::LevelConfig* level =
      levels.empty() ? nullptr : &levels[std::min(in.level.level, levels.size() - 1)];
  const SelectedTowerTexts* t = in.tower;
  switch (kind) {
    case HudTextKind::Lives: return fmt::format("{}", std::max(in.stats.lives, 0));
    case HudTextKind::Gold: return fmt::format("{}", in.stats.gold);
    case HudTextKind::Score: return fmt::format("{}", static_cast<std::uint32_t>(in.stats.score));
    case HudTextKind::LevelTitle: {
      if (!level) return "";
      const char* challenge = challenge_name(in.level.challenge);
      return challenge ? fmt::format("{}  \u00b7  CHALLENGE: {}", level->name, challenge) : level->name;
    }
    case HudTextKind::WaveCounter:
      // wave_index counts from 0, so index 2 shows as wave 3; 0 is shown while no wave is active.
      return fmt::format("Wave {} / {}", in.waves.wave_active ? in.waves.wave_index + 1 : 0,
                         level ? level->waves.size() : 0);
    case HudTextKind::WaveStatus: return wave_status(in.waves);
    case HudTextKind::Speed: return fmt::format("{:.0f}x", in.speed);
    case HudTextKind::Fps: return in.show_fps ? fmt::format("{:.0f} FPS", in.fps) : "";
    case HudTextKind::WaveButton: return wave_button(in.waves);
    case HudTextKind::TowerName: return t ? t->name : "";
    case HudTextKind::TowerLevel: return t ? tower_level_line(in.config, *t) : "";
    case HudTextKind::TowerStats:
      return t ? tower_stat_lines(t->damage, t->range, t->fire_rate, t->splash, t->slow, t->can_target_flying,
                                  t->attack)
               : "";
    case HudTextKind::UpgradePreview: return t ? upgrade_preview(in.config, *t) : "";
    case HudTextKind::Targeting: return t ? fmt::format("Target: {}", target_name(t->target_mode)) : "";
    case HudTextKind::UpgradeLabel: return t ? fmt::format("Upgrade {}", t->upgrade_cost) : "";
    case HudTextKind::SellLabel:
      if (!t) return "";
      return in.sale_pending ? fmt::format("Confirm +{}", t->sell_value) : fmt::format("Sell {}", t->sell_value);
  }
  return "";
}

// A confirmation counts only for the tower it was armed on and only before the window has fully
// passed; at exactly sell_confirm_window it has lapsed.
bool sale_pending(const SellConfirm& confirm, std::uint32_t tower, engine::time::Duration now) {
  return confirm.pending && confirm.pending->tower == tower && now - confirm.pending->armed_at < sell_confirm_window;
}

void update_hud_texts(Res<state::HudStats> stats, Res<state::WaveStatus> waves, Res<state::LevelState> level,
                      Res<state::LoadedConfig> config, Res<state::GameSpeed> speed, Res<save::GameSettings> settings,
                      Res<state::SelectedEntity> selected, Query<const towers::Tower&> towers,
                      std::optional<Res<engine::diagnostics::FrameTimeDiagnostics>> diagnostics,
                      ResMut<state::FpsCounter> fps, Res<engine::time::RealTime> time,
                      Query<const HudText&, engine::ui::Text&> texts, Res<SellConfirm> confirm) {
  // The timer advances on every run, so it is ticked without marking FpsCounter as changed. Only a
  // new reading, written through fps below, marks it.
  state::FpsCounter& counter = fps.bypass_change_detection();
  counter.timer.tick(time->delta());
  if (counter.timer.just_finished() && diagnostics && (*diagnostics)->frame_count() > 0) {
    const float shown = static_cast<float>((*diagnostics)->fps());
    if (shown != counter.fps) fps->fps = shown;
  }
  // A selected entity that yields no tower is treated like no selection, so its texts go blank.
  const towers::Tower* tower = selected->entity ? towers.get(*selected->entity) : nullptr;
  const bool pending = tower && sale_pending(*confirm, tower->sim_id, time->elapsed());
  const HudTextInputs in{*stats, *waves, *level, **config, speed->speed, settings->show_fps, counter.fps, tower, pending};
  texts.for_each([&](const HudText& marker, Mut<engine::ui::Text> text) {
    std::string next = hud_text(marker.kind, in);
    // Compares through the read-only get() first, so an unchanged text is not marked as changed.
    if (text.get().value != next) text->value = std::move(next);
  });
}

}  // namespace kestrune::ui::hud
