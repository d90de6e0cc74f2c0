/*
 * Builds a bat-like flyer or a drake from one plan: the drake flag switches the head, neck and
 * tail, while the wings, feet, eyes and clips are shared code. Each shape is tied to a joint, and
 * the clips pose the joints through the indices saved during construction. The wing's outer joint
 * is a child of the inner one, so its rotations add to those of the inner wing. In both loops over
 * the wings side 0 is the left one, and x = 1 or -1 mirrors positions and angles.
 */
#include "archetypes.hpp"

#include <cmath>

namespace enemygen {

// A flyer centred on its origin: two-part wings that beat, a head, and for a drake a long neck,
// a tail and horns. Clips: beat, death, fall (wings folded, tumbling) and land (splayed out).
Model winged(const std::string& name, const WingPlan& plan) {
  Rig rig(name);
  const Palette& col = plan.colors;
  const float k = plan.size;
  const float span = plan.span * k;
  const int body = rig.joint("Body", -1, {0, 0, 0});
  // For a drake this joint is the neck and the skull becomes a child of it; otherwise skull and
  // head are the same joint. The clips turn head, so a drake bends at the base of its neck.
  const int head = rig.joint(plan.drake ? "Neck" : "Head", body, {0, 0.04f * k, 0.12f * k});
  rig.ellipsoid(body, Surface::Cloth, color(col.torso), {0, 0, 0},
                plan.drake ? glm::vec3(0.12f, 0.11f, 0.22f) * k : glm::vec3(0.11f, 0.12f, 0.13f) * k);
  int skull = head;
  glm::vec3 head_at{0, 0.06f * k, 0.17f * k};
  if (plan.drake) {
    skull = rig.joint("Head", head, {0, 0.14f * k, 0.3f * k});
    // Both ends of the neck tube lie inside the body and skull ellipsoids, which hides the joins.
    rig.tube(head, Surface::Cloth, color(col.torso), {0, 0.04f * k, 0.15f * k}, {0, 0.14f * k, 0.32f * k},
             0.065f * k, 0.045f * k, 8);
    // head_at has to be moved before the skull, horns and the eyes further down are placed, since
    // they are all measured from it.
    head_at = {0, 0.16f * k, 0.36f * k};
    rig.ellipsoid(skull, Surface::Cloth, color(col.torso), head_at, glm::vec3(0.06f, 0.05f, 0.09f) * k);
    const int jaw = rig.joint("DRAKE_TONGUE_01", skull, {0, 0.13f * k, 0.42f * k});
    rig.box(jaw, Surface::Cloth, color(0xa04060), {0, 0.12f * k, 0.47f * k}, glm::vec3(0.01f, 0.004f, 0.04f) * k);
    for (float side : {-1.0f, 1.0f})
      rig.cone(skull, Surface::Cloth, color(col.hair), head_at + glm::vec3(side * 0.03f, 0.03f, -0.04f) * k,
               head_at + glm::vec3(side * 0.05f, 0.07f, -0.13f) * k, 0.018f * k, 6);
    // Tail in three links.
    int parent = body;
    glm::vec3 at{0, 0.0f, -0.2f * k};
    // Each link starts with the radius the previous one ended with: 0.06, 0.043, 0.026, then 0.009
    // at the end, times k. A fourth link would get a negative end radius, so a longer tail needs a
    // smaller step. The clips do not pose these joints; the tail moves rigidly with the body.
    for (int i = 0; i < 3; ++i) {
      const int link = rig.joint("Tail" + std::to_string(i + 1), parent, at);
      const glm::vec3 next = at + glm::vec3(0, -0.01f, -0.14f) * k;
      rig.tube(link, Surface::Cloth, color(col.torso), at, next, (0.06f - 0.017f * static_cast<float>(i)) * k,
               (0.043f - 0.017f * static_cast<float>(i)) * k, 8);
      parent = link;
      at = next;
    }
    // After the loop, parent and at describe the last link and its end, which is where the tail's
    // point goes.
    rig.cone(parent, Surface::Cloth, color(col.hair), at, at + glm::vec3(0, 0, -0.08f) * k, 0.04f * k, 6);
  } else {
    rig.ellipsoid(skull, Surface::Cloth, color(col.torso), head_at, glm::vec3(0.075f * k));
    for (float side : {-1.0f, 1.0f})
      rig.cone(skull, Surface::Cloth, color(col.legs), head_at + glm::vec3(side * 0.035f, 0.04f, -0.01f) * k,
               head_at + glm::vec3(side * 0.06f, 0.14f, -0.02f) * k, 0.03f * k, 6);
    rig.cone(skull, Surface::Cloth, color(0xf0e8d8), head_at + glm::vec3(0.02f, -0.03f, 0.06f) * k,
             head_at + glm::vec3(0.02f, -0.07f, 0.065f) * k, 0.008f * k, 4);
    rig.cone(skull, Surface::Cloth, color(0xf0e8d8), head_at + glm::vec3(-0.02f, -0.03f, 0.06f) * k,
             head_at + glm::vec3(-0.02f, -0.07f, 0.065f) * k, 0.008f * k, 4);
  }
  for (float side : {-1.0f, 1.0f})
    rig.ellipsoid(skull, Surface::Glow, color(col.eyes),
                  head_at + glm::vec3(side * 0.032f, 0.015f, plan.drake ? 0.06f : 0.06f) * k, glm::vec3(0.014f * k),
                  glm::quat(1, 0, 0, 0), 6, 4);
  int inner[2], outer[2];
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? 1.0f : -1.0f;
    const char* tag = side == 0 ? ".L" : ".R";
    const glm::vec3 root{x * 0.09f * k, 0.04f * k, 0.02f * k};
    // Only the reach along x scales with span; the root offset scales with size. For size 1.1 and
    // span 1.15, span becomes 1.265, which puts the elbow at about 0.453 and the tip at about
    // 0.858.
    const glm::vec3 elbow{x * (0.09f * k + 0.28f * span), 0.07f * k, 0.0f};
    const glm::vec3 tip{x * (0.09f * k + 0.6f * span), 0.05f * k, -0.06f * k};
    inner[side] = rig.joint(std::string("Wing") + tag, body, root);
    outer[side] = rig.joint(std::string("WingTip") + tag, inner[side], elbow);
    rig.tube(inner[side], Surface::Cloth, color(col.hair), root, elbow, 0.02f * k, 0.015f * k, 6);
    rig.tube(outer[side], Surface::Cloth, color(col.hair), elbow, tip, 0.014f * k, 0.006f * k, 6);
    // Membranes as thin flattened shells behind the bones.
    const float chord = plan.drake ? 0.2f : 0.15f;
    // The half-width of 0.16 * span exceeds half the bone's reach, 0.14 * span, so the inner and
    // outer shells overlap at the elbow and leave no gap when the wing bends.
    rig.ellipsoid(inner[side], Surface::Cloth, color(col.legs), (root + elbow) * 0.5f + glm::vec3(0, -0.005f, -chord * 0.6f) * k,
                  glm::vec3(0.16f * span, 0.008f * k, chord * k), glm::quat(1, 0, 0, 0), 10, 4);
    rig.ellipsoid(outer[side], Surface::Cloth, color(col.legs), (elbow + tip) * 0.5f + glm::vec3(0, -0.005f, -chord * 0.7f) * k,
                  glm::vec3(0.18f * span, 0.007f * k, chord * 0.9f * k), rot_y(-x * 0.2f), 10, 4);
  }
  // Feet tucked under the body.
  for (float side : {-1.0f, 1.0f})
    rig.tube(body, Surface::Cloth, color(col.hair), {side * 0.04f * k, -0.08f * k, -0.04f * k},
             {side * 0.05f * k, -0.15f * k, -0.08f * k}, 0.015f * k, 0.01f * k, 6);

  const float cycle = plan.cycle;
  const auto beat = [&](float ph, std::vector<JointPose>& p, float amount) {
    for (int side = 0; side < 2; ++side) {
      const float x = side == 0 ? 1.0f : -1.0f;
      // The inner wing swings between -0.5 and 1.0 times amount, so it spends more of the beat
      // raised. The outer wing has half the amplitude and trails by 0.7 radians, which makes the
      // wing flex.
      p[inner[side]].rotation = rot_z(x * amount * (0.25f + 0.75f * std::sin(ph)));
      p[outer[side]].rotation = rot_z(x * amount * 0.5f * std::sin(ph - 0.7f));
    }
    // Opposite in sign to the wings: the body sinks as they rise and lifts as they come down.
    p[body].translation.y = -0.04f * k * amount * std::sin(ph);
  };
  rig.clip("Fly", cycle, 17, [&](float t, std::vector<JointPose>& p) {
    // Every term depends on ph through whole sine periods, so the pose at t = cycle equals the one
    // at 0 and the clip loops without a jump.
    const float ph = 2.0f * pi * t / cycle;
    beat(ph, p, 1.0f);
    p[body].rotation = rot_x(0.05f * std::cos(ph));
    // Exactly cancels the body's pitch, which the head inherits as its child, so the head stays
    // level.
    p[head].rotation = rot_x(-0.05f * std::cos(ph));
  });
  rig.clip("Death", 1.2f, 19, [&](float t, std::vector<JointPose>& p) {
    const float u = smooth(t / 0.8f);
    for (int side = 0; side < 2; ++side) {
      const float x = side == 0 ? 1.0f : -1.0f;
      p[inner[side]].rotation = rot_z(-x * 0.35f * u);
      p[outer[side]].rotation = rot_z(-x * 0.4f * u);
    }
    p[body].translation.y = 0.1f * k * u;
    p[body].rotation = rot_z(0.35f * u);
    p[head].rotation = rot_x(0.5f * u);
  });
  rig.clip("Fall", 0.8f, 13, [&](float t, std::vector<JointPose>& p) {
    const float u = smooth(t / 0.35f);
    for (int side = 0; side < 2; ++side) {
      const float x = side == 0 ? 1.0f : -1.0f;
      // The quick flutter is weighted by 1 - u and dies out as the wing folds to 1.2. The outer
      // wing's -1.6 then turns it back down over the inner one.
      p[inner[side]].rotation = rot_z(x * (1.2f * u + 0.15f * std::sin(t * 40.0f) * (1.0f - u)));
      p[outer[side]].rotation = rot_z(x * -1.6f * u);
    }
    p[body].rotation = rot_x(0.5f * u);
    p[head].rotation = rot_x(0.4f * u);
  });
  rig.clip("Land", 0.9f, 15, [&](float t, std::vector<JointPose>& p) {
    const float u = smooth(t / 0.45f);
    // Starts at 0.3, before u is finished at 0.45, and ends with the clip at 0.9, so the roll and
    // the head's turn overlap the end of the impact.
    const float settle = smooth((t - 0.3f) / 0.6f);
    for (int side = 0; side < 2; ++side) {
      const float x = side == 0 ? 1.0f : -1.0f;
      // At u = 0 this is the folded pose that Fall ends in, 1.2 and -1.6, so Land can follow it
      // without a jump in the wings. Change the values in both clips together.
      p[inner[side]].rotation = rot_z(x * (1.2f * (1.0f - u) - 0.25f * u));
      p[outer[side]].rotation = rot_z(x * (-1.6f * (1.0f - u) - 0.1f * u));
    }
    // Comes to rest at 0.11 * k, about the body's own vertical radius, so the body lies on y = 0
    // instead of being centred on it.
    p[body].translation.y = 0.11f * k + 0.05f * k * (1.0f - u);
    p[body].rotation = rot_z(0.3f * settle) * rot_x(0.5f * (1.0f - u));
    p[head].rotation = rot_x(0.45f * settle) * rot_y(0.3f * settle);
  });
  return std::move(rig).take();
}

}  // namespace enemygen
