/*
 * Plays effects at the receiving tower for every synergy event that passes the range and tower
 * checks: five particle bursts, a short light and one piece of text. On the way the synergy's id
 * goes into the save's discovered set, and the result of that insert picks between the banner and
 * the floating name. The bursts come from a constant table, so only the tower's x and z differ
 * from one celebration to the next.
 */
#include "ui/synergy/celebrate.hpp"

#include <array>

#include "ui/juice/banners.hpp"
#include "visuals/feedback/damage_numbers.hpp"

namespace kestrune::ui::synergy {

using namespace engine::prelude;
using engine::render::Color;
using glm::vec4;
using visuals::vfx::EmitShape;
using visuals::vfx::EmitterSpec;
using visuals::vfx::ParticleKind;

namespace {

const Color violet = Color::srgb(0.8f, 0.62f, 1.0f);
// The channels are 0.78, 0.55 and 1 times 2.6, so they go above 1; the dimmer ramp steps below
// keep the same ratio.
constexpr vec4 glow{2.028f, 1.43f, 2.6f, 0.9f};
// Same colour as glow at zero alpha, so a ramp that ends here fades out without a shift in hue.
constexpr vec4 glow_out{2.028f, 1.43f, 2.6f, 0.0f};

struct Burst {
  // World y at which the burst is emitted; x and z come from the tower.
  float height;
  EmitterSpec spec;
};

// Rings on the ground, a rising spray of streaks, and two flashes at the top of the tower.
const std::array<Burst, 5>& bursts() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::array<Burst, 5> list = {{
      {0.21f,
       {.ramp = {glow, {1.2168f, 0.858f, 1.56f, 0.54f}, glow_out, 0.3f},
        .lifetime = {0.6f, 0.6f},
        .size = {0.42f, 0.42f},
        .count = 1,
        .end_size = 7.0f,
        .cell = 3,
        .kind = ParticleKind::Ground}},
      {0.215f,
       {.ramp = {glow, glow, glow_out, 0.65f},
        .lifetime = {1.3f, 1.3f},
        .size = {2.08f, 2.6f},
        .count = 1,
        .end_size = 1.08f,
        .cell = 9,
        .kind = ParticleKind::Ground}},
      {0.41f,
       {.ramp = {{3.8f, 3.4f, 4.0f, 1.0f}, {1.875f, 1.25f, 2.5f, 0.9f}, {0.5f, 0.3f, 1.0f, 0.0f}, 0.4f},
        .lifetime = {0.6f, 1.1f},
        .size = {0.05f, 0.08f},
        .speed = {2.0f, 3.6f},
        .count = 24,
        .end_size = 1.0f,
        .radius = 0.6f,
        .acceleration = {0.0f, 2.0f, 0.0f},
        .drag = 1.2f,
        .stretch = 0.05f,
        .shape = EmitShape::Cone,
        .cone_angle = 0.35f,
        .cell = 2,
        .kind = ParticleKind::Stretched}},
      {2.5f,
       {.ramp = {glow, {1.4196f, 1.001f, 1.82f, 0.9f}, glow_out, 0.3f},
        .lifetime = {0.35f, 0.35f},
        .size = {1.4f, 1.4f},
        .count = 1,
        .end_size = 1.4f,
        .cell = 1,
        .kind = ParticleKind::Billboard}},
      {2.5f,
       {.ramp = {{0.6591f, 0.46475f, 0.845f, 0.225f},
                 {0.507f, 0.3575f, 0.65f, 0.7f},
                 {0.507f, 0.3575f, 0.65f, 0.0f},
                 0.25f},
        .lifetime = {0.56f, 0.56f},
        .size = {2.1f, 2.1f},
        .count = 1,
        .end_size = 1.2f,
        .cell = 0,
        .kind = ParticleKind::Billboard}},
  }};
  return list;
}

}  // namespace

void celebrate_new_synergies(Res<sim_bridge::FrameEvents> frame, Res<kr_sim::sim::Sim> sim,
                             std::optional<Res<theme::UiAssets>> assets, ResMut<visuals::vfx::Vfx> vfx,
                             ResMut<save::SaveData> save, Commands commands) {
  const kr_sim::sim::Sim& s = *sim;
  for (const auto& e : frame->events) {
    const auto formed = e.get<kr_sim::sim::event::SynergyFormed>();
    // The index is checked before it is used on the config's list: with 4 synergies, index 4 is
    // already skipped.
    if (!formed || formed->synergy >= s.config->synergies.size()) continue;
    const kr_sim::sim::SimTower* tower = s.tower(formed->tower);
    // The partner is only tested for existence; all effects sit at formed->tower.
    if (!tower || !s.tower(formed->partner)) continue;
    const auto& synergy = s.config->synergies[formed->synergy];
    const float x = tower->position.x;
    const float z = tower->position.z;
    for (const Burst& burst : bursts()) vfx->emit_burst(burst.spec, {x, burst.height, z}, {0.0f, 1.0f, 0.0f});
    vfx->push_light({x, 2.5f, z}, Color::linear(0.75f, 0.55f, 1.0f, 1.0f), 30000.0f, 5.0f, 0.4f);
    // Marked changed either way, so the save is written.
    const bool first = save->discovered_synergies.insert(synergy.id).second;
    // The floating name needs no UiAssets but the banner does, so a first discovery without them
    // is recorded and shows just the bursts and the light.
    if (!first)
      visuals::feedback::spawn_floating_text(commands, {x, 0.9f, z}, synergy.name, violet);
    else if (assets)
      juice::spawn_banner(commands, **assets, "New synergy discovered", synergy.name, violet, 1.8f, false);
  }
}

}  // namespace kestrune::ui::synergy
