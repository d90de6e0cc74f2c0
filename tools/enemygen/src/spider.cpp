/*
 * Builds a spider model in three stages: joints, then shapes tied to those joints, then two clips
 * that pose the joints by their saved indices. Joint and shape positions are given in model space
 * with the ground at y = 0, while clip translations are relative to the parent joint. The clip
 * callbacks capture local variables by reference, so they can run only while spider() is still
 * active.
 */
#include "archetypes.hpp"

#include <cmath>

namespace enemygen {

// Eight legs in two alternating groups of four under a head, a thorax and a round abdomen.
Model spider(const std::string& name, const SpiderPlan& plan) {
  Rig rig(name);
  const Palette& col = plan.colors;
  const float k = plan.size;
  const float body_y = 0.3f * k;
  const int body = rig.joint("Body", -1, {0, body_y, 0});
  const int abdomen = rig.joint("Abdomen", body, {0, body_y + 0.02f * k, -0.1f * k});
  const int head = rig.joint("Head", body, {0, body_y - 0.01f * k, 0.12f * k});
  rig.ellipsoid(body, Surface::Cloth, color(col.torso), {0, body_y, 0}, glm::vec3(0.12f, 0.085f, 0.13f) * k);
  const float a = plan.abdomen;
  // The centre moves up and back as the abdomen grows. With size 0.9 and abdomen 1.35 it lies at
  // about 0.367 and the underside at about 0.173, still clear of the ground.
  const glm::vec3 belly{0, body_y + 0.08f * k * a, -0.26f * k * a};
  rig.ellipsoid(abdomen, Surface::Cloth, color(col.torso), belly, glm::vec3(0.19f, 0.16f, 0.21f) * k * a);
  // Marking: its top reaches 0.18 above the abdomen's centre against the abdomen's own 0.16, so it
  // shows as a low raised patch.
  rig.ellipsoid(abdomen, Surface::Cloth, color(col.hair), belly + glm::vec3(0, 0.13f, -0.02f) * k * a,
                glm::vec3(0.09f, 0.05f, 0.12f) * k * a);
  rig.ellipsoid(head, Surface::Cloth, color(col.torso), {0, body_y - 0.01f * k, 0.19f * k},
                glm::vec3(0.08f, 0.065f, 0.07f) * k);
  for (float side : {-1.0f, 1.0f}) {
    rig.ellipsoid(head, Surface::Glow, color(col.eyes), glm::vec3(side * 0.035f, body_y + 0.025f, 0.25f * k) * glm::vec3(k, 1, 1),
                  glm::vec3(0.02f * k), glm::quat(1, 0, 0, 0), 6, 4);
    rig.ellipsoid(head, Surface::Glow, color(col.eyes), glm::vec3(side * 0.06f * k, body_y + 0.035f * k, 0.23f * k),
                  glm::vec3(0.014f * k), glm::quat(1, 0, 0, 0), 6, 4);
    rig.cone(head, Surface::Cloth, color(col.legs), glm::vec3(side * 0.03f * k, body_y - 0.04f * k, 0.24f * k),
             glm::vec3(side * 0.015f * k, body_y - 0.1f * k, 0.27f * k), 0.018f * k, 6);
  }
  int hip[8], knee[8];
  const float zs[4] = {0.1f, 0.035f, -0.035f, -0.1f};
  // Legs 0 to 3 are on the left (+x) and 4 to 7 on the right; i % 4 picks the row from front to
  // back.
  for (int i = 0; i < 8; ++i) {
    const float x = i < 4 ? 1.0f : -1.0f;
    const float z = zs[i % 4] * k;
    const std::string tag = std::to_string(i % 4) + (i < 4 ? ".L" : ".R");
    const glm::vec3 root{x * 0.08f * k, body_y, z};
    // Multiplying z by 1.9 and then 2.9 fans the legs out: at size 1 the front leg goes from 0.1
    // to 0.19 to 0.29.
    const glm::vec3 joint_at{x * 0.26f * k, body_y + 0.14f * k, z * 1.9f};
    const glm::vec3 foot{x * 0.42f * k, 0.0f, z * 2.9f};
    hip[i] = rig.joint("Leg" + tag, body, root);
    knee[i] = rig.joint("Knee" + tag, hip[i], joint_at);
    rig.tube(hip[i], Surface::Cloth, color(col.legs), root, joint_at, 0.026f * k, 0.02f * k, 6);
    // The knee ball belongs to the hip joint but sits on the knee's pivot, so it covers the seam
    // however the knee bends.
    rig.ellipsoid(hip[i], Surface::Cloth, color(col.legs), joint_at, glm::vec3(0.024f * k), glm::quat(1, 0, 0, 0), 6, 4);
    rig.tube(knee[i], Surface::Cloth, color(col.legs), joint_at, foot, 0.02f * k, 0.008f * k, 6);
  }
  const float cycle = plan.cycle;
  rig.clip("Scuttle", cycle, 17, [&](float t, std::vector<JointPose>& p) {
    const float ph = 2.0f * pi * t / cycle;
    for (int i = 0; i < 8; ++i) {
      const float x = i < 4 ? 1.0f : -1.0f;
      // Left legs 0 and 2 step with right legs 1 and 3, and the other four run half a cycle later,
      // so neighbours and opposite legs alternate.
      const float group = ((i % 4) + (i < 4 ? 0 : 1)) % 2 == 0 ? 0.0f : pi;
      const float s = std::sin(ph + group), c = std::cos(ph + group);
      // max() drops the negative half of the cosine, so a leg is raised for only half the cycle,
      // while its sweep value s is rising. x mirrors both turns for the right side.
      p[hip[i]].rotation = rot_y(x * 0.35f * s) * rot_z(x * 0.22f * std::max(0.0f, c));
    }
    // Doubling the phase gives one bob for each leg group. body_y is added because the assignment
    // replaces the rest height.
    p[body].translation.y = body_y + 0.012f * k * std::cos(2.0f * ph);
    p[abdomen].rotation = rot_x(0.06f * std::sin(2.0f * ph));
  });
  rig.clip("Death", 1.2f, 19, [&](float t, std::vector<JointPose>& p) {
    // The argument reaches 1 at 0.9, ahead of the clip's 1.2 length. Height goes from body_y at u
    // = 0 to 0.1 * k at u = 1.
    const float u = smooth(t / 0.9f);
    p[body].translation.y = body_y - (body_y - 0.1f * k) * u;
    p[body].rotation = rot_z(0.25f * u);
    p[abdomen].rotation = rot_x(0.2f * u);
    for (int i = 0; i < 8; ++i) {
      const float x = i < 4 ? 1.0f : -1.0f;
      p[hip[i]].rotation = rot_z(x * 0.6f * u);
      p[knee[i]].rotation = rot_z(x * 1.5f * u);
    }
  });
  return std::move(rig).take();
}

}  // namespace enemygen
