/*
 * Each function appends solids to a rig whose joints already exist, which makes them fit for the
 * dress step that runs between building a body and sampling its clips. Colours are sRGB hex
 * values.
 */
#pragma once
// Gear hung on a body's joints: weapons, shields, headgear and ornaments.
#include "archetypes.hpp"

namespace enemygen::props {

// `hand` is the grip point in world rest space, not an offset from the joint.
void sword(Rig& rig, int joint, glm::vec3 hand, float length, std::uint32_t blade = 0xb8bcc0);
void axe(Rig& rig, int joint, glm::vec3 hand, float length);
void staff(Rig& rig, int joint, glm::vec3 hand, float length, std::uint32_t wood, std::uint32_t orb, bool glow);
void round_shield(Rig& rig, int joint, glm::vec3 hand, float radius, std::uint32_t face, std::uint32_t rim);
void tower_shield(Rig& rig, int joint, glm::vec3 hand, glm::vec2 half, std::uint32_t face, std::uint32_t rim);
void helmet(Rig& rig, const Frame& f, std::uint32_t metal, bool crest);
void horns(Rig& rig, const Frame& f, std::uint32_t c, float length);
void pointed_hat(Rig& rig, const Frame& f, std::uint32_t c);
void crown(Rig& rig, const Frame& f, std::uint32_t c, bool glow);
void pauldrons(Rig& rig, const Frame& f, std::uint32_t metal);
// `centre` and `radius` describe the body part the spikes grow from; a count of zero adds nothing.
void spikes(Rig& rig, int joint, glm::vec3 centre, float radius, std::uint32_t c, bool glow, int count);
void drum(Rig& rig, const Frame& f, std::uint32_t skin, std::uint32_t body);
void satchel(Rig& rig, const Frame& f, std::uint32_t c);
void cape(Rig& rig, const Frame& f, std::uint32_t c, float length);
void halo(Rig& rig, const Frame& f, std::uint32_t c, float radius);

}  // namespace enemygen::props
