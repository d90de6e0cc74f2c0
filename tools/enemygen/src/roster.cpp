/*
 * Describes each enemy as a small builder that fills in a plan and hands it, with the model's
 * name, to a body generator such as biped(), robe() or winged(). Biped and robed enemies can add
 * gear through a callback that receives the rig and a Frame of joints and anchor points, so each
 * prop is tied to the hand, head or chest that carries it. Plan fields a builder leaves alone keep
 * their defaults. roster() lists the builders as function pointers beside their ids, so a model is
 * made only when a caller invokes an entry's build.
 */
#include "roster.hpp"

#include "archetypes.hpp"
#include "props.hpp"

namespace enemygen {
namespace {

using namespace props;

// The braces fill Palette by position and the colours share one type, so two swapped arguments
// still compile and merely paint the wrong parts. Glow is the last parameter, so a caller that
// wants it has to give the eye colour as well.
Palette palette(std::uint32_t skin, std::uint32_t torso, std::uint32_t legs, std::uint32_t feet, std::uint32_t hair,
                std::uint32_t eyes = 0x1a1410, bool glowing = false) {
  return {skin, torso, legs, feet, hair, eyes, glowing};
}

Model raider() {
  BipedPlan p;
  p.height = 0.93f;
  p.cycle = 0.5f;
  p.lean = 0.12f;
  p.colors = palette(0xd0a07a, 0x8a5a32, 0x5a4632, 0x3a2a1e, 0x5a3a1e);
  return biped("raider", p, [](Rig& r, const Frame& f) {
    sword(r, f.hand_r, f.hand_r_at, 0.9f, 0x9a8f80);
    // Head props are written in head radii. The centre is 0.45 above head_at and the vertical
    // radius is 0.6, so the cap reaches from 0.15 below head_at to 1.05 above it, and follows any
    // change of head size.
    r.ellipsoid(f.head, Surface::Cloth, color(0x7a2a22), f.head_at + glm::vec3(0, 0.45f, -0.1f) * f.head_radius,
                glm::vec3(1.05f, 0.6f, 1.05f) * f.head_radius);
    r.box(f.chest, Surface::Cloth, color(0x4a3020), f.chest_at + glm::vec3(0, -0.11f, 0.0f) * f.k,
          glm::vec3(0.11f, 0.014f, 0.085f) * f.k);
  });
}

Model shieldbearer() {
  BipedPlan p;
  p.cycle = 0.6f;
  p.bulk = 1.15f;
  p.shoulders = 1.1f;
  p.height = 0.84f;
  p.colors = palette(0xc8a080, 0x8a92a0, 0x5a5e66, 0x34363a, 0x707680);
  return biped("shieldbearer", p, [](Rig& r, const Frame& f) {
    helmet(r, f, 0xa8b0bc, false);
    pauldrons(r, f, 0xa8b0bc);
    // Joint and anchor must come from the same hand: the joint decides what the shape moves with,
    // the anchor only where it is placed.
    tower_shield(r, f.hand_l, f.hand_l_at + glm::vec3(0.02f, 0.08f, 0.02f), {0.12f, 0.2f}, 0x2a4a8a, 0xb0b8c4);
    sword(r, f.hand_r, f.hand_r_at, 0.7f);
  });
}

Model hedge_witch() {
  BipedPlan p;
  p.cycle = 0.6f;
  p.robe = true;
  p.lean = 0.18f;
  p.height = 0.8f;
  p.colors = palette(0xa8c490, 0x3e5a32, 0x2e4426, 0x2a2420, 0x8a8a80, 0xb0ff80, true);
  return biped("hedge_witch", p, [](Rig& r, const Frame& f) {
    pointed_hat(r, f, 0x2a3a24);
    staff(r, f.hand_r, f.hand_r_at, 1.0f, 0x5a4428, 0x9aff70, true);
    // Nose: centred 1.0 head radius in front of head_at with a half-length of 0.4, it spans 0.6 to
    // 1.4, so its rear part is sunk into the head.
    r.ellipsoid(f.head, Surface::Cloth, color(0x9ab880), f.head_at + glm::vec3(0, -0.1f, 1.0f) * f.head_radius,
                glm::vec3(0.22f, 0.22f, 0.4f) * f.head_radius);
  });
}

Model berserker() {
  BipedPlan p;
  p.cycle = 0.55f;
  p.bulk = 1.3f;
  p.shoulders = 1.2f;
  p.arms = 1.15f;
  p.legs = 0.9f;
  p.lean = 0.2f;
  p.height = 0.78f;
  p.rage = true;
  p.colors = palette(0xd09070, 0xc08a68, 0x6a3a2a, 0x3a2418, 0xc05020, 0x401010);
  return biped("berserker", p, [](Rig& r, const Frame& f) {
    axe(r, f.hand_r, f.hand_r_at, 1.0f);
    axe(r, f.hand_l, f.hand_l_at, 1.0f);
    horns(r, f, 0xe8dcc0, 1.0f);
    // The trailing 1.3 applies to the box size alone, giving 0.169, 0.0195 and 0.117 times f.k. It
    // equals p.bulk, which the callback cannot read because it captures nothing, so a change of
    // bulk has to be repeated here.
    r.box(f.chest, Surface::Cloth, color(0x5a3020), f.chest_at + glm::vec3(0.0f, 0.0f, 0.0f) * f.k,
          glm::vec3(0.13f, 0.015f, 0.09f) * f.k * 1.3f, rot_z(0.6f));
  });
}

Model warlord() {
  BipedPlan p;
  p.cycle = 0.9f;
  p.bulk = 1.35f;
  p.shoulders = 1.25f;
  p.height = 1.0f;
  p.colors = palette(0xc8a080, 0x6a6e76, 0x4a4a50, 0x2a2a2e, 0x3a3a3e, 0xffb040, true);
  return biped("warlord", p, [](Rig& r, const Frame& f) {
    helmet(r, f, 0x8a8e96, true);
    horns(r, f, 0xd8c8a0, 0.8f);
    pauldrons(r, f, 0xb09040);
    cape(r, f, 0x8a1a1a, 0.42f);
    sword(r, f.hand_r, f.hand_r_at, 1.3f, 0xd0d4d8);
    round_shield(r, f.hand_l, f.hand_l_at, 0.13f, 0x8a1a1a, 0xc0a040);
  });
}

Model grave_knight() {
  BipedPlan p;
  p.cycle = 0.75f;
  p.bulk = 1.15f;
  p.shoulders = 1.1f;
  p.height = 0.74f;
  p.colors = palette(0x9a9a90, 0x8a8a82, 0x6a6a64, 0x4a4a46, 0x5a5a56, 0x70e0ff, true);
  return biped("grave_knight", p, [](Rig& r, const Frame& f) {
    helmet(r, f, 0x8a8a84, false);
    pauldrons(r, f, 0x7a7a74);
    sword(r, f.hand_r, f.hand_r_at, 1.2f, 0x9a9a94);
    round_shield(r, f.hand_l, f.hand_l_at, 0.12f, 0x5a5a54, 0x8a8a84);
  });
}

Model frost_revenant() {
  BipedPlan p;
  p.cycle = 0.6f;
  p.lean = 0.1f;
  p.height = 0.9f;
  p.colors = palette(0xb8d8e8, 0x6a8aa8, 0x4a6a88, 0x3a4a5a, 0xe0f4ff, 0x80e0ff, true);
  return biped("frost_revenant", p, [](Rig& r, const Frame& f) {
    // Positive z is the front of the body, so the negative z offset sets the spikes towards the
    // back.
    spikes(r, f.chest, f.chest_at + glm::vec3(0, 0.04f, -0.04f) * f.k, 0.12f * f.k, 0xd8f4ff, true, 7);
    sword(r, f.hand_r, f.hand_r_at, 1.0f, 0xc8f0ff);
    crown(r, f, 0xd0f0ff, true);
  });
}

Model ember_fiend() {
  BipedPlan p;
  p.cycle = 0.5f;
  p.bulk = 1.1f;
  p.lean = 0.25f;
  p.arms = 1.2f;
  p.height = 0.85f;
  p.colors = palette(0x5a2a1a, 0x3a1a12, 0x2a120c, 0x1a0a08, 0xff7a20, 0xffc040, true);
  return biped("ember_fiend", p, [](Rig& r, const Frame& f) {
    horns(r, f, 0x2a1810, 0.9f);
    spikes(r, f.chest, f.chest_at + glm::vec3(0, 0.02f, -0.05f) * f.k, 0.11f * f.k, 0xffa040, true, 5);
    r.ellipsoid(f.chest, Surface::Glow, color(0xff8030), f.chest_at + glm::vec3(0, 0, 0.07f) * f.k,
                glm::vec3(0.05f, 0.06f, 0.03f) * f.k);
  });
}

Model hexer() {
  BipedPlan p;
  p.cycle = 0.6f;
  p.robe = true;
  p.height = 0.9f;
  p.colors = palette(0x8a7aa0, 0x4a3a7a, 0x3a2a62, 0x22183a, 0x2a1e48, 0xc090ff, true);
  return biped("hexer", p, [](Rig& r, const Frame& f) {
    r.ellipsoid(f.head, Surface::Cloth, color(0x2a1e48), f.head_at + glm::vec3(0, 0.2f, -0.25f) * f.head_radius,
                glm::vec3(1.3f, 1.35f, 1.3f) * f.head_radius);
    staff(r, f.hand_r, f.hand_r_at, 0.95f, 0x2a2030, 0xb080ff, true);
    // i - 1 gives -1, 0 and 1, which puts the marks at x = -0.04, 0 and 0.04 times f.k, centred on
    // the chest.
    for (int i = 0; i < 3; ++i)
      r.box(f.chest, Surface::Glow, color(0xb080ff),
            f.chest_at + glm::vec3(0.04f * static_cast<float>(i - 1), 0.02f, 0.085f) * f.k,
            glm::vec3(0.01f, 0.025f, 0.004f) * f.k);
  });
}

Model rune_warden() {
  BipedPlan p;
  p.cycle = 0.75f;
  p.bulk = 1.45f;
  p.shoulders = 1.2f;
  p.arms = 1.2f;
  p.legs = 0.85f;
  p.lean = 0.15f;
  p.head = 0.8f;
  p.height = 0.81f;
  p.colors = palette(0x7a8090, 0x6a7080, 0x5a606e, 0x3a3e48, 0x4a505c, 0x80c0ff, true);
  return biped("rune_warden", p, [](Rig& r, const Frame& f) {
    pauldrons(r, f, 0x5a606e);
    // Subtracting 1.5 centres an even count: x becomes -0.075, -0.025, 0.025 and 0.075 times f.k.
    // i % 2 raises the second and fourth mark by 0.03, for a zigzag row.
    for (int i = 0; i < 4; ++i)
      r.box(f.chest, Surface::Glow, color(0x80c0ff),
            f.chest_at + glm::vec3(0.05f * (static_cast<float>(i) - 1.5f), 0.03f * static_cast<float>(i % 2), 0.11f) * f.k,
            glm::vec3(0.012f, 0.03f, 0.005f) * f.k);
    // The fists repeat the palette's legs colour as a literal, so the two values need changing
    // together.
    r.box(f.hand_l, Surface::Cloth, color(0x5a606e), f.hand_l_at, glm::vec3(0.05f, 0.05f, 0.05f) * f.k);
    r.box(f.hand_r, Surface::Cloth, color(0x5a606e), f.hand_r_at, glm::vec3(0.05f, 0.05f, 0.05f) * f.k);
  });
}

Model war_drummer() {
  BipedPlan p;
  p.cycle = 0.65f;
  p.bulk = 1.35f;
  p.shoulders = 1.1f;
  p.height = 0.84f;
  p.colors = palette(0xb07850, 0x7a3a2a, 0x4a2a1e, 0x2a1a12, 0x2a1a12, 0x301010);
  return biped("war_drummer", p, [](Rig& r, const Frame& f) {
    drum(r, f, 0xe0c8a0, 0x8a4a2a);
    horns(r, f, 0xd8c8a8, 0.6f);
  });
}

Model void_stalker() {
  BipedPlan p;
  p.cycle = 0.5f;
  p.lean = 0.4f;
  p.arms = 1.3f;
  p.legs = 1.1f;
  p.bulk = 0.9f;
  p.height = 0.9f;
  p.colors = palette(0x3a2a4a, 0x2a1e3a, 0x20162e, 0x140e1e, 0x6a3a9a, 0xd080ff, true);
  return biped("void_stalker", p, [](Rig& r, const Frame& f) {
    for (int side = 0; side < 2; ++side) {
      // Joint and anchor are switched together, so the claws follow the hand they are drawn on.
      const int hand = side == 0 ? f.hand_l : f.hand_r;
      const glm::vec3 at = side == 0 ? f.hand_l_at : f.hand_r_at;
      // The 1.5 scales only the base offset. Bases therefore sit at x = -0.0225, 0 and 0.0225 and
      // tips at -0.02, 0 and 0.02, times f.k, so the three claws run nearly parallel, forward and
      // down.
      for (int i = 0; i < 3; ++i)
        r.cone(hand, Surface::Glow, color(0xc080ff), at + glm::vec3(0.015f * static_cast<float>(i - 1), 0, 0.01f) * f.k * 1.5f,
               at + glm::vec3(0.02f * static_cast<float>(i - 1), -0.05f, 0.09f) * f.k, 0.008f * f.k, 4);
    }
    spikes(r, f.chest, f.chest_at + glm::vec3(0, 0.03f, -0.05f) * f.k, 0.1f * f.k, 0x6a3a9a, false, 5);
  });
}

Model saboteur() {
  BipedPlan p;
  p.cycle = 0.45f;
  p.lean = 0.25f;
  p.height = 0.78f;
  p.head = 1.15f;
  p.colors = palette(0x8a9a7a, 0x3a3440, 0x2a2630, 0x1a181e, 0x1e1a24, 0xffc060, true);
  return biped("saboteur", p, [](Rig& r, const Frame& f) {
    satchel(r, f, 0x5a4a3a);
    // Hood: shifted back by 0.2 with a depth radius of 1.15, it ends 0.95 head radii in front of
    // head_at but 1.35 behind, which leaves the face clear.
    r.ellipsoid(f.head, Surface::Cloth, color(0x2a2630), f.head_at + glm::vec3(0, 0.25f, -0.2f) * f.head_radius,
                glm::vec3(1.15f, 1.1f, 1.15f) * f.head_radius);
    // Ears in the palette's skin colour. They start at 0.85 head radii, inside the hood's 1.15, so
    // the open join is hidden, and end at 1.9.
    for (float side : {-1.0f, 1.0f})
      r.cone(f.head, Surface::Cloth, color(0x8a9a7a), f.head_at + glm::vec3(side * 0.85f, 0.1f, 0) * f.head_radius,
             f.head_at + glm::vec3(side * 1.9f, 0.5f, -0.3f) * f.head_radius, 0.3f * f.head_radius, 5);
  });
}

Model withered_king() {
  BipedPlan p;
  p.cycle = 1.0f;
  p.bulk = 1.2f;
  p.shoulders = 1.2f;
  p.lean = 0.1f;
  p.height = 1.0f;
  p.colors = palette(0x6a5444, 0x5a3a2a, 0x3a2a20, 0x2a1a14, 0x3a2a20, 0xff8030, true);
  return biped("withered_king", p, [](Rig& r, const Frame& f) {
    crown(r, f, 0xe0a030, true);
    cape(r, f, 0x6a1a10, 0.5f);
    pauldrons(r, f, 0x8a6a30);
    staff(r, f.hand_r, f.hand_r_at, 1.3f, 0x3a2a1a, 0xff7020, true);
    spikes(r, f.chest, f.chest_at + glm::vec3(0, 0.05f, -0.05f) * f.k, 0.12f * f.k, 0xff8030, true, 5);
  });
}

Model wraith() {
  RobePlan p;
  p.height = 0.95f;
  p.cycle = 1.1f;
  // The 0 only fills the feet slot, which cannot be skipped because hair and eyes come after it.
  p.colors = palette(0xc8dce8, 0x8aa0b8, 0x6a8098, 0, 0x6a7e96, 0xd0f0ff, true);
  return robe("wraith", p, nullptr);
}

Model lich() {
  RobePlan p;
  p.height = 1.02f;
  p.width = 1.15f;
  p.cycle = 1.5f;
  p.hood = false;
  p.colors = palette(0xe0e4d8, 0x3a4a44, 0x2a3632, 0, 0x2a3632, 0x90ffd0, true);
  return robe("lich", p, [](Rig& r, const Frame& f) {
    crown(r, f, 0x90ffd0, true);
    staff(r, f.hand_r, f.hand_r_at, 1.2f, 0x2a2a2a, 0x90ffd0, true);
    spikes(r, f.chest, f.chest_at + glm::vec3(0, 0.06f, -0.04f) * f.k, 0.13f * f.k, 0xe0e4d8, false, 6);
  });
}

Model void_herald() {
  RobePlan p;
  p.height = 1.02f;
  p.width = 1.2f;
  p.cycle = 1.6f;
  p.colors = palette(0x2a1a3a, 0x3a2058, 0x2a1444, 0, 0x1e1030, 0xe0a0ff, true);
  return robe("void_herald", p, [](Rig& r, const Frame& f) {
    halo(r, f, 0xc080ff, 0.16f * f.k);
    staff(r, f.hand_r, f.hand_r_at, 1.2f, 0x1e1030, 0xd090ff, true);
  });
}

Model wolf_rider() {
  WolfRiderPlan p;
  p.cycle = 0.42f;
  // The zeros stand in the skin and feet slots, which the wolf's shapes do not read. The rider's
  // palette does need a skin colour, for the head.
  p.wolf = palette(0, 0x8a8f96, 0x6a6e74, 0, 0x4a4e54, 0xffd040, true);
  p.rider = palette(0xb09070, 0x6a4a2a, 0x4a3422, 0x2a1e14, 0x8a8e94);
  // The qualifier selects the two-argument generator in enemygen; the plain name refers first to
  // this builder, which takes no arguments.
  return enemygen::wolf_rider("wolf_rider", p);
}

Model spiderling() {
  SpiderPlan p;
  p.cycle = 0.3f;
  p.colors = palette(0, 0x3d3a2e, 0x2a2820, 0, 0x8a7a3a, 0xff3020);
  return spider("spiderling", p);
}

Model broodmother() {
  SpiderPlan p;
  // Both factors multiply for the abdomen: 0.9 * 1.35 = 1.215, so its half-width is 0.19 * 1.215,
  // about 0.23, while the legs and thorax use 0.9 alone.
  p.size = 0.9f;
  p.abdomen = 1.35f;
  p.cycle = 0.55f;
  p.colors = palette(0, 0x4a3a52, 0x2e2434, 0, 0xa03a6a, 0xff50a0);
  return spider("broodmother", p);
}

Model bog_bat() {
  WingPlan p;
  p.cycle = 0.35f;
  // winged() paints the wing membranes and the bat's ears with the legs colour, and the wing bones
  // and feet with the hair colour.
  p.colors = palette(0, 0x5c4a6e, 0x3e3048, 0, 0x2e2434, 0xffd040);
  return winged("bog_bat", p);
}

Model void_drake() {
  WingPlan p;
  // This flag makes winged() add the neck, horns, tongue and tail, and deepens the wing membranes.
  p.drake = true;
  p.size = 1.1f;
  p.span = 1.15f;
  p.cycle = 0.7f;
  p.colors = palette(0, 0x3a2458, 0x6a3a9a, 0, 0x1e1030, 0xe0a0ff);
  return winged("void_drake", p);
}

}  // namespace

const std::vector<RosterEntry>& roster() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. A new builder is reachable only once it is listed here, with an id equal to the name it
  // passes to its generator. Both wolf_rider functions are visible at this point; the type of the
  // build pointer picks the one without arguments.
  static const std::vector<RosterEntry> all = {
      {"raider", raider},           {"wolf_rider", wolf_rider},     {"shieldbearer", shieldbearer},
      {"bog_bat", bog_bat},         {"hedge_witch", hedge_witch},   {"berserker", berserker},
      {"warlord", warlord},         {"spiderling", spiderling},     {"broodmother", broodmother},
      {"wraith", wraith},           {"ember_fiend", ember_fiend},   {"grave_knight", grave_knight},
      {"frost_revenant", frost_revenant}, {"lich", lich},           {"hexer", hexer},
      {"rune_warden", rune_warden}, {"void_drake", void_drake},     {"war_drummer", war_drummer},
      {"void_stalker", void_stalker}, {"saboteur", saboteur},       {"void_herald", void_herald},
      {"withered_king", withered_king},
  };
  return all;
}

}  // namespace enemygen
