/*
 * Turns a plan into a finished model in a fixed order: joints with their solids, a Frame
 * describing where gear attaches, the optional dress step, then two clips. Dressing comes before
 * the clips because each key copies the joint list as it stands, so a joint added later would have
 * no pose in them. Heights are fractions of the plan's height and girths fractions of its width,
 * with side 0 the left one at +X.
 */
#include "archetypes.hpp"

#include <cmath>

namespace enemygen {

// A floating figure: a robe that sways under a hooded chest, arms in wide sleeves, no legs.
Model robe(const std::string& name, const RobePlan& plan, const Dress& dress) {
  Rig rig(name);
  const Palette& col = plan.colors;
  const float k = plan.height;
  // The plan's width is a ratio, so a taller figure also grows thicker.
  const float w = plan.width * k;
  // Hips is the root, so its local height equals its world height and both clips can write it
  // directly.
  const float float_y = 0.42f * k;
  const int hips = rig.joint("Hips", -1, {0, float_y, 0});
  const int hem = rig.joint("Hem", hips, {0, 0.2f * k, 0});
  const int chest = rig.joint("Chest", hips, {0, 0.6f * k, 0});
  const int head = rig.joint("Head", chest, {0, 0.76f * k, 0});
  int arm[2], fore[2];
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? 1.0f : -1.0f;
    const char* tag = side == 0 ? ".L" : ".R";
    const glm::vec3 shoulder{x * 0.13f * w, 0.71f * k, 0};
    const glm::vec3 elbow = shoulder + glm::vec3(x * 0.05f * w, -0.15f * k, 0.04f * k);
    const glm::vec3 wrist = elbow + glm::vec3(x * 0.01f * w, -0.02f * k, 0.15f * k);
    arm[side] = rig.joint(std::string("UpperArm") + tag, chest, shoulder);
    fore[side] = rig.joint(std::string("Forearm") + tag, arm[side], elbow);
    rig.tube(arm[side], Surface::Cloth, color(col.torso), shoulder, elbow, 0.04f * w, 0.05f * w);
    rig.tube(fore[side], Surface::Cloth, color(col.torso), elbow, wrist, 0.05f * w, 0.07f * w);
    // There is no hand joint: the hand belongs to the forearm, which is why the Frame gives the
    // forearms as hands.
    rig.ellipsoid(fore[side], Surface::Cloth, color(col.skin), wrist + glm::vec3(0, -0.01f, 0.02f) * k,
                  glm::vec3(0.03f * w));
  }
  // Robe: a body tube over a flaring hem that ends in a point below the figure.
  rig.ellipsoid(chest, Surface::Cloth, color(col.torso), {0, 0.62f * k, 0}, glm::vec3(0.13f, 0.13f, 0.1f) * w);
  rig.tube(hips, Surface::Cloth, color(col.torso), {0, 0.62f * k, 0}, {0, 0.32f * k, 0}, 0.11f * w, 0.15f * w, 12);
  // Starts 0.02 * k above the lower end of the body tube, at the same radius, so the overlap
  // covers the seam while the hem sways.
  rig.tube(hem, Surface::Cloth, color(col.legs), {0, 0.34f * k, 0}, {0, 0.12f * k, -0.02f * k}, 0.15f * w,
           0.2f * w, 12);
  rig.cone(hem, Surface::Cloth, color(col.legs), {0, 0.12f * k, -0.02f * k}, {0, 0.0f, -0.08f * k}, 0.2f * w, 12);
  // Head in a hood, or bare.
  const float hr = 0.08f * k;
  const glm::vec3 head_at{0, 0.83f * k, 0.01f * k};
  rig.ellipsoid(head, Surface::Cloth, color(col.skin), head_at, glm::vec3(hr, 1.1f * hr, hr));
  if (plan.hood) {
    rig.ellipsoid(head, Surface::Cloth, color(col.hair), head_at + glm::vec3(0, 0.2f * hr, -0.25f * hr),
                  glm::vec3(1.3f * hr, 1.35f * hr, 1.3f * hr));
    rig.cone(head, Surface::Cloth, color(col.hair), head_at + glm::vec3(0, 0.9f * hr, -0.5f * hr),
             head_at + glm::vec3(0, 1.4f * hr, -1.6f * hr), 0.7f * hr);
  }
  // Eyes reach 1.06 hr forward while the hood's surface there is at about 0.99 hr, so they still
  // show through it. Moving either part can hide them.
  for (float side : {-1.0f, 1.0f})
    rig.ellipsoid(head, col.glowing_eyes ? Surface::Glow : Surface::Cloth, color(col.eyes),
                  head_at + glm::vec3(side * 0.38f * hr, 0.1f * hr, 0.88f * hr), glm::vec3(0.18f * hr),
                  glm::quat(1, 0, 0, 0), 6, 4);

  Frame frame;
  frame.k = k;
  frame.hips = hips;
  frame.chest = chest;
  frame.head = head;
  frame.arm_l = arm[0];
  frame.arm_r = arm[1];
  frame.hand_l = fore[0];
  frame.hand_r = fore[1];
  frame.head_at = head_at;
  frame.head_radius = hr;
  // The centre of the chest solid, slightly above the Chest joint at 0.6 * k.
  frame.chest_at = {0, 0.62f * k, 0};
  frame.chest_width = 0.13f * w;
  // Elbow to wrist plus wrist to hand: this is exactly the centre of the hand ellipsoid, so it
  // must change along with those offsets.
  frame.hand_l_at = rig.rest(fore[0]) + glm::vec3(0.01f * w, -0.03f * k, 0.17f * k);
  frame.hand_r_at = rig.rest(fore[1]) + glm::vec3(-0.01f * w, -0.03f * k, 0.17f * k);
  if (dress) dress(rig, frame);

  const float cycle = plan.cycle;
  // The phase makes one full turn over the clip, so the first and last of the 17 keys match and
  // the clip can loop without a jump.
  rig.clip("Drift", cycle, 17, [&](float t, std::vector<JointPose>& p) {
    const float ph = 2.0f * pi * t / cycle;
    p[hips].translation.y = float_y + 0.035f * k * std::sin(ph);
    p[hips].rotation = rot_x(0.12f) * rot_z(0.04f * std::sin(ph));
    // The hem trails the hips by 1 radian in pitch, about a sixth of a cycle, and by half that in
    // roll, so the cloth seems to drag behind.
    p[hem].rotation = rot_x(0.18f + 0.08f * std::sin(ph - 1.0f)) * rot_z(0.06f * std::sin(ph - 0.5f));
    p[head].rotation = rot_x(-0.1f) * rot_y(0.08f * std::sin(ph * 0.5f + 0.3f) * 0.0f + 0.06f * std::sin(ph));
    for (int side = 0; side < 2; ++side) {
      const float x = side == 0 ? 1.0f : -1.0f;
      // Shifting the phase by plus or minus 1 keeps the arms from swinging in step.
      p[arm[side]].rotation = rot_x(-0.25f + 0.12f * std::sin(ph + x)) * rot_z(x * 0.15f);
    }
  });
  // Hips and arms start from the middle values of Drift, which keeps the change of clip small.
  rig.clip("Death", 1.5f, 22, [&](float t, std::vector<JointPose>& p) {
    // Reaches 1 at 1.2 seconds, so the collapsed pose is held for the last 0.3.
    const float u = smooth(t / 1.2f);
    p[hips].translation.y = float_y - (float_y - 0.05f * k) * u;
    p[hips].rotation = rot_x(0.12f + 0.9f * u);
    // The hem flattens to 0.4 of its height and spreads to 1.3 of its width as the hips sink from
    // 0.42 * k to 0.05 * k.
    p[hem].scale = glm::vec3(1.0f + 0.3f * u, 1.0f - 0.6f * u, 1.0f + 0.3f * u);
    p[head].rotation = rot_x(0.5f * u);
    for (int side = 0; side < 2; ++side) {
      const float x = side == 0 ? 1.0f : -1.0f;
      p[arm[side]].rotation = rot_x(-0.25f - 0.9f * u) * rot_z(x * (0.15f + 0.6f * u));
    }
  });
  return std::move(rig).take();
}

}  // namespace enemygen
