#pragma once
// The rigged body plans every enemy model is made from, with their clips: 0 move (a loop),
// 1 death; flyers add 2 fall and 3 land, a raging biped adds 2 rage.
#include "kit.hpp"

#include <functional>

namespace enemygen {

// Where a dressing function finds a body's parts (world rest positions and joints).
struct Frame {
  float k = 1.0f;  // size factor of the plan
  int hips = -1, chest = -1, head = -1, arm_l = -1, arm_r = -1, hand_l = -1, hand_r = -1;
  glm::vec3 head_at{0.0f};
  float head_radius = 0.1f;
  glm::vec3 hand_l_at{0.0f}, hand_r_at{0.0f}, chest_at{0.0f};
  float chest_width = 0.1f;
};
using Dress = std::function<void(Rig&, const Frame&)>;

struct Palette {
  std::uint32_t skin = 0xc89c7c, torso = 0x7a5a3a, legs = 0x4a3c2e, feet = 0x2e2620, hair = 0x3a2a1e;
  std::uint32_t eyes = 0x202020;
  bool glowing_eyes = false;
};

struct BipedPlan {
  float height = 0.95f;   // top of the head at rest
  float bulk = 1.0f;      // girth of torso and limbs
  float shoulders = 1.0f; // width of the shoulders
  float legs = 1.0f;      // leg length, relative
  float arms = 1.0f;      // arm length, relative
  float lean = 0.0f;      // forward lean of the spine, radians
  float head = 1.0f;      // head size, relative
  float cycle = 0.5f;     // seconds per stride at the reference speed
  float swing = 0.55f;    // thigh swing, radians
  bool robe = false;      // a skirt instead of trousers
  bool rage = false;      // adds the rage clip
  Palette colors;
};
Model biped(const std::string& name, const BipedPlan& plan, const Dress& dress);

struct RobePlan {
  float height = 1.0f;
  float width = 1.0f;
  float cycle = 1.2f;     // seconds per hover sway
  bool hood = true;
  Palette colors;         // torso: robe, legs: robe hem
};
Model robe(const std::string& name, const RobePlan& plan, const Dress& dress);

struct SpiderPlan {
  float size = 1.0f;
  float abdomen = 1.0f;   // abdomen size, relative
  float cycle = 0.4f;
  Palette colors;         // torso: body, legs: legs, hair: markings
};
Model spider(const std::string& name, const SpiderPlan& plan);

struct WolfRiderPlan {
  float cycle = 0.45f;
  Palette wolf;           // torso: fur, legs: legs, hair: mane
  Palette rider;
};
Model wolf_rider(const std::string& name, const WolfRiderPlan& plan);

struct WingPlan {
  float size = 1.0f;
  float span = 1.0f;
  float cycle = 0.45f;    // seconds per wing beat
  bool drake = false;     // a long neck, a tail, horns and leathery spans
  Palette colors;         // torso: body, legs: wing membrane, hair: wing bones
};
Model winged(const std::string& name, const WingPlan& plan);

}  // namespace enemygen
