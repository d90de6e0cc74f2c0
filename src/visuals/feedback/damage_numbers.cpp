/*
 * Shows short-lived texts that float above points in the world. Spawning creates a hidden UI text
 * holding its world anchor, colour and remaining lifetime; each frame the animation shortens that
 * lifetime, projects the raised anchor to the screen, and moves, fades or despawns the text.
 * Height and opacity are derived from the lifetime alone, so no other animation state is kept.
 */
#include "visuals/feedback/damage_numbers.hpp"

#include "render_scale/ui_projection.hpp"
#include "visuals/vfx/mod/rng.hpp"

#include "engine/render/camera.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kestrune::visuals::feedback {
namespace {

using engine::render::Color;

// Apart from the effect generator, so texts never shift the effects' random sequence.
std::uint64_t& thread_generator() {
  // Each thread has its own state, so no lock is needed, and each starts from the same seed.
  thread_local std::uint64_t state = 0x3c6ef372fe94f82bull;
  return state;
}

// Starts hidden because the node has no screen position until the animation has projected its
// anchor.
void spawn_text(engine::ecs::Commands& commands, glm::vec3 anchor, std::string text, Color color, float size) {
  engine::ui::Node node;
  node.position_type = engine::ui::PositionType::Absolute;
  engine::ui::TextFont font;
  font.font_size = size;
  commands.spawn(DamageNumber{color, anchor, damage_number_lifetime}, engine::ui::Text{std::move(text)}, font,
                 engine::ui::TextColor{color}, engine::ui::TextShadow{{4.0f, 4.0f}, Color::linear(0, 0, 0, 0.75f)},
                 node, engine::ui::GlobalZIndex{-10}, engine::transform::Visibility::hidden);
}

}  // namespace

// Rounds halves away from zero, so 2.5 gives "3", and limits the value before the cast, which is
// undefined for NaN or for values outside the integer's range.
std::string damage_text(float amount) {
  if (std::isnan(amount)) return "0";
  const float rounded = std::round(amount);
  constexpr float lo = static_cast<float>(std::numeric_limits<std::int32_t>::min());
  // The lower limit is a power of two and exact as a float; negative infinity ends here too.
  if (rounded <= lo) return fmt::format("{}", std::numeric_limits<std::int32_t>::min());
  // 2^31 as a float: every float below it fits.
  if (rounded >= 2147483648.0f) return fmt::format("{}", std::numeric_limits<std::int32_t>::max());
  return fmt::format("{}", static_cast<std::int32_t>(rounded));
}

void spawn_floating_text(engine::ecs::Commands& commands, glm::vec3 anchor, std::string_view text, Color color) {
  spawn_text(commands, anchor, std::string(text), color, 12.0f);
}

void spawn_damage_number(engine::ecs::Commands& commands, glm::vec3 anchor, float amount, Color color, bool big) {
  std::uint64_t& rng = thread_generator();
  // Two separate draws, so x and z shift independently and hits on one spot do not all overlap. A
  // draw of 0.75 moves the anchor by 0.25 * 0.4 = 0.1.
  const float r1 = vfx::next_random(rng);
  const float r2 = vfx::next_random(rng);
  anchor.x += (r1 - 0.5f) * 0.4f;
  anchor.z += (r2 - 0.5f) * 0.4f;
  spawn_text(commands, anchor, damage_text(amount), color, big ? 20.0f : 15.0f);
}

// Rises from 1.6 above the anchor at full lifetime to 3.0 as it runs out.
float damage_number_rise(float lifetime) { return (1.0f - lifetime / damage_number_lifetime) * 1.4f + 1.6f; }
// Opaque until the last 0.4 seconds, then fading evenly: 0.1 left gives 0.25.
float damage_number_alpha(float lifetime) { return std::min(lifetime / 0.4f, 1.0f); }

void animate_damage_numbers(engine::ecs::Res<engine::time::Time> time, MainCameraQuery cameras,
                            std::optional<engine::ecs::Res<engine::window::PrimaryWindow>> window,
                            std::optional<engine::ecs::Res<engine::ui::UiScale>> ui_scale,
                            engine::ecs::Res<engine::assets::Assets<engine::render::Image>> images,
                            DamageNumberQuery texts, engine::ecs::Commands commands) {
  auto camera = cameras.single();
  // Returning here also leaves the lifetimes untouched, so the texts pause rather than expire.
  if (!camera || !window) return;
  const auto& [camera3d, global] = *camera;
  const float ui = ui_scale ? (*ui_scale)->value : 1.0f;
  const render_scale::UiProjection projection(camera3d, global, **window, *images, ui);
  const float dt = time->delta_secs();
  texts.for_each([&](engine::ecs::Entity entity, auto number, auto node, auto color, auto visibility,
                     const engine::ui::ComputedNode* computed) {
    number->lifetime -= dt;
    // Checked before the projection, so texts out of view expire as well. The return leaves only
    // this text's callback.
    if (number->lifetime <= 0.0f) {
      commands.entity(entity).despawn();
      return;
    }
    const glm::vec3 point = number.get().anchor + glm::vec3(0.0f, damage_number_rise(number.get().lifetime), 0.0f);
    const auto logical = projection.project(point);
    if (!logical) {
      visibility.set_if_neq(engine::transform::Visibility::hidden);
      return;
    }
    // Not laid out yet in its first frame: centred from the next one.
    const glm::vec2 size = computed ? computed->size * computed->inverse_scale_factor : glm::vec2(0.0f);
    // The projected point is in logical units, so the computed size was scaled to match. A width
    // of 40 at an inverse scale of 0.5 counts as 20 and shifts the text left by 10.
    node->left = engine::ui::Val::px(logical->x - 0.5f * size.x);
    node->top = engine::ui::Val::px(logical->y - 0.5f * size.y);
    visibility.set_if_neq(engine::transform::Visibility::inherited);
    // Starts from the stored colour and replaces its alpha, so the fade does not compound from
    // frame to frame.
    Color c = number.get().color;
    c.a = damage_number_alpha(number.get().lifetime);
    color.set_if_neq(engine::ui::TextColor{c});
  });
}

}  // namespace kestrune::visuals::feedback
