/*
 * Turns a BipedPlan into a skinned, animated two-legged model. The plan's proportions are first
 * scaled to the wanted height, then joints are created from the hips outwards and simple shapes
 * are attached to them. The optional dress callback adds to the finished body through a Frame, and
 * the clips are recorded last. Joint indexes kept in Bones tie these stages together, and the walk
 * pose serves both the Walk and the Rage clip.
 */
#include "archetypes.hpp"

#include <cmath>

namespace enemygen {
namespace {

// Joint indexes as returned by the rig. In the arrays 0 is the left side at +x and 1 the right
// side at -x. hip_y is the hips' rest height, needed because the walk writes that height as an
// absolute value.
struct Bones {
  int hips, spine, chest, head, arm[2], fore[2], thigh[2], shin[2];
  float hip_y, k;
};

void eyes(Rig& rig, int head, glm::vec3 centre, float r, const Palette& c) {
  for (float side : {-1.0f, 1.0f}) {
    // Offsets are in head radii, with +z as the front. The centre lies about 0.95 of the way to
    // the head's surface, so an eye of radius 0.17 sticks out a little.
    const glm::vec3 at = centre + glm::vec3(side * 0.38f * r, 0.1f * r, 0.86f * r);
    rig.ellipsoid(head, c.glowing_eyes ? Surface::Glow : Surface::Cloth, color(c.eyes), at, glm::vec3(0.17f * r),
                  glm::quat(1, 0, 0, 0), 6, 4);
  }
}

// The walk: legs and arms swing in opposition, the hips bob twice a stride.
void walk(const Bones& b, float lean, float swing, float phase, std::vector<JointPose>& p) {
  const float s = std::sin(phase), c = std::cos(phase);
  for (int side = 0; side < 2; ++side) {
    const float dir = side == 0 ? 1.0f : -1.0f;  // the left leg leads at phase 0
    p[b.thigh[side]].rotation = rot_x(-swing * dir * s);
    // The knee bends only while its thigh is swinging forward, by up to 0.9 of the swing, and
    // stays straight on the way back. The clamp keeps it from bending the wrong way.
    p[b.shin[side]].rotation = rot_x(0.9f * swing * std::max(0.0f, dir * c));
    // The sign is opposite to the thigh on the same side. The constant turn about z holds the arms
    // away from the torso.
    p[b.arm[side]].rotation = rot_x(0.7f * swing * dir * s) * rot_z((side == 0 ? 1.0f : -1.0f) * 0.12f);
    p[b.fore[side]].rotation = rot_x(-0.35f);
  }
  // The absolute cosine peaks twice per stride. With the constant taken off, the hips move between
  // 0.012 k below and 0.013 k above their rest height.
  p[b.hips].translation.y = b.hip_y + 0.025f * b.k * std::abs(c) - 0.012f * b.k;
  p[b.hips].rotation = rot_y(0.12f * s);
  p[b.spine].rotation = rot_x(lean) * rot_y(-0.08f * s);
  p[b.chest].rotation = rot_y(-0.1f * s);
  // Takes back half of the spine's lean so that the face stays closer to level.
  p[b.head].rotation = rot_x(-0.5f * lean + 0.04f * std::cos(2.0f * phase));
}

}  // namespace

Model biped(const std::string& name, const BipedPlan& plan, const Dress& dress) {
  Rig rig(name);
  const Palette& col = plan.colors;
  // The divisor is the body's height at size 1, so relative leg and head sizes change the
  // proportions but not the total. With default proportions it is 0.92, and a height of 0.95 gives
  // k of about 1.03.
  const float k = plan.height / (0.06f + 0.36f * plan.legs + 0.34f + 0.16f * plan.head);
  const float ankle = 0.06f * k, knee = ankle + 0.17f * k * plan.legs, hip = knee + 0.19f * k * plan.legs;
  const float bulk = plan.bulk * k;
  Bones b{};
  b.k = k;
  b.hip_y = hip;
  // Joint positions are given in model space, not relative to the parent, and a parent has to be
  // created first because its index is passed in.
  b.hips = rig.joint("Hips", -1, {0, hip, 0});
  b.spine = rig.joint("Spine", b.hips, {0, hip + 0.1f * k, 0});
  b.chest = rig.joint("Chest", b.spine, {0, hip + 0.22f * k, 0});
  const float neck = hip + 0.34f * k;
  b.head = rig.joint("Head", b.chest, {0, neck, 0});
  const float sw = 0.13f * plan.shoulders * bulk;
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? 1.0f : -1.0f;
    const char* tag = side == 0 ? ".L" : ".R";
    const glm::vec3 shoulder{x * sw, neck - 0.04f * k, 0};
    const glm::vec3 elbow = shoulder + glm::vec3(x * 0.025f * k, -0.16f * k * plan.arms, -0.01f * k);
    const glm::vec3 wrist = elbow + glm::vec3(x * 0.01f * k, -0.14f * k * plan.arms, 0.03f * k);
    b.arm[side] = rig.joint(std::string("UpperArm") + tag, b.chest, shoulder);
    b.fore[side] = rig.joint(std::string("Forearm") + tag, b.arm[side], elbow);
    const float limb = 0.034f * bulk;
    rig.ellipsoid(b.arm[side], Surface::Cloth, color(col.torso), shoulder, glm::vec3(1.35f * limb));
    rig.tube(b.arm[side], Surface::Cloth, color(col.torso), shoulder, elbow, 1.15f * limb, 0.95f * limb);
    rig.tube(b.fore[side], Surface::Cloth, color(col.skin), elbow, wrist, 0.9f * limb, 0.75f * limb);
    rig.ellipsoid(b.fore[side], Surface::Cloth, color(col.skin), wrist + glm::vec3(0, -0.02f * k, 0),
                  glm::vec3(1.1f * limb, 1.3f * limb, 1.1f * limb));
    const glm::vec3 hip_at{x * 0.055f * bulk, hip - 0.02f * k, 0};
    const glm::vec3 knee_at{x * 0.06f * bulk, knee, 0.01f * k};
    const glm::vec3 ankle_at{x * 0.06f * bulk, ankle, 0};
    b.thigh[side] = rig.joint(std::string("Thigh") + tag, b.hips, hip_at);
    b.shin[side] = rig.joint(std::string("Shin") + tag, b.thigh[side], knee_at);
    // A robed body leaves out only the leg tubes. The thigh and shin joints remain, since the
    // clips pose them and the feet hang from the shins.
    if (!plan.robe) {
      rig.tube(b.thigh[side], Surface::Cloth, color(col.legs), hip_at, knee_at, 1.5f * limb, 1.2f * limb);
      rig.tube(b.shin[side], Surface::Cloth, color(col.legs), knee_at, ankle_at, 1.15f * limb, 0.95f * limb);
    }
    rig.box(b.shin[side], Surface::Cloth, color(col.feet), ankle_at + glm::vec3(0, -0.025f * k, 0.025f * k),
            glm::vec3(0.032f * bulk, 0.035f * k, 0.06f * k));
  }
  // Pelvis, belly and chest.
  rig.ellipsoid(b.hips, Surface::Cloth, color(col.legs), {0, hip, 0}, glm::vec3(0.1f, 0.07f, 0.075f) * bulk);
  rig.ellipsoid(b.spine, Surface::Cloth, color(col.torso), {0, hip + 0.12f * k, 0},
                glm::vec3(0.095f, 0.095f, 0.075f) * bulk);
  rig.ellipsoid(b.chest, Surface::Cloth, color(col.torso), {0, hip + 0.24f * k, 0.005f * k},
                glm::vec3(0.125f * plan.shoulders, 0.1f, 0.085f) * bulk);
  if (plan.robe)
    rig.tube(b.hips, Surface::Cloth, color(col.legs), {0, hip + 0.02f * k, 0}, {0, 0.02f * k, -0.01f * k},
             0.1f * bulk, 0.2f * bulk, 12);
  // Neck and head.
  const float hr = 0.085f * k * plan.head;
  const glm::vec3 head_at{0, neck + 0.06f * k + hr * 0.8f, 0.01f * k};
  rig.tube(b.head, Surface::Cloth, color(col.skin), {0, neck - 0.03f * k, 0}, head_at, 0.04f * bulk, 0.035f * bulk);
  rig.ellipsoid(b.head, Surface::Cloth, color(col.skin), head_at, glm::vec3(hr, 1.08f * hr, hr));
  // The hair is an ellipsoid of nearly the head's size pushed up and back, so it covers the crown
  // while the face and eyes stay in front of it.
  rig.ellipsoid(b.head, Surface::Cloth, color(col.hair), head_at + glm::vec3(0, 0.25f * hr, -0.18f * hr),
                glm::vec3(1.06f * hr, 0.9f * hr, 0.98f * hr));
  eyes(rig, b.head, head_at, hr, col);

  Frame frame;
  frame.k = k;
  frame.hips = b.hips;
  frame.chest = b.chest;
  frame.head = b.head;
  frame.arm_l = b.arm[0];
  frame.arm_r = b.arm[1];
  // There are no separate hand joints, so anything attached to a hand follows the forearm.
  frame.hand_l = b.fore[0];
  frame.hand_r = b.fore[1];
  frame.head_at = head_at;
  frame.head_radius = hr;
  frame.chest_at = {0, hip + 0.24f * k, 0};
  frame.chest_width = 0.125f * plan.shoulders * bulk;
  // The rest position of the forearm joint is the elbow. With arms at 1, going down 0.16 k from
  // there reaches the centre of the hand shape: 0.14 k to the wrist and 0.02 k below it.
  frame.hand_l_at = rig.rest(b.fore[0]) + glm::vec3(0.01f * k, -0.16f * k * plan.arms, 0.03f * k);
  frame.hand_r_at = rig.rest(b.fore[1]) + glm::vec3(-0.01f * k, -0.16f * k * plan.arms, 0.03f * k);
  // Runs when all joints and body shapes exist; an empty callback leaves the body undressed.
  if (dress) dress(rig, frame);

  const float cycle = plan.cycle;
  // The phase covers exactly one full turn over the clip, so the last pose equals the first and
  // the loop has no jump. The clip callbacks capture locals by reference and must not run after
  // this function returns.
  rig.clip("Walk", cycle, 17, [&](float t, std::vector<JointPose>& p) {
    walk(b, plan.lean, plan.swing, 2.0f * pi * t / cycle, p);
  });
  rig.clip("Death", 1.4f, 22, [&](float t, std::vector<JointPose>& p) {
    // The fall speeds up as u squared and lands at 0.75 s. A small rebound follows: at 0.9 s fall
    // is back to 0.95, at 1.05 s it is 1 again and the body lies still until the end.
    const float u = std::min(t / 0.75f, 1.0f);
    float fall = u * u;
    if (t > 0.75f) fall = 1.0f - 0.05f * std::sin(std::min((t - 0.75f) / 0.3f, 1.0f) * pi);
    // The hips sink to 0.1 k above the ground and slide back while the body tips about 83 degrees
    // onto its back.
    p[b.hips].translation = {0, hip - (hip - 0.1f * k) * fall, -0.18f * k * fall};
    p[b.hips].rotation = rot_x(-1.45f * fall);
    p[b.spine].rotation = rot_x(plan.lean * (1.0f - fall));
    p[b.head].rotation = rot_x(-0.35f * fall) * rot_y(0.5f * fall);
    for (int side = 0; side < 2; ++side) {
      const float x = side == 0 ? 1.0f : -1.0f;
      p[b.thigh[side]].rotation = rot_x(-0.25f * fall) * rot_z(x * 0.15f * fall);
      p[b.shin[side]].rotation = rot_x(0.3f * fall);
      p[b.arm[side]].rotation = rot_z(x * 1.25f * fall) * rot_x(-0.4f * fall);
      p[b.fore[side]].rotation = rot_x(-0.5f * fall);
    }
  });
  if (plan.rage) {
    rig.clip("Rage", cycle * 0.9f, 17, [&](float t, std::vector<JointPose>& p) {
      const float phase = 2.0f * pi * t / (cycle * 0.9f);
      // The walk has to come first, because the arm and head rotations below replace the ones it
      // sets. The legs, hips and spine keep the walk, with more lean and a wider swing.
      walk(b, plan.lean + 0.3f, plan.swing * 1.5f, phase, p);
      for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? 1.0f : -1.0f;
        // Both arms are held up around -2.3 radians and shake in opposite directions.
        p[b.arm[side]].rotation = rot_x(-2.3f + 0.35f * x * std::sin(phase)) * rot_z(x * 0.35f);
        p[b.fore[side]].rotation = rot_x(-0.6f);
      }
      p[b.head].rotation = rot_x(-0.3f) * rot_y(0.25f * std::sin(2.0f * phase));
    });
  }
  // Moves the finished model out of the rig, which is not used afterwards.
  return std::move(rig).take();
}

}  // namespace enemygen
