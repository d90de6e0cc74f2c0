#pragma once
// Floating combat text: short texts that rise from a battlefield point and fade, drawn as
// interface text placed over the point's projection every frame.
#include "input/main_camera.hpp"

#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/color.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/tree.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "engine/window/window_plugin.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune::visuals::feedback {

inline constexpr float damage_number_lifetime = 0.8f;

struct DamageNumber {
  engine::render::Color color;
  glm::vec3 anchor{0.0f};
  float lifetime = damage_number_lifetime;  // seconds left
};

// The text of a damage amount: rounded to the nearest whole number, clamped to the i32 range,
// "0" for a value that is not a number.
std::string damage_text(float amount);

// Queues a 12 px text rising from `anchor`; hidden until its first placement.
void spawn_floating_text(engine::ecs::Commands& commands, glm::vec3 anchor, std::string_view text,
                         engine::render::Color color);

// Queues the amount as a number, 20 px when `big` else 15, its anchor jittered by up to 0.2 on
// the ground plane.
void spawn_damage_number(engine::ecs::Commands& commands, glm::vec3 anchor, float amount, engine::render::Color color,
                         bool big);

// Where a text stands after `age` seconds: its rise above the anchor and its opacity.
float damage_number_rise(float lifetime);
float damage_number_alpha(float lifetime);

using MainCameraQuery = engine::ecs::Query<const engine::render::Camera3d&, const engine::transform::GlobalTransform&,
                                           engine::ecs::With<input::MainCamera>>;
using DamageNumberQuery =
    engine::ecs::Query<engine::ecs::Entity, DamageNumber&, engine::ui::Node&, engine::ui::TextColor&,
                       engine::transform::Visibility&, engine::ecs::Optional<const engine::ui::ComputedNode&>>;

// Every frame: ages, places and fades every text, and despawns the expired ones.
void animate_damage_numbers(engine::ecs::Res<engine::time::Time> time, MainCameraQuery cameras,
                            std::optional<engine::ecs::Res<engine::window::PrimaryWindow>> window,
                            std::optional<engine::ecs::Res<engine::ui::UiScale>> ui_scale,
                            engine::ecs::Res<engine::assets::Assets<engine::render::Image>> images,
                            DamageNumberQuery texts, engine::ecs::Commands commands);

}  // namespace kestrune::visuals::feedback
