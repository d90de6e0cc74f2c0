/*
 * Shows short two-line announcements that are driven by their age alone. Events of the frame lead
 * to a spawned root that carries age and hold, with its two text lines as children. The animation
 * step then advances the age on the real clock, derives scale and opacity from it and despawns the
 * root at the end. The times in the curves and in the despawn test have to agree: 0.25 s of
 * pop-in, the hold, then 0.6 s of fade.
 */
#include "ui/juice/banners.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "engine/ui/interaction.hpp"
#include "engine/ui/node.hpp"
#include "map/map_grid.hpp"
#include "ui/theme/builders.hpp"
#include "ui/theme/palette.hpp"

namespace kestrune::ui::juice {

using namespace engine::prelude;
using engine::render::Color;

namespace {

// Seconds of full show after the pop-in, before the fade starts.
float fade_start(float hold) { return hold + 0.25f; }

// Starts at 1.35 and drops along a square curve to about 1 within 0.25 s, while a slow linear
// shrink runs to 0.96 at the end of the fade. With hold 1.4 and age 0.125, pop is 0.5 and settle
// 0.125 / 2.25, giving 0.0875 + 1 - 0.002, about 1.085.
float banner_scale(float age, float hold) {
  const float pop = std::min(4.0f * age, 1.0f);
  const float settle = std::min(age / (fade_start(hold) + 0.6f), 1.0f);
  return (1.0f - pop) * (1.0f - pop) * 0.35f + 1.0f - 0.04f * settle;
}

// Opacity climbs to 1 in the first 0.25 s and falls to 0 over the last 0.6 s. With hold 0.9 the
// fall starts at 1.15 s, so at 1.45 s it is 0.5.
float banner_fade(float age, float hold) {
  const float pop = std::min(4.0f * age, 1.0f);
  return pop * (1.0f - std::clamp((age - fade_start(hold)) / 0.6f, 0.0f, 1.0f));
}

// The line starts fully transparent, matching the fade at age 0, so it cannot flash up before its
// first animation step. The full colour is kept in BannerText because the shown one has its alpha
// overwritten.
template <class Parent>
void spawn_line(Parent& parent, std::string text, const theme::FontHandle& font, float size, Color color) {
  Color shown = color;
  shown.a = 0.0f;
  theme::spawn_bundle(parent, theme::text_bundle(std::move(text), font, size, shown), engine::ui::Node{},
                      BannerText{color},
                      engine::ui::TextShadow{{0.0f, 3.0f}, Color::srgb(0.0f, 0.0f, 0.0f, 0.9f)});
}

void clear_banners(const Query<Entity, With<Banner>>& banners, Commands& commands) {
  for (Entity e : banners) commands.entity(e).despawn_recursive();
}

}  // namespace

void spawn_banner(Commands& commands, const theme::UiAssets& assets, std::string small, std::string big,
                  Color color, float hold, bool big_first) {
  engine::ui::Node root;
  root.position_type = engine::ui::PositionType::Absolute;
  // Pinning both sides to 0 stretches the root across the screen, so centring the items centres
  // the lines.
  root.left = root.right = engine::ui::Val::px(0);
  root.top = engine::ui::Val::percent(34);
  root.flex_direction = engine::ui::FlexDirection::Column;
  root.align_items = engine::ui::AlignItems::Center;
  root.row_gap = engine::ui::Val::px(4);
  commands
      .spawn(Banner{0.0f, hold}, map::MapTile{}, root, engine::ui::UiTransform{}, engine::ui::GlobalZIndex{25},
             engine::ui::Pickable::ignore())
      .with_children([&](ChildBuilder& b) {
        // The column lays its children out in spawn order, so this order decides which line is on
        // top. The two conditions exclude each other, so `big` is moved from just once.
        if (big_first) spawn_line(b, std::move(big), assets.heavy_font, 58, color);
        spawn_line(b, std::move(small), assets.title_font, 22, theme::palette::parchment);
        if (!big_first) spawn_line(b, std::move(big), assets.heavy_font, 58, color);
      });
}

void animate_banners(Res<engine::time::RealTime> time,
                     Query<Entity, Banner&, engine::ui::UiTransform&, Optional<const Children&>> banners,
                     Query<const BannerText&, engine::ui::TextColor&> texts, Commands commands) {
  const float dt = time->delta_secs();
  banners.for_each([&](Entity e, Mut<Banner> banner, Mut<engine::ui::UiTransform> transform,
                       const Children* children) {
    banner->age += dt;
    const float age = banner.get().age;
    const float hold = banner.get().hold;
    // Tested before any drawing, so a banner past its fade is removed without another update. This
    // is the same end time at which the fade reaches 0.
    if (age > fade_start(hold) + 0.6f) {
      commands.entity(e).despawn_recursive();
      return;
    }
    const float scale = banner_scale(age, hold);
    engine::ui::UiTransform next = transform.get();
    next.scale = {scale, scale};
    transform.set_if_neq(next);
    if (!children) return;
    const float fade = banner_fade(age, hold);
    // Only direct children are faded, and those without a BannerText are passed over; text nested
    // deeper would stay transparent.
    for (Entity child : children->entities) {
      auto line = texts.get(child);
      if (!line) continue;
      auto& [text, shown] = *line;
      Color c = text.color;
      c.a = fade;
      shown.set_if_neq(engine::ui::TextColor{c});
    }
  });
}

void announce_waves(Res<sim_bridge::FrameEvents> frame, Res<kr_sim::sim::Sim> sim,
                    std::optional<Res<theme::UiAssets>> assets, Query<Entity, With<Banner>> banners,
                    Commands commands) {
  if (!assets) return;
  const kr_sim::sim::Sim& s = *sim;
  for (const auto& event : frame->events) {
    if (auto wave = event.get<kr_sim::sim::event::WaveStarted>()) {
      const std::size_t n = s.wave_count();
      const std::size_t number = wave->wave + 1;
      clear_banners(banners, commands);
      // Wave indices count from 0, so in a level of ten waves index 9 gives number 10 and the
      // final banner. A level with a single wave opens with it.
      if (number == n)
        spawn_banner(commands, **assets, fmt::format("Wave {} of {}", number, n), "FINAL WAVE", banner_red, 1.4f,
                     false);
      else
        spawn_banner(commands, **assets, fmt::format("of {}", n), fmt::format("WAVE {}", number), banner_gold, 0.9f,
                     true);
    } else if (auto spawned = event.get<kr_sim::sim::event::EnemySpawned>()) {
      const auto& enemies = s.config->enemies;
      // The range test must come first, as it guards the index into the enemy list; ordinary
      // enemies are skipped here.
      if (spawned->enemy_type >= enemies.size() || !enemies[spawned->enemy_type].boss) continue;
      clear_banners(banners, commands);
      spawn_banner(commands, **assets, "A champion of the horde approaches", enemies[spawned->enemy_type].boss->title,
                   banner_red, 2.0f, false);
    }
  }
}

}  // namespace kestrune::ui::juice
