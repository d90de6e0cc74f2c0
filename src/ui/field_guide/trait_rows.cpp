/*
 * Turns an enemy's config into rows of text, icon and colour that describe it. Three helpers
 * append in turn to one shared row list: defences, then healing, spawning and movement, then
 * auras, death effects, immunities and the boss note. That call order, and the order of tests
 * inside each helper, fixes the order of the rows. An absent trait adds no row, so a plain enemy
 * yields an empty list. Fractional values go through plain_number or percentage, which keeps their
 * format alike across rows.
 */
#include "ui/field_guide/trait_rows.hpp"

#include <fmt/format.h>

#include <cmath>
#include <variant>

#include "ui/field_guide/guide_colors.hpp"
#include "ui/theme/palette.hpp"

namespace kestrune::ui::field_guide {

namespace {

using theme::palette::sky;
using theme::palette::green;
using theme::palette::red;
using theme::palette::muted;
using theme::palette::gold;

using engine::render::Color;
using kr_sim::config::EnemyConfig;
using kr_sim::config::StatusKind;

// The words are chosen to follow "Unaffected by" in the immunity row. The final return covers a
// value outside the three listed kinds.
std::string_view status_word(StatusKind kind) {
  switch (kind) {
    case StatusKind::Burn: return "burning";
    case StatusKind::Slow: return "slowing";
    case StatusKind::Stun: return "stuns";
  }
  return "";
}

// Burn then Stun gives "burning, stuns": the config's order is kept, and the separator goes in
// front of each word but the first.
std::string immune_list(const std::vector<StatusKind>& immune) {
  std::string words;
  for (const StatusKind kind : immune) {
    if (!words.empty()) words += ", ";
    words += status_word(kind);
  }
  return words;
}

// Collects rows in call order. Icon and title are stored as views, so what they point to must
// outlive the rows; the callers pass string literals. The description is built per enemy and is
// owned by the row.
struct Rows {
  std::vector<TraitRow> rows;
  void add(std::string_view icon, std::string_view title, std::string description, Color color) {
    // The values follow TraitRow's field order, description first. Icon and title share a type, so
    // swapping them would still compile.
    rows.push_back({std::move(description), icon, title, color});
  }
};

using guide_colors::cyan;
using guide_colors::earth;
using guide_colors::ember;
using guide_colors::mint;
using guide_colors::plated;
using guide_colors::steel;
const Color violet = guide_colors::warded;

// Of these traits hp_mult scales the shield and the regeneration, which are amounts of health;
// resistances, armour and evasion are shown as configured.
void defences(Rows& out, const EnemyConfig& e, float hp_mult) {
  if (e.physical_resist > 0.0f)
    out.add("trait_plated", "Plated",
            fmt::format("Shrugs off {} of physical damage. Magic cuts through.", percentage(e.physical_resist)),
            plated);
  if (e.armor > 0.0f)
    out.add("trait_armor", "Armoured",
            fmt::format("Every physical hit loses {} damage, so small, rapid hits barely scratch it. Heavy "
                        "blows and armour-piercing shots work.",
                        plain_number(e.armor)),
            steel);
  // Full resistance is tested first because it has its own wording; a value of 0.4 falls to the
  // second branch and reads "40%". At most one of the two rows appears.
  if (e.magic_resist >= 1.0f)
    out.add("trait_warded", "Magic immune", "Spells cannot hurt it at all: only physical damage breaks it.",
            violet);
  else if (e.magic_resist > 0.0f)
    out.add("trait_warded", "Warded",
            fmt::format("Shrugs off {} of magic damage. Physical attacks work better.", percentage(e.magic_resist)),
            violet);
  if (e.evasion > 0.0f)
    out.add("trait_evasive", "Evasive",
            fmt::format("Dodges {} of single arrows and bolts. Splash, beams, pools and chains always hit.",
                        percentage(e.evasion)),
            mint);
  // A shield of 50 with an hp_mult of 1.5 reads "A 75 point barrier".
  if (e.shield > 0.0f)
    out.add("trait_shield", "Shielded",
            fmt::format("A {} point barrier absorbs damage before its health.", plain_number(e.shield * hp_mult)),
            sky);
  if (e.regen > 0.0f)
    out.add("trait_regen", "Regenerates",
            fmt::format("Heals {}/s. Keep the pressure on: pauses between volleys let it recover.",
                        plain_number(e.regen * hp_mult)),
            green);
}

// Here hp_mult scales the healer's rate alone; its radius and the other traits are printed as
// configured.
void spawns_and_moves(Rows& out, const kr_sim::config::GameConfig& config, const EnemyConfig& e,
                      float hp_mult) {
  if (e.heal_aura)
    out.add("trait_heal", "Healer",
            fmt::format("Heals every ally within {} of it by {}/s. Kill it first.", plain_number(e.heal_aura->radius),
                        plain_number(e.heal_aura->per_second * hp_mult)),
            green);
  // The count also picks the plural: 3 of an enemy named Grunt reads "Releases 3 Grunts when it
  // dies."
  if (const auto& s = e.on_death_spawn)
    out.add("trait_brood", "Splits on death",
            fmt::format("Releases {} {} when it dies.", s->count, enemy_display_name(config, s->enemy_id, s->count)),
            red);
  if (const auto& b = e.brood)
    out.add("trait_brood", "Brood",
            fmt::format("Spawns {} {} every {}s while it lives.", b->count,
                        enemy_display_name(config, b->enemy_id, b->count), plain_number(b->interval)),
            red);
  // The threshold is a fraction of health and the speed a factor: 0.3 and 1.5 read "Below 30%
  // health it runs 1.5x as fast".
  if (const auto& r = e.enrage)
    out.add("trait_rage", "Enrages",
            fmt::format("Below {} health it runs {}x as fast. Finish it quickly.", percentage(r->below),
                        plain_number(r->speed_mult)),
            red);
  if (const auto& g = e.ethereal)
    out.add("trait_ghost", "Ethereal",
            fmt::format("Every {}s it fades for {}s: physical damage passes through it then. Magic always lands.",
                        plain_number(g->period), plain_number(g->duration)),
            sky);
  if (const auto& b = e.burrow)
    out.add("trait_burrow", "Burrows",
            fmt::format("Tunnels underground from {} to {} of the path, where towers cannot touch it.",
                        percentage(b->from), percentage(b->to)),
            earth);
}

// Takes no hp_mult, so the shield that an aura grants is shown unscaled.
void auras_and_ends(Rows& out, const EnemyConfig& e) {
  if (const auto& a = e.shield_aura)
    out.add("trait_ward", "Shield caster",
            fmt::format("Every {}s it gives allies within {} a {} point shield.", plain_number(a->interval),
                        plain_number(a->radius), plain_number(a->amount)),
            green);
  // The factor is turned into a gain by subtracting 1: 1.25 reads "25% faster".
  if (const auto& h = e.haste_aura)
    out.add("trait_rage", "War cry",
            fmt::format("Allies within {} march {} faster. Bring it down first.", plain_number(h->radius),
                        percentage(h->speed_mult - 1.0f)),
            red);
  if (const auto& d = e.tower_disable)
    out.add("trait_disable", "Silences towers",
            fmt::format("Every {}s it shuts down towers within {} for {}s.", plain_number(d->interval),
                        plain_number(d->radius), plain_number(d->duration)),
            cyan);
  // The effect holds one alternative at a time, so at most one of these rows appears, and an
  // alternative other than these two adds none. The embers row states the speed that remains: 0.6
  // reads "60% speed".
  if (e.death_effect) {
    if (const auto* f = std::get_if<kr_sim::config::DeathEffect::FreezeTowers>(&e.death_effect->value))
      out.add("trait_freeze", "Frost death",
              fmt::format("When it dies, towers within {} freeze for {}s. Kill it away from your key towers.",
                          plain_number(f->radius), plain_number(f->duration)),
              sky);
    else if (const auto* m = std::get_if<kr_sim::config::DeathEffect::Embers>(&e.death_effect->value))
      out.add("trait_embers", "Choking embers",
              fmt::format("When it dies, towers within {} fire at {} speed for {}s.", plain_number(m->radius),
                          percentage(m->fire_rate_mult), plain_number(m->duration)),
              ember);
  }
  if (!e.immune.empty())
    out.add("lock", "Immune", fmt::format("Unaffected by {}.", immune_list(e.immune)), muted);
  // A boss without phases gets its own sentence, as the first one would read "Changes tactics 0
  // times".
  if (const auto& boss = e.boss) {
    if (!boss->phases.empty())
      out.add("trait_boss", "Boss",
              fmt::format("{}. Changes tactics {} times as its health drops.", boss->title, boss->phases.size()),
              gold);
    else
      out.add("trait_boss", "Boss", fmt::format("{}. Its health shows at the top of the screen.", boss->title),
              gold);
  }
}

}  // namespace

std::string plain_number(float value) {
  if (std::abs(value - std::round(value)) < 0.05f) return fmt::format("{:.0f}", value);
  return fmt::format("{:.1f}", value);
}

// Expects a fraction, not a value already in percent: 0.35 gives "35%".
std::string percentage(float value) { return fmt::format("{:.0f}%", value * 100.0f); }

std::vector<TraitRow> enemy_trait_rows(const kr_sim::config::GameConfig& config, const EnemyConfig& enemy,
                                       float hp_mult) {
  Rows out;
  defences(out, enemy, hp_mult);
  spawns_and_moves(out, config, enemy, hp_mult);
  auras_and_ends(out, enemy);
  // A plain return would copy the list, since it is a member of the local and not the local
  // itself.
  return std::move(out.rows);
}

std::string enemy_display_name(const kr_sim::config::GameConfig& config, std::string_view id, std::size_t count) {
  const EnemyConfig* enemy = config.enemy(id);
  std::string name = enemy != nullptr ? enemy->name : std::string(id);
  // The test looks for a lowercase s at the end: 2 of "Wolf" gives "Wolfs", while "Cyclops" stays
  // as it is. The name is a copy, so the config is not changed.
  if (count > 1 && !name.ends_with('s')) name += 's';
  return name;
}

}  // namespace kestrune::ui::field_guide
