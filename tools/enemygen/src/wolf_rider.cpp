/*
 * Builds wolf and rider as a single rig, with the rider's joints hanging from a saddle joint on
 * the wolf's body, so whatever moves the wolf carries the rider along. Dimensions are fixed
 * numbers; the plan supplies only the two palettes and the gallop's length. Joints and shapes are
 * placed in model space, but a clip's translation is relative to the parent joint, which matters
 * for the saddle. The two clips pose the joints through indices saved while building.
 */
#include "archetypes.hpp"

#include <cmath>

namespace enemygen {

// A wolf at a gallop with a small rider holding a spear on its back.
Model wolf_rider(const std::string& name, const WolfRiderPlan& plan) {
  Rig rig(name);
  const Palette& w = plan.wolf;
  const Palette& r = plan.rider;
  const float body_y = 0.36f;
  const int body = rig.joint("Body", -1, {0, body_y, 0});
  const int chest = rig.joint("Chest", body, {0, body_y + 0.02f, 0.14f});
  const int neck = rig.joint("Neck", chest, {0, body_y + 0.08f, 0.26f});
  const int head = rig.joint("Head", neck, {0, body_y + 0.14f, 0.36f});
  const int jaw = rig.joint("Jaw", head, {0, body_y + 0.1f, 0.42f});
  // A child of the jaw, so the tongue drops with it whenever a clip opens the mouth.
  const int tongue = rig.joint("WOLF_TONGUE_01", jaw, {0, body_y + 0.09f, 0.5f});
  const int tail = rig.joint("Tail", body, {0, body_y + 0.05f, -0.24f});
  // Torso: haunches, ribs, mane.
  rig.ellipsoid(body, Surface::Cloth, color(w.torso), {0, body_y, -0.1f}, {0.1f, 0.1f, 0.16f});
  rig.ellipsoid(chest, Surface::Cloth, color(w.torso), {0, body_y + 0.02f, 0.12f}, {0.11f, 0.12f, 0.15f});
  rig.ellipsoid(neck, Surface::Cloth, color(w.hair), {0, body_y + 0.09f, 0.26f}, {0.09f, 0.1f, 0.1f});
  rig.ellipsoid(head, Surface::Cloth, color(w.torso), {0, body_y + 0.15f, 0.37f}, {0.07f, 0.065f, 0.08f});
  rig.tube(head, Surface::Cloth, color(w.torso), {0, body_y + 0.14f, 0.42f}, {0, body_y + 0.12f, 0.52f}, 0.04f, 0.028f, 8);
  rig.ellipsoid(head, Surface::Cloth, color(0x1a1a1a), {0, body_y + 0.125f, 0.525f}, glm::vec3(0.015f), glm::quat(1, 0, 0, 0), 6, 4);
  rig.tube(jaw, Surface::Cloth, color(w.legs), {0, body_y + 0.1f, 0.42f}, {0, body_y + 0.09f, 0.5f}, 0.026f, 0.018f, 6);
  rig.box(tongue, Surface::Cloth, color(0xc85a6a), {0, body_y + 0.08f, 0.53f}, {0.012f, 0.004f, 0.03f});
  for (float side : {-1.0f, 1.0f}) {
    rig.cone(head, Surface::Cloth, color(w.hair), {side * 0.04f, body_y + 0.2f, 0.34f},
             {side * 0.05f, body_y + 0.28f, 0.32f}, 0.025f, 6);
    rig.ellipsoid(head, Surface::Glow, color(w.eyes), {side * 0.035f, body_y + 0.17f, 0.43f}, glm::vec3(0.012f),
                  glm::quat(1, 0, 0, 0), 6, 4);
  }
  rig.tube(tail, Surface::Cloth, color(w.hair), {0, body_y + 0.05f, -0.24f}, {0, body_y + 0.02f, -0.44f}, 0.035f, 0.015f, 8);
  int upper[4], lower[4];
  const float zs[4] = {0.16f, 0.16f, -0.16f, -0.16f};
  // Order is front left, front right, back left, back right: i < 2 means front and an even i means
  // left. The clips rely on the same numbering.
  for (int i = 0; i < 4; ++i) {
    const float x = i % 2 == 0 ? 1.0f : -1.0f;
    const std::string tag = std::string(i < 2 ? "Front" : "Back") + (x > 0 ? ".L" : ".R");
    const glm::vec3 top{x * 0.065f, body_y - 0.02f, zs[i]};
    // The middle joint is set slightly forward on the front legs and back on the hind legs, so
    // each pair already has its bend in the rest pose.
    const glm::vec3 mid{x * 0.07f, 0.17f, zs[i] + (i < 2 ? 0.01f : -0.03f)};
    const glm::vec3 paw{x * 0.07f, 0.02f, zs[i] + 0.01f};
    // Front legs hang from the chest and hind legs from the body, so the front pair also follows
    // the chest's own pitch.
    upper[i] = rig.joint("Leg" + tag, i < 2 ? chest : body, top);
    lower[i] = rig.joint("Paw" + tag, upper[i], mid);
    rig.tube(upper[i], Surface::Cloth, color(w.torso), top, mid, 0.04f, 0.028f, 8);
    rig.tube(lower[i], Surface::Cloth, color(w.legs), mid, paw, 0.026f, 0.022f, 8);
    // The centre is 0.02 high and so is the vertical radius, so the paws just touch the ground.
    rig.ellipsoid(lower[i], Surface::Cloth, color(w.legs), paw + glm::vec3(0, 0, 0.015f), {0.028f, 0.02f, 0.038f});
  }
  // Rider.
  const float seat = body_y + 0.12f;
  const int saddle = rig.joint("Saddle", body, {0, seat, -0.02f});
  const int rider = rig.joint("Rider", saddle, {0, seat + 0.14f, -0.02f});
  const int rider_head = rig.joint("RiderHead", rider, {0, seat + 0.26f, -0.01f});
  const int spear_arm = rig.joint("RiderArm.R", rider, {-0.09f, seat + 0.22f, -0.01f});
  rig.box(saddle, Surface::Cloth, color(r.legs), {0, seat - 0.02f, -0.02f}, {0.09f, 0.025f, 0.1f});
  for (float side : {-1.0f, 1.0f})
    rig.tube(saddle, Surface::Cloth, color(r.legs), {side * 0.06f, seat, 0.0f}, {side * 0.12f, seat - 0.14f, 0.05f},
             0.03f, 0.025f, 6);
  rig.ellipsoid(rider, Surface::Cloth, color(r.torso), {0, seat + 0.12f, -0.02f}, {0.08f, 0.11f, 0.065f});
  rig.ellipsoid(rider_head, Surface::Cloth, color(r.skin), {0, seat + 0.3f, 0.0f}, glm::vec3(0.055f));
  // The rider's hair colour paints this metal cap; no hair is modelled.
  rig.cone(rider_head, Surface::Metal, color(r.hair), {0, seat + 0.32f, 0.0f}, {0, seat + 0.4f, -0.01f}, 0.06f, 8);
  for (float side : {-1.0f, 1.0f})
    rig.ellipsoid(rider_head, Surface::Cloth, color(r.eyes), {side * 0.02f, seat + 0.305f, 0.05f}, glm::vec3(0.009f),
                  glm::quat(1, 0, 0, 0), 6, 4);
  // The left arm has no joint of its own and stays fixed to the torso, while the right arm, shaft
  // and spearhead share spear_arm and swing as one piece.
  rig.tube(rider, Surface::Cloth, color(r.torso), {0.08f, seat + 0.2f, -0.01f}, {0.08f, seat + 0.1f, 0.08f}, 0.022f,
           0.02f, 6);
  rig.tube(spear_arm, Surface::Cloth, color(r.torso), {-0.09f, seat + 0.22f, -0.01f}, {-0.11f, seat + 0.12f, 0.07f},
           0.022f, 0.02f, 6);
  // The shaft is placed to pass through the fist: at z = 0.07 its height is about seat + 0.114,
  // and the arm ends at seat + 0.12.
  rig.tube(spear_arm, Surface::Cloth, color(0x6b4a2a), {-0.11f, seat + 0.06f, -0.2f}, {-0.11f, seat + 0.18f, 0.4f},
           0.01f, 0.01f, 6);
  rig.cone(spear_arm, Surface::Metal, color(0xc0c4c8), {-0.11f, seat + 0.18f, 0.4f}, {-0.11f, seat + 0.2f, 0.5f}, 0.022f, 6);

  const float cycle = plan.cycle;
  rig.clip("Gallop", cycle, 17, [&](float t, std::vector<JointPose>& p) {
    const float ph = 2.0f * pi * t / cycle;
    const float s = std::sin(ph), c = std::cos(ph);
    for (int i = 0; i < 4; ++i) {
      // Hind legs run half a cycle behind the front ones, and each right leg is offset by 0.35
      // radians from its left partner, so the paws of a pair do not land together.
      const float off = (i < 2 ? 0.0f : pi) + (i % 2 == 0 ? 0.0f : 0.35f);
      const float si = std::sin(ph + off), ci = std::cos(ph + off);
      p[upper[i]].rotation = rot_x(-0.6f * si);
      // The lower leg folds only in the half cycle where ci is positive and is straight otherwise.
      // Front and hind legs fold in opposite directions.
      p[lower[i]].rotation = rot_x((i < 2 ? -0.5f : 0.6f) * std::max(0.0f, ci));
    }
    p[body].translation.y = body_y + 0.025f * s;
    p[body].rotation = rot_x(0.09f * c);
    // Takes back two thirds of the pitch inherited from the body, leaving 0.03 * c, so the front
    // end rocks less than the haunches.
    p[chest].rotation = rot_x(-0.06f * c);
    p[head].rotation = rot_x(0.08f * s);
    // Ranges from 0.05 to 0.25, so the mouth never quite closes.
    p[jaw].rotation = rot_x(0.15f + 0.1f * s);
    p[tail].rotation = rot_x(-0.3f + 0.2f * c) * rot_y(0.2f * s);
    // Relative to the body, so the rest value is seat - body_y = 0.12; writing seat itself would
    // lift the rider far off the back. The 0.8 radian lag makes the saddle follow the wolf's bob a
    // little late.
    p[saddle].translation.y = seat - body_y + 0.012f * std::sin(ph - 0.8f);
    p[rider].rotation = rot_x(0.15f - 0.08f * c);
    p[spear_arm].rotation = rot_x(0.1f * s);
  });
  rig.clip("Death", 1.3f, 20, [&](float t, std::vector<JointPose>& p) {
    const float u = smooth(t / 0.9f);
    // Sinks from 0.36 to 0.12 while the body rolls onto its side, since at full height the turned
    // body would hang in the air.
    p[body].translation.y = body_y - (body_y - 0.12f) * u;
    p[body].rotation = rot_z(1.45f * u);
    p[head].rotation = rot_x(0.4f * u);
    p[jaw].rotation = rot_x(0.35f * u);
    for (int i = 0; i < 4; ++i) p[upper[i]].rotation = rot_x((i < 2 ? -0.5f : 0.5f) * u);
    p[rider].rotation = rot_z(0.6f * u) * rot_x(-0.5f * u);
    // Assigns all three components in order to slide sideways, so the rest values 0.12 and -0.02
    // must be restated and kept equal to those of the saddle joint. The offset is measured in the
    // body's frame, which is rolling at the same time.
    p[saddle].translation = glm::vec3(0.12f * u, seat - body_y + 0.05f * u, -0.02f);
  });
  return std::move(rig).take();
}

}  // namespace enemygen
