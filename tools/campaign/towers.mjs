// Tower kinds, in the order the game numbers them; two branches each, in this order.
const beam = (ramp, max_mult) => ({ type: "beam", ramp, max_mult });
const support = (damage_mult, range_mult, fire_rate_mult) => ({ type: "support", damage_mult, range_mult, fire_rate_mult });
const branch = (id, name, description, cost, damage_mult, fire_rate_mult, range_mult, extra = {}) => ({
  id, name, description, cost, damage_mult, fire_rate_mult, range_mult, ...extra,
});

export const towers = [
  {
    id: "arbalest", name: "Arbalest",
    description: "A steady crossbow post. Cheap, quick to reload and able to shoot at flyers.",
    cost: 70, range: 7.0, fire_rate: 1.2, damage: 15, splash_radius: 0, slow_factor: 0,
    color_hex: "b98a4e", projectile_speed: 24, can_target_flying: true,
    branches: [
      branch("marksman", "Marksman", "Heavy bolts fired from afar that punch through any armour.",
        120, 2.3, 0.7, 1.3, { specials: [{ type: "armor_pierce" }] }),
      branch("repeater", "Repeater", "A hail of light bolts; every wound leaves the target easier to hurt.",
        110, 0.75, 2.4, 1.0, { specials: [{ type: "vulnerable", multiplier: 1.15, duration: 2.0 }] }),
    ],
  },
  {
    id: "catapult", name: "Catapult",
    description: "Hurls stones that crush whole packs of walkers. Cannot hit the air.",
    cost: 100, range: 8.0, fire_rate: 0.45, damage: 34, splash_radius: 2.2, slow_factor: 0,
    color_hex: "8c7b68", projectile_speed: 12,
    branches: [
      branch("firestorm", "Firestorm", "Burning pitch: the stones set everything they splash alight.",
        150, 1.1, 1.1, 1.0, { splash_radius: 2.6, specials: [{ type: "burn", dps_fraction: 0.35, duration: 3.0 }] }),
      branch("crusher", "Crusher", "Massive boulders that stun what they do not kill.",
        160, 2.0, 0.8, 1.05, { splash_radius: 1.7, specials: [{ type: "stun", duration: 0.6 }] }),
    ],
  },
  {
    id: "frost_obelisk", name: "Frost Obelisk",
    description: "Pulses of frost that chill and slow every walker they touch.",
    cost: 90, range: 6.0, fire_rate: 0.8, damage: 9, splash_radius: 1.6, slow_factor: 0.35,
    color_hex: "7fc8f0", projectile_speed: 16, damage_type: "magic", unlock_level: 1,
    branches: [
      branch("glacier", "Glacier", "A wide field of cold that slows the enemy to a crawl.",
        130, 1.2, 1.0, 1.15, { splash_radius: 2.4, slow_factor: 0.5 }),
      branch("frostbite", "Frostbite", "Shards that bite deepest into whatever is already chilled.",
        140, 2.8, 1.1, 1.0, { splash_radius: 0.9, slow_factor: 0.3, specials: [{ type: "vs_slowed", multiplier: 1.6 }] }),
    ],
  },
  {
    id: "arcane_spire", name: "Arcane Spire",
    description: "Bolts of raw magic that ignore armour and strike ghosts in their fading.",
    cost: 120, range: 6.5, fire_rate: 0.9, damage: 26, splash_radius: 0, slow_factor: 0,
    color_hex: "a77bf0", projectile_speed: 18, can_target_flying: true, damage_type: "magic", unlock_level: 2,
    branches: [
      branch("chain_lightning", "Chain Lightning", "Each bolt leaps on to three more foes, weaker at each jump.",
        170, 1.0, 1.1, 1.0, { specials: [{ type: "chain", jumps: 3, falloff: 0.7, range: 4.0 }] }),
      branch("void_lance", "Void Lance", "A beam of the void that burns hotter the longer it holds.",
        190, 1.6, 1.0, 1.05, { attack: beam(0.5, 3.0) }),
    ],
  },
  {
    id: "skyhunter", name: "Skyhunter",
    description: "A long ballista built to bring down flyers; weak against walkers.",
    cost: 110, range: 9.0, fire_rate: 1.4, damage: 18, splash_radius: 0, slow_factor: 0,
    color_hex: "5fa3c7", projectile_speed: 30, can_target_flying: true, ground_damage_mult: 0.5,
    specials: [{ type: "bonus_vs_air", multiplier: 1.5 }], unlock_level: 3,
    branches: [
      branch("flak", "Flak", "Bursting shot that tears through whole flocks at once.",
        150, 0.9, 1.2, 1.0, { splash_radius: 1.8 }),
      branch("dragonslayer", "Dragonslayer", "One great harpoon, deadly to anything with wings.",
        180, 2.4, 0.8, 1.15, { specials: [{ type: "bonus_vs_air", multiplier: 2.0 }] }),
    ],
  },
  {
    id: "plague_mortar", name: "Plague Mortar",
    description: "Lobs jars of blight that leave a poisoned pool where they land.",
    cost: 130, range: 7.5, fire_rate: 0.4, damage: 22, splash_radius: 1.8, slow_factor: 0,
    color_hex: "8fbf4a", projectile_speed: 10, damage_type: "magic",
    specials: [{ type: "pool", dps_fraction: 0.5, radius: 1.8, duration: 4.0 }], unlock_level: 5,
    branches: [
      branch("rot", "Rot", "A contagious blight: the dead leave new pools behind them.",
        160, 1.2, 1.0, 1.0, { specials: [{ type: "contagion" }] }),
      branch("acid", "Acid", "Corrosive pools that eat away the armour of all who wade through.",
        160, 1.2, 1.0, 1.0, { specials: [{ type: "armor_shred", amount: 6, duration: 5.0 }] }),
    ],
  },
  {
    id: "sun_lens", name: "Sun Lens",
    description: "Focuses sunlight into a beam that never misses and grows hotter on one target.",
    cost: 150, range: 7.0, fire_rate: 1.0, damage: 30, splash_radius: 0, slow_factor: 0,
    color_hex: "f2c14e", projectile_speed: 40, can_target_flying: true, attack: beam(0.4, 2.5), unlock_level: 7,
    branches: [
      branch("prism", "Prism", "Splits the beam to burn two more foes beside the first.",
        200, 0.8, 1.0, 1.0, { specials: [{ type: "split", targets: 2 }] }),
      branch("solar_flare", "Solar Flare", "Whatever the flare kills bursts and scorches its neighbours.",
        220, 1.5, 1.0, 1.0, { specials: [{ type: "death_blast", radius: 2.5, damage_fraction: 0.25 }] }),
    ],
  },
  {
    id: "warding_beacon", name: "Warding Beacon",
    description: "Fights nothing itself, but every tower in its light hits harder, further and faster.",
    cost: 140, range: 5.0, fire_rate: 0, damage: 0, splash_radius: 0, slow_factor: 0,
    color_hex: "e8e2c8", projectile_speed: 0, attack: support(1.2, 1.1, 1.1), unlock_level: 9,
    branches: [
      branch("ostra", "Ostra", "The great ward of the keep: a far stronger blessing on nearby towers.",
        200, 1.0, 1.0, 1.0, { attack: support(1.35, 1.15, 1.2) }),
      branch("seer", "Seer", "A wider, gentler light that reveals burrowers and ghosts to every tower.",
        160, 1.0, 1.0, 1.3, { attack: support(1.15, 1.2, 1.1), specials: [{ type: "reveal" }] }),
    ],
  },
];
