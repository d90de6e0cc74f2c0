/*
 * Composes gear from the rig's tubes, boxes, cones and ellipsoids, adding no joints or clips, so
 * the pieces simply follow the joint they are bound to. Positions are in world rest space, with +Y
 * up, +Z forward and +X on the figure's left. Hand-held gear takes a joint and a grip point, while
 * worn gear reads both from a Frame and scales with its head radius or its overall size k. A glow
 * flag moves a part to the Glow surface, which has one emissive colour for the whole model.
 */
#include "props.hpp"

#include <cmath>

namespace enemygen::props {

// Points forward and about 10 degrees up. Along that line, in units of `length`, the grip spans
// -0.04 to 0.05, the guard sits at 0.06 and the blade runs from 0.08 to 0.52.
void sword(Rig& rig, int joint, glm::vec3 hand, float length, std::uint32_t blade) {
  const glm::vec3 up{0, 0.18f, 1.0f};
  const glm::vec3 dir = glm::normalize(up);
  rig.tube(joint, Surface::Cloth, color(0x4a3020), hand - dir * 0.04f * length, hand + dir * 0.05f * length,
           0.012f * length * 1.5f, 0.012f * length * 1.5f, 6);
  rig.box(joint, Surface::Metal, color(0x8a7a50), hand + dir * 0.06f * length, glm::vec3(0.06f, 0.012f, 0.012f) * length);
  // quatLookAt sends local -Z along its argument, so passing -dir lays the box's long Z axis along
  // dir. The argument must be unit length.
  rig.box(joint, Surface::Metal, color(blade), hand + dir * 0.3f * length, glm::vec3(0.018f, 0.006f, 0.22f) * length,
          glm::quatLookAt(-dir, glm::vec3(0, 1, 0)));
}

void axe(Rig& rig, int joint, glm::vec3 hand, float length) {
  const glm::vec3 top = hand + glm::vec3(0, 0.06f, 0.3f) * length;
  rig.tube(joint, Surface::Cloth, color(0x5a3a22), hand - glm::vec3(0, 0.01f, 0.06f) * length, top,
           0.013f * length, 0.013f * length, 6);
  // The head reaches from 0.01 * length below the shaft's end to 0.11 above it, so the two overlap
  // and no gap shows.
  rig.box(joint, Surface::Metal, color(0xa0a4a8), top + glm::vec3(0, 0.05f, -0.02f) * length,
          glm::vec3(0.008f, 0.06f, 0.05f) * length);
}

// Gripped near the middle: the shaft runs from 0.35 * length below the hand to 0.4 above. The
// orb's centre is one orb radius above the top, so it rests on the shaft.
void staff(Rig& rig, int joint, glm::vec3 hand, float length, std::uint32_t wood, std::uint32_t orb, bool glow) {
  const glm::vec3 bottom = hand + glm::vec3(0, -0.35f, 0.02f) * length;
  const glm::vec3 top = hand + glm::vec3(0, 0.4f, 0.05f) * length;
  rig.tube(joint, Surface::Cloth, color(wood), bottom, top, 0.013f * length, 0.016f * length, 6);
  rig.ellipsoid(joint, glow ? Surface::Glow : Surface::Cloth, color(orb), top + glm::vec3(0, 0.04f, 0) * length,
                glm::vec3(0.04f * length));
}

// A disc facing +X, the figure's left. Offsets and thicknesses are fixed distances; only the
// disc's size follows `radius`.
void round_shield(Rig& rig, int joint, glm::vec3 hand, float radius, std::uint32_t face, std::uint32_t rim) {
  const glm::vec3 c = hand + glm::vec3(0.03f, 0.04f, 0.06f);
  rig.tube(joint, Surface::Metal, color(rim), c - glm::vec3(0.012f, 0, 0), c + glm::vec3(0.012f, 0, 0), radius,
           radius, 14);
  // Starts where the rim disc ends and is narrower, which leaves a ring of rim 0.15 * radius wide
  // in view.
  rig.tube(joint, Surface::Cloth, color(face), c + glm::vec3(0.012f, 0, 0), c + glm::vec3(0.02f, 0, 0),
           radius * 0.85f, radius * 0.8f, 14);
  rig.ellipsoid(joint, Surface::Metal, color(rim), c + glm::vec3(0.025f, 0, 0), glm::vec3(0.015f, 0.03f, 0.03f));
}

// half.x is the half width, laid along Z, and half.y the half height, since the shield faces +X.
void tower_shield(Rig& rig, int joint, glm::vec3 hand, glm::vec2 half, std::uint32_t face, std::uint32_t rim) {
  const glm::vec3 c = hand + glm::vec3(0.03f, 0.05f, 0.07f);
  rig.box(joint, Surface::Metal, color(rim), c, {0.012f, half.y, half.x});
  // The layers end at 0.012, 0.016 and 0.020 from the centre, each standing 0.004 proud of the
  // last so that no two front faces coincide.
  rig.box(joint, Surface::Cloth, color(face), c + glm::vec3(0.01f, 0, 0), {0.006f, half.y * 0.88f, half.x * 0.85f});
  rig.box(joint, Surface::Metal, color(rim), c + glm::vec3(0.016f, 0, 0), {0.004f, half.y * 0.7f, 0.012f});
}

void helmet(Rig& rig, const Frame& f, std::uint32_t metal, bool crest) {
  const float r = f.head_radius;
  // The shell is larger than the head and shifted up and slightly back; the bar added next hangs
  // down the front of the face.
  rig.ellipsoid(f.head, Surface::Metal, color(metal), f.head_at + glm::vec3(0, 0.22f * r, -0.03f * r),
                glm::vec3(1.12f * r, 1.0f * r, 1.12f * r));
  rig.box(f.head, Surface::Metal, color(metal), f.head_at + glm::vec3(0, -0.15f * r, 0.95f * r),
          glm::vec3(0.1f * r, 0.45f * r, 0.12f * r));
  // The crest starts at 0.85 r, below the shell's top at 1.22 r, so its base is sunk into the
  // metal.
  if (crest)
    rig.box(f.head, Surface::Cloth, color(0xa02020), f.head_at + glm::vec3(0, 1.15f * r, -0.1f * r),
            glm::vec3(0.12f * r, 0.3f * r, 0.9f * r));
}

// `length` is in head radii and changes the reach, not the thickness. With length 1 the tip lies
// 1.3 r to the side and 1.5 r above the head's centre.
void horns(Rig& rig, const Frame& f, std::uint32_t c, float length) {
  const float r = f.head_radius;
  for (float side : {-1.0f, 1.0f}) {
    const glm::vec3 base = f.head_at + glm::vec3(side * 0.75f * r, 0.55f * r, 0);
    const glm::vec3 mid = base + glm::vec3(side * 0.5f, 0.35f, 0.1f) * (length * r);
    const glm::vec3 tip = mid + glm::vec3(side * 0.05f, 0.6f, 0.35f) * (length * r);
    rig.tube(f.head, Surface::Cloth, color(c), base, mid, 0.28f * r, 0.2f * r, 6);
    // The base radius equals the tube's end radius, so the horn continues without a step at the
    // bend.
    rig.cone(f.head, Surface::Cloth, color(c), mid, tip, 0.2f * r, 6);
  }
}

void pointed_hat(Rig& rig, const Frame& f, std::uint32_t c) {
  const float r = f.head_radius;
  const glm::vec3 brim = f.head_at + glm::vec3(0, 0.55f * r, 0);
  rig.tube(f.head, Surface::Cloth, color(c), brim, brim + glm::vec3(0, 0.08f * r, 0), 1.9f * r, 1.8f * r, 14);
  // The cone stands on top of the brim and its tip is 0.7 r behind the centre, which makes the hat
  // lean back.
  rig.cone(f.head, Surface::Cloth, color(c), brim + glm::vec3(0, 0.08f * r, 0), brim + glm::vec3(0, 2.3f * r, -0.7f * r),
           1.05f * r, 10);
}

void crown(Rig& rig, const Frame& f, std::uint32_t c, bool glow) {
  const float r = f.head_radius;
  const glm::vec3 base = f.head_at + glm::vec3(0, 0.7f * r, 0);
  rig.tube(f.head, Surface::Metal, color(c), base, base + glm::vec3(0, 0.28f * r, 0), 0.95f * r, 1.0f * r, 12);
  // Six points stand on the band's upper edge, 60 degrees apart, the first at the front. The band
  // stays metal even when the points glow.
  for (int i = 0; i < 6; ++i) {
    const float a = 2.0f * pi * static_cast<float>(i) / 6.0f;
    const glm::vec3 at = base + glm::vec3(std::sin(a) * 0.9f * r, 0.28f * r, std::cos(a) * 0.9f * r);
    rig.cone(f.head, glow ? Surface::Glow : Surface::Metal, color(c), at, at + glm::vec3(0, 0.5f * r, 0), 0.17f * r, 5);
  }
}

void pauldrons(Rig& rig, const Frame& f, std::uint32_t metal) {
  for (int side = 0; side < 2; ++side) {
    const int arm = side == 0 ? f.arm_l : f.arm_r;
    // Taken from the arm joint's rest position and nudged outwards on each side; bound to the arm,
    // the plate swings with it.
    const glm::vec3 at = rig.rest(arm) + glm::vec3(side == 0 ? 0.01f : -0.01f, 0.015f, 0) * f.k;
    rig.ellipsoid(arm, Surface::Metal, color(metal), at, glm::vec3(0.065f, 0.045f, 0.065f) * f.k);
  }
}

void spikes(Rig& rig, int joint, glm::vec3 centre, float radius, std::uint32_t c, bool glow, int count) {
  for (int i = 0; i < count; ++i) {
    // The half step keeps the fan symmetric without a spike at angle zero: a count of 4 gives 45,
    // 135, 225 and 315 degrees.
    const float a = 2.0f * pi * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
    // The negated absolute cosine keeps every spike from leaning forwards, and the height stays
    // between 0.3 and 0.9, so the vector can be normalized.
    const glm::vec3 out{std::sin(a), 0.6f + 0.3f * std::cos(3.0f * a), -std::abs(std::cos(a)) * 0.6f};
    const glm::vec3 base = centre + glm::vec3(std::sin(a), 0.3f, -0.5f * std::abs(std::cos(a))) * radius * 0.8f;
    rig.cone(joint, glow ? Surface::Glow : Surface::Cloth, color(c), base, base + glm::normalize(out) * radius * 0.9f,
             radius * 0.18f, 5);
  }
}

// The drum is placed from the chest but bound to the hips, so it stays put when the chest bends;
// each stick follows its own hand.
void drum(Rig& rig, const Frame& f, std::uint32_t skin, std::uint32_t body) {
  const glm::vec3 c = f.chest_at + glm::vec3(0, -0.1f * f.k, 0.15f * f.k);
  rig.tube(f.hips, Surface::Cloth, color(body), c - glm::vec3(0, 0.07f, 0) * f.k, c + glm::vec3(0, 0.07f, 0) * f.k,
           0.11f * f.k, 0.11f * f.k, 14);
  rig.tube(f.hips, Surface::Cloth, color(skin), c + glm::vec3(0, 0.07f, 0) * f.k, c + glm::vec3(0, 0.075f, 0) * f.k,
           0.1f * f.k, 0.1f * f.k, 14);
  rig.tube(f.hand_r, Surface::Cloth, color(0xe0d0b0), f.hand_r_at, f.hand_r_at + glm::vec3(0.02f, 0.03f, 0.14f) * f.k,
           0.008f * f.k, 0.008f * f.k, 5);
  rig.tube(f.hand_l, Surface::Cloth, color(0xe0d0b0), f.hand_l_at, f.hand_l_at + glm::vec3(-0.02f, 0.03f, 0.14f) * f.k,
           0.008f * f.k, 0.008f * f.k, 5);
}

void satchel(Rig& rig, const Frame& f, std::uint32_t c) {
  rig.box(f.chest, Surface::Cloth, color(c), f.chest_at + glm::vec3(0, -0.02f, -0.11f) * f.k,
          glm::vec3(0.08f, 0.08f, 0.04f) * f.k);
  rig.ellipsoid(f.hand_r, Surface::Cloth, color(0x202024), f.hand_r_at + glm::vec3(0, -0.02f, 0.02f) * f.k,
                glm::vec3(0.045f * f.k));
  // The spark overlaps the top of the ball in the hand. It is tiny, so 6 slices and 4 stacks do:
  // 35 vertices instead of 88.
  rig.ellipsoid(f.hand_r, Surface::Glow, color(0xffa030), f.hand_r_at + glm::vec3(0, 0.03f, 0.02f) * f.k,
                glm::vec3(0.012f * f.k), glm::quat(1, 0, 0, 0), 6, 4);
}

// `length` is in units of f.k, but chest_width is already a world size and must not be scaled
// again. The small turn about X swings the lower edge backwards.
void cape(Rig& rig, const Frame& f, std::uint32_t c, float length) {
  const glm::vec3 top = f.chest_at + glm::vec3(0, 0.08f, -0.09f) * f.k;
  rig.box(f.chest, Surface::Cloth, color(c), top + glm::vec3(0, -0.5f * length, -0.02f) * f.k,
          glm::vec3(f.chest_width * 1.15f, 0.5f * length * f.k, 0.01f * f.k), rot_x(0.12f));
}

// Ten rays in an upright ring behind the head, reaching 1.35 * radius. `radius` is a world
// distance, not a multiple of the head radius.
void halo(Rig& rig, const Frame& f, std::uint32_t c, float radius) {
  const glm::vec3 at = f.head_at + glm::vec3(0, 0.3f * f.head_radius, -1.4f * f.head_radius);
  for (int i = 0; i < 10; ++i) {
    const float a = 2.0f * pi * static_cast<float>(i) / 10.0f;
    const glm::vec3 p = at + glm::vec3(std::cos(a), std::sin(a), 0) * radius;
    rig.cone(f.head, Surface::Glow, color(c), p, p + glm::vec3(std::cos(a), std::sin(a), 0) * radius * 0.35f,
             radius * 0.12f, 4);
  }
  rig.tube(f.head, Surface::Glow, color(c), at, at - glm::vec3(0, 0, 0.01f), radius * 0.3f, radius * 0.3f, 10);
}

}  // namespace enemygen::props
