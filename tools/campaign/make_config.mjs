// Writes the campaign's config.json at the repository root from the tables beside this file.
// Usage: node tools/campaign/make_config.mjs [OUT]
import { writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

import { enemies } from "./enemies.mjs";
import { levels, path_cells } from "./levels.mjs";
import { towers } from "./towers.mjs";

const difficulties = {
  easy: { name: "Easy", description: "For a first campaign: weaker, slower enemies, more gold and more lives.",
    enemy_hp_mult: 0.8, enemy_speed_mult: 0.9, gold_reward_mult: 1.15, starting_gold: 300, lives: 30 },
  normal: { name: "Normal", description: "The campaign as it was meant to be played.",
    enemy_hp_mult: 1.0, enemy_speed_mult: 1.0, gold_reward_mult: 1.0, starting_gold: 250, lives: 20 },
  hard: { name: "Hard", description: "Tougher, faster enemies, leaner purses and few lives to spare.",
    enemy_hp_mult: 1.2, enemy_speed_mult: 1.05, gold_reward_mult: 0.95, starting_gold: 230, lives: 15 },
};

const ranks = [
  { name: "Veteran", cost_mult: 1.2, damage_mult: 1.25, fire_rate_mult: 1.1, range_mult: 1.05 },
  { name: "Champion", cost_mult: 1.8, damage_mult: 1.3, fire_rate_mult: 1.1, range_mult: 1.05 },
  { name: "Paragon", cost_mult: 2.6, damage_mult: 1.35, fire_rate_mult: 1.15, range_mult: 1.08 },
];

const abilities = [
  { id: "meteor", name: "Meteor", description: "Calls down a burning rock on a spot of your choice.",
    cooldown: 40, effect: { type: "meteor", damage: 220, radius: 3.5, delay: 1.0 }, color_hex: "ff7a2e" },
  { id: "blizzard", name: "Blizzard", description: "A storm of snow slows every enemy on the field.",
    cooldown: 50, effect: { type: "blizzard", slow: 0.45, duration: 6.0 }, unlock_level: 2, color_hex: "8fd3ff" },
  { id: "barricade", name: "Barricade", description: "Raises a timber wall on the road that enemies must hack through.",
    cooldown: 45, effect: { type: "barricade", health: 400, duration: 15.0 }, unlock_level: 4, color_hex: "c9a36b" },
  { id: "time_rift", name: "Time Rift", description: "Freezes every enemy inside the rift in place for a few seconds.",
    cooldown: 60, effect: { type: "time_rift", radius: 3.0, duration: 4.0 }, unlock_level: 6, color_hex: "b07cff" },
  { id: "holy_strike", name: "Holy Strike", description: "Light from above smites six enemies anywhere on the field.",
    cooldown: 55, effect: { type: "holy_strike", targets: 6, damage: 180 }, unlock_level: 8, color_hex: "ffe69a" },
  { id: "gold_rush", name: "Gold Rush", description: "For a while every kill pays double.",
    cooldown: 70, effect: { type: "gold_rush", mult: 2.0, duration: 12.0 }, unlock_level: 10, color_hex: "ffd24a" },
  { id: "war_horn", name: "War Horn", description: "Every tower fires half again as fast while the horn sounds.",
    cooldown: 60, effect: { type: "war_horn", fire_rate_mult: 1.5, duration: 8.0 }, unlock_level: 12, color_hex: "e0584a" },
];

const rank = (name, description, cost, bonus) => ({ name, description, cost, bonus });
const codex = [
  { id: "war_college", name: "War College", description: "Drill for every crew: all towers hit harder.",
    icon: "upgrade", color_hex: "c9a045", ranks: [
      rank("Drill", "+5% damage for every tower.", 1, { damage: 0.05 }),
      rank("Discipline", "+5% more damage.", 2, { damage: 0.05 }),
      rank("Mastery", "+8% more damage.", 3, { damage: 0.08 }),
    ] },
  { id: "fletchers", name: "Fletchers' Guild", description: "Better bolts for the Arbalest and the Skyhunter.",
    towers: ["arbalest", "skyhunter"], icon: "tower_arbalest", color_hex: "b98a4e", ranks: [
      rank("Fletching", "+10% damage.", 1, { damage: 0.1 }),
      rank("Steel Heads", "+10% damage, +5% fire rate.", 2, { damage: 0.1, fire_rate: 0.05 }),
      rank("Eagle Eye", "+10% range.", 3, { range: 0.1 }),
    ] },
  { id: "siegeworks", name: "Siegeworks", description: "Heavier shot for the Catapult and the Plague Mortar.",
    towers: ["catapult", "plague_mortar"], icon: "tower_catapult", color_hex: "8c7b68", ranks: [
      rank("Counterweights", "+10% splash radius.", 1, { splash: 0.1 }),
      rank("Dressed Stone", "+10% damage.", 2, { damage: 0.1 }),
      rank("Torsion Arms", "+10% range and splash.", 3, { range: 0.1, splash: 0.1 }),
    ] },
  { id: "arcanum", name: "The Arcanum", description: "Study of frost, lightning and light.",
    towers: ["frost_obelisk", "arcane_spire", "sun_lens"], icon: "tower_arcane_spire", color_hex: "a77bf0", ranks: [
      rank("Apprentice", "+8% damage.", 1, { damage: 0.08 }),
      rank("Adept", "+8% range.", 2, { range: 0.08 }),
      rank("Archmage", "+12% damage, +5% fire rate.", 3, { damage: 0.12, fire_rate: 0.05 }),
    ] },
  { id: "wardens", name: "Order of Wardens", description: "Beacons that shine further.",
    towers: ["warding_beacon"], icon: "tower_warding_beacon", color_hex: "e8e2c8", ranks: [
      rank("Lamplighter", "+10% beacon range.", 2, { range: 0.1 }),
      rank("Keeper of the Flame", "+15% more beacon range.", 3, { range: 0.15 }),
    ] },
  { id: "treasury", name: "Royal Treasury", description: "More gold in the war chest at the start of every battle.",
    icon: "gold", color_hex: "ffd24a", ranks: [
      rank("Tithes", "+25 starting gold.", 1, { starting_gold: 25 }),
      rank("Levies", "+25 more starting gold.", 2, { starting_gold: 25 }),
      rank("Crown Jewels", "+50 more starting gold.", 3, { starting_gold: 50 }),
    ] },
  { id: "keep_walls", name: "Keep Walls", description: "Thicker walls: the keep can take more hits.",
    icon: "castle", color_hex: "9a968a", ranks: [
      rank("Palisade", "+2 lives.", 1, { lives: 2 }),
      rank("Stone Walls", "+3 lives.", 2, { lives: 3 }),
    ] },
  { id: "invocations", name: "Invocations", description: "Abilities return sooner and strike harder.",
    icon: "hourglass", color_hex: "b07cff", ranks: [
      rank("Focus", "Abilities recharge 10% faster.", 1, { ability_cooldown: 0.1 }),
      rank("Channeling", "Abilities are 15% stronger.", 2, { ability_power: 0.15 }),
      rank("Ascendance", "Abilities recharge 10% faster and are 10% stronger.", 3,
        { ability_cooldown: 0.1, ability_power: 0.1 }),
    ] },
];

const synergy = (id, name, description, tower, partner, extra) => ({ id, name, description, tower, partner, ...extra });
const synergies = [
  synergy("cold_aim", "Cold Aim", "Bolts strike chilled foes half again as hard.", "arbalest", "frost_obelisk",
    { specials: [{ type: "vs_slowed", multiplier: 1.5 }] }),
  synergy("shatter", "Shatter", "Stones shatter frozen ranks: +20% damage.", "catapult", "frost_obelisk", { damage_mult: 1.2 }),
  synergy("crossfire", "Crossfire", "Two crews cover each other: +15% fire rate.", "skyhunter", "arbalest", { fire_rate_mult: 1.15 }),
  synergy("skyward_sling", "Skyward Sling", "Spotters let the Catapult lob at flyers.", "catapult", "skyhunter", { anti_air: true }),
  synergy("rime_runes", "Rime Runes", "Arcane runes sharpen the frost: +25% damage.", "frost_obelisk", "arcane_spire", { damage_mult: 1.25 }),
  synergy("resonance", "Resonance", "Spires hum together: +10% fire rate.", "arcane_spire", "arcane_spire", { fire_rate_mult: 1.1 }),
  synergy("focused_arcana", "Focused Arcana", "The lens focuses the spire's aim: +15% range.", "arcane_spire", "sun_lens", { range_mult: 1.15 }),
  synergy("wildfire", "Wildfire", "Blight catches fire from the stones: pools also burn.", "plague_mortar", "catapult",
    { specials: [{ type: "burn", dps_fraction: 0.3, duration: 3.0 }] }),
  synergy("frozen_blight", "Frozen Blight", "Chilled blight leaves foes exposed to every tower.", "plague_mortar", "frost_obelisk",
    { specials: [{ type: "vulnerable", multiplier: 1.15, duration: 3.0 }] }),
  synergy("glare", "Glare", "The lens dazzles flyers for the Skyhunter: +20% damage.", "skyhunter", "sun_lens", { damage_mult: 1.2 }),
  synergy("dawn_ward", "Dawn Ward", "The beacon feeds the lens: +20% damage.", "sun_lens", "warding_beacon", { damage_mult: 1.2 }),
  synergy("watchtower", "Watchtower", "A lit post sees further: +15% range.", "arbalest", "warding_beacon", { cells: 3, range_mult: 1.15 }),
];

export const config = {
  player: { sell_refund_ratio: 0.7 },
  difficulties, towers, enemies, abilities, levels, codex, synergies, ranks,
};

// Pretty JSON with a two-space indent that keeps short arrays and objects on one line.
export function pretty(value, indent = "") {
  const flat = compact(value);
  if (value === null || typeof value !== "object" || flat.length + indent.length <= 100) return flat;
  const inner = indent + "  ";
  if (Array.isArray(value)) {
    if (value.every((v) => Array.isArray(v) && v.every((n) => typeof n === "number"))) {
      return wrap_cells(value, indent);
    }
    return `[\n${value.map((v) => inner + pretty(v, inner)).join(",\n")}\n${indent}]`;
  }
  const entries = Object.entries(value).map(([k, v]) => `${inner}${JSON.stringify(k)}: ${pretty(v, inner)}`);
  return `{\n${entries.join(",\n")}\n${indent}}`;
}

function compact(value) {
  if (Array.isArray(value)) return `[${value.map(compact).join(", ")}]`;
  if (value !== null && typeof value === "object") {
    return `{${Object.entries(value).map(([k, v]) => `${JSON.stringify(k)}: ${compact(v)}`).join(", ")}}`;
  }
  return JSON.stringify(value);
}

// Long lists of cells fill lines instead of taking one line each.
function wrap_cells(cells, indent) {
  const inner = indent + "  ";
  const lines = [];
  let line = "";
  for (const c of cells) {
    const text = compact(c);
    if (line && inner.length + line.length + text.length + 2 > 100) {
      lines.push(line + ",");
      line = "";
    }
    line += (line ? ", " : "") + text;
  }
  if (line) lines.push(line);
  return `[\n${lines.map((l) => inner + l).join("\n")}\n${indent}]`;
}

const here = fileURLToPath(import.meta.url);
if (process.argv[1] === here) {
  for (const level of levels) {
    for (const path of [level.map.waypoints, ...(level.map.extra_paths ?? [])]) path_cells(path);
  }
  const out = process.argv[2] ?? join(dirname(here), "..", "..", "config.json");
  writeFileSync(out, pretty(config) + "\n");
}
