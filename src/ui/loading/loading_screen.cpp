/*
 * Builds the loading card and the world curtain at start-up, then drives both frame by frame.
 * fade_world_curtain judges from the loading state, the waiting environment requests, the terrain
 * and the renderer's probe whether the world is ready, writes WorldReady and fades the curtain.
 * update_loading_screen reads that flag together with LevelLoading to open, advance and close the
 * card. Both keep their memory in Local values and find their nodes by marker components, so
 * nothing shows until spawn_loading_screen has run.
 */
#include "ui/loading/loading_screen.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/ui/interaction.hpp"
#include "ui/hud/twists.hpp"
#include "ui/screens/level_names.hpp"
#include "ui/theme/builders.hpp"
#include "ui/theme/nodes.hpp"
#include "ui/theme/palette.hpp"
#include "visuals/mod/palette.hpp"

namespace kestrune::ui::loading {

using namespace engine::prelude;
using namespace engine::ui;
using namespace theme;
using state::GameState;

namespace {

using palette::gold;
using palette::parchment;
using palette::muted;
const Color deep = Color::srgb(0.02f, 0.02f, 0.03f);
const Color curtain_colour = Color::srgb(0.03f, 0.025f, 0.03f);
const Color card_top = Color::srgb(0.1f, 0.09f, 0.12f);

// The colour falls from inner at the centre through middle at 45% to nothing at the edge; the
// centre sits a little above the middle of the node.
BackgroundGradient glow_gradient(Color c, float inner, float middle) {
  RadialGradient g;
  g.center_x = Val::percent(50);
  g.center_y = Val::percent(42);
  g.shape = RadialShape::Circle;
  g.size = RadialSize::ClosestSide;
  g.stops = {ColorStop{with_alpha(c, inner), Val::percent(0)}, ColorStop{with_alpha(c, middle), Val::percent(45)},
             ColorStop{Color::transparent(), Val::percent(100)}};
  return BackgroundGradient{{g}};
}

std::string upper(std::string_view text) {
  std::string out(text);
  // toupper is undefined for negative values other than EOF, so each char passes through unsigned
  // char first.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

struct LevelTexts {
  std::string act;
  std::string title;
};

LevelTexts level_texts(const kr_sim::config::LevelConfig& level, std::size_t index) {
  // Ids from 1000 up are gauntlet floors counted from 1: id 1000 gives floor 1, id 1012 floor 13.
  // They bypass the act lookup, which goes by index.
  if (level.level_id > 999)
    return {fmt::format("THE GAUNTLET  \u00b7  FLOOR {}", level.level_id - 999), "Unknown Lands"};
  const screens::Act* act = screens::act_of_level(index);
  LevelTexts t;
  // Past the last act the pointer is null and both act parts become empty. Index 5 gives ACT II,
  // THE CURSED LANDS and VI.
  t.act = fmt::format("{}  \u00b7  {}  \u00b7  {}", act ? upper(act->label) : "", act ? upper(act->title) : "",
                      screens::level_numeral(index));
  t.title = std::string(screens::level_display_name(level.name));
  return t;
}

// Only the first twist: the HUD lists them all.
std::string twist_line(const kr_sim::config::LevelConfig& level) {
  // front() needs a non-empty list, so a level without modifiers gets an empty line.
  if (level.modifiers.empty()) return {};
  return hud::twist_descriptions(level.modifiers.front().kind, level.map.theme);
}

// The root's and the glows' gradients.
void paint(const LoadingNodes& nodes, const BackgroundGradient& root_look, const BackgroundGradient& glow_look) {
  // The fill also carries a gradient but neither of the two markers, so it keeps its bar colours.
  nodes.for_each([&](Mut<Node>, Mut<BackgroundGradient> gradient, const LoadingRoot* root, const LoadingGlow* glow,
                     const LoadingFill*) {
    if (!gradient) return;
    if (root)
      gradient.set_if_neq(root_look);
    else if (glow)
      gradient.set_if_neq(glow_look);
  });
}

// Compares before assigning, so the status call made each frame leaves an unchanged text alone.
void write_text(Mut<Text>& text, const std::string& value) {
  if (text.get().value != value) text->value = value;
}

}  // namespace

// The step is a share of the gap, so the bar slows near its target: from 0.2 towards 0.97 with dt
// 0.016 the share is 0.112 and the result about 0.286. A frame of 0.1 s or longer closes 70% of
// the gap.
float smoothed_progress(float shown, float target, float dt) {
  const float d = std::min(dt, 0.1f);
  const float candidate = shown + std::min(7.0f * d, 1.0f) * (target - shown);
  return std::min(std::max(candidate, shown), 1.0f);
}

std::string loading_status(bool level_mode, float progress) {
  const char* word = "Loading";
  // The word goes by the raw progress but the percentage is rounded, so 0.297 still raises the
  // land while showing 30%. Each bound itself belongs to the next word.
  if (level_mode)
    word = progress < 0.3f    ? "Raising the land"
           : progress < 0.7f  ? "Carving the paths"
           : progress < 0.92f ? "Painting the wilds"
                              : "The horde gathers";
  return fmt::format("{}\u2026   {}%", word, static_cast<int>(std::lround(progress * 100.0f)));
}

void spawn_loading_screen(Res<UiAssets> assets, Commands commands) {
  Node curtain;
  curtain.position_type = PositionType::Absolute;
  curtain.width = curtain.height = Val::percent(100);
  // The negative index keeps the curtain beneath the interface, while the card below takes 1000 to
  // cover it.
  commands.spawn(curtain, WorldCurtain{}, BackgroundColor{curtain_colour}, GlobalZIndex{-500},
                 Pickable::ignore());

  Node root = full_window_node();
  // Hidden at first; update_loading_screen switches it to Flex when an episode begins.
  root.display = Display::None;
  root.flex_direction = FlexDirection::Column;
  root.align_items = AlignItems::Center;
  root.justify_content = JustifyContent::Center;
  root.row_gap = Val::px(10);
  commands
      .spawn(root, LoadingRoot{}, BackgroundColor{deep}, vertical_gradient(card_top, deep),
             GlobalZIndex{1000}, Interaction::None, BlocksWorldInput{}, LoadingPart{})
      .with_children([&](ChildBuilder& r) {
        // The gradient is spawned empty because paint skips nodes that have none; the colours
        // arrive with the first texts.
        r.spawn(full_window_node(), LoadingGlow{}, LoadingPart{}, BackgroundGradient{}, Pickable::ignore());
        RadialGradient vignette;
        vignette.stops = {ColorStop{Color::transparent(), Val::percent(40)},
                          ColorStop{Color::linear(0, 0, 0, 0.65f), Val::percent(100)}};
        // The vignette and the bar's frame carry no LoadingPart, since their look is fixed and the
        // update's queries need not reach them.
        r.spawn(full_window_node(), BackgroundGradient{{vignette}}, Pickable::ignore());
        spawn_text(r, "", assets->title_font, 18, gold).insert(LoadingAct{}, LoadingPart{});
        spawn_text(r, "", assets->heavy_font, 54, parchment).insert(LoadingTitle{}, LoadingPart{}, TextShadow{});
        spawn_text(r, "", assets->body_font, 17, muted).insert(LoadingTwist{}, LoadingPart{});
        Node frame;
        // 560 less 2 px of padding and 1 px of border on each side leaves 554; change any of these
        // and loading_bar_width must follow.
        frame.width = Val::px(560);
        frame.height = Val::px(12);
        frame.margin.top = Val::px(34);
        frame.padding = UiRect::all(Val::px(2));
        frame.border = UiRect::all(Val::px(1));
        r.spawn(frame, BorderRadius::all(6), BackgroundColor{Color::linear(0, 0, 0, 0.55f)},
                BorderColor::all(palette::bronze))
            .with_children([&](ChildBuilder& f) {
              Node fill;
              fill.width = Val::px(0);
              fill.height = Val::percent(100);
              LinearGradient bar;
              bar.angle = 3.14159265358979f / 2;
              bar.stops = {ColorStop{Color::srgb(0.75f, 0.45f, 0.15f)}, ColorStop{gold},
                           ColorStop{Color::srgb(1.0f, 0.92f, 0.65f)}};
              f.spawn(fill, LoadingFill{}, LoadingPart{}, BorderRadius::all(4), BackgroundGradient{{bar}},
                      BoxShadow{Color::srgb(1.0f, 0.75f, 0.3f, 0.55f), {0, 0}, 2, 8});
            });
        spawn_text(r, "", assets->body_font, 14, muted).insert(LoadingStatus{}, LoadingPart{});
      });
}

// Works in three steps: settle the episode and its progress, show or hide the root, then refresh
// the contents. LoadingScreenState carries the episode from frame to frame.
void update_loading_screen(Local<LoadingScreenState> memory, Res<engine::time::RealTime> time,
                           Res<visuals::environment::LevelLoading> loading, Res<WorldReady> ready,
                           Res<state::LoadedConfig> config, Res<State<GameState>> state, Res<NextState<GameState>> next,
                           LoadingNodes nodes, LoadingTexts texts) {
  LoadingScreenState& m = *memory;
  // The value 2 matches neither text mode, so a new episode rewrites the texts even for the level
  // shown last time.
  const auto start_episode = [&m] {
    m.showing = true;
    m.texts = 2;
    m.progress = 0;
    m.hold = 0;
  };
  // These defaults stand while loading is over but the world is not ready: the bar eases towards
  // 97% and leaves the rest to the ready branch.
  float target = 0.97f;
  bool busy = true;
  if (loading->active) {
    if (!m.showing) start_episode();
    target = loading->progress;
  } else if (ready->ready) {
    // With the world ready and no episode open there is nothing to update, so the system stops
    // here.
    if (!m.showing) return;
    target = 1.0f;
    busy = false;
  } else if (!m.showing) {
    start_episode();
  }
  const float dt = time->delta_secs();
  m.progress = smoothed_progress(m.progress, target, dt);
  // Easing only creeps up on 1, so anything above 0.995 counts as full. The full bar then stays
  // until hold passes 0.35 s, which takes 22 frames of 0.016 s.
  if (!busy && m.progress > 0.995f) m.hold += std::min(dt, 0.1f);
  const bool visible = busy || m.hold <= 0.35f;

  std::size_t roots = 0, fills = 0;
  nodes.for_each([&](Mut<Node>, Mut<BackgroundGradient>, const LoadingRoot* root, const LoadingGlow*,
                     const LoadingFill* fill) {
    roots += root != nullptr;
    fills += fill != nullptr;
  });
  // Anything but exactly one root ends the update here, though progress and hold have already
  // moved on.
  if (roots != 1) return;
  const Display display = visible ? Display::Flex : Display::None;
  nodes.for_each([&](Mut<Node> node, Mut<BackgroundGradient>, const LoadingRoot* root, const LoadingGlow*,
                     const LoadingFill*) {
    if (root && node.get().display != display) node->display = display;
  });
  if (!visible) {
    // Ends the episode, so the next load starts from an empty bar.
    m.showing = false;
    return;
  }

  const auto& pending = next->pending();
  // A pending change counts as well as the current state, so a level started from the menu has its
  // own texts before the state switches.
  const bool level_mode = state->get() != GameState::MainMenu || (pending && *pending != GameState::MainMenu);
  const auto& levels = config->config->levels;
  // Rewrites only when the mode or level differs from what is on show. The unclamped level is
  // remembered, so one beyond the list still compares equal on the next frame.
  if (level_mode && !levels.empty() && !(m.texts == 0 && m.level == loading->level)) {
    m.level = loading->level;
    m.texts = 0;
    // With 16 levels, a loading level of 20 uses index 15. The empty check above keeps size() - 1
    // from wrapping round.
    const std::size_t index = std::min(loading->level, levels.size() - 1);
    const auto& level = levels[index];
    const visuals::ThemePalette look = visuals::theme_palette(level.map.theme);
    const auto sky = look.sky_color.to_srgba();
    paint(nodes, vertical_gradient(Color::srgb(sky[0] * 0.55f, sky[1] * 0.55f, sky[2] * 0.55f), deep),
          glow_gradient(look.accent_color, 0.22f, 0.06f));
    const LevelTexts t = level_texts(level, index);
    const std::string twist = twist_line(level);
    texts.for_each([&](Mut<Text> text, const LoadingAct* act, const LoadingTitle* title, const LoadingTwist* line,
                       const LoadingStatus*) {
      if (act)
        write_text(text, t.act);
      else if (title)
        write_text(text, t.title);
      else if (line)
        write_text(text, twist);
    });
  } else if (!level_mode && !(m.texts == 1 && m.level == loading->level)) {
    m.level = loading->level;
    m.texts = 1;
    paint(nodes, vertical_gradient(card_top, deep), glow_gradient(gold, 0.14f, 0.04f));
    texts.for_each([&](Mut<Text> text, const LoadingAct* act, const LoadingTitle* title, const LoadingTwist* line,
                       const LoadingStatus*) {
      // The menu has no act or twist, so both are emptied to clear what a level may have left.
      if (act || line)
        write_text(text, "");
      else if (title)
        write_text(text, "Ostra Vane");
    });
  }
  if (fills == 1)
    nodes.for_each([&](Mut<Node> node, Mut<BackgroundGradient>, const LoadingRoot*, const LoadingGlow*,
                       const LoadingFill* fill) {
      // Half progress gives 277 px; the width is compared first to avoid needless writes.
      const Val width = Val::px(loading_bar_width * m.progress);
      if (fill && node.get().width != width) node->width = width;
    });
  const std::string status = loading_status(level_mode, m.progress);
  texts.for_each([&](Mut<Text> text, const LoadingAct*, const LoadingTitle*, const LoadingTwist*,
                     const LoadingStatus* line) {
    if (line) write_text(text, status);
  });
}

bool world_built(const visuals::environment::LevelLoading& loading, std::size_t pending, std::size_t terrains) {
  return !loading.active && pending == 0 && terrains > 0;
}

void fade_world_curtain(Local<CurtainState> curtain, Local<ReadinessCounter> counter,
                        Res<engine::time::RealTime> time, Res<visuals::environment::LevelLoading> loading,
                        Query<Entity, With<visuals::environment::PendingEnvironment>> pending,
                        Query<Entity, With<visuals::terrain::TerrainMaterial>> terrains,
                        std::optional<Res<RenderReadyProbe>> probe, ResMut<WorldReady> ready,
                        Query<Node&, BackgroundColor&, With<WorldCurtain>> curtains) {
  const float dt = time->delta_secs();
  bool now_ready = false;
  if (!world_built(*loading, pending.count(), terrains.count())) {
    // Both counters restart, so a new world has to gather its quiet frames and seconds from zero.
    counter->quiet_frames = 0;
    counter->built_secs = 0;
  } else {
    counter->built_secs += dt;
    // A non-zero probe breaks the run of quiet frames, leaving only the 6 s limit to declare the
    // world ready. Without a probe the frame counts as quiet.
    if (probe && (*probe)->load() != 0) {
      counter->quiet_frames = 0;
      now_ready = counter->built_secs > 6.0f;
    } else {
      ++counter->quiet_frames;
      now_ready = counter->quiet_frames >= 8 || counter->built_secs > 6.0f;
    }
  }
  ready.set_if_neq(WorldReady{now_ready});
  if (!curtain->initialised) {
    curtain->initialised = true;
    curtain->alpha = 1.0f;
  }
  // At dt 0.016 each ready frame takes off 0.04, so the fade lasts about 25 frames; the cap on dt
  // stops one long frame from removing more than 0.25.
  curtain->alpha = now_ready ? std::max(curtain->alpha - 2.5f * std::min(dt, 0.1f), 0.0f) : 1.0f;
  // WorldReady is already written by now, so the loading screen gets its flag even when there is
  // no single curtain to fade.
  if (curtains.count() != 1) return;
  const float alpha = curtain->alpha;
  curtains.for_each([alpha](Mut<Node> node, Mut<BackgroundColor> colour) {
    // A fully faded curtain is taken out of the layout instead of staying as an invisible sheet.
    const Display display = alpha <= 0.0f ? Display::None : Display::Flex;
    if (node.get().display != display) node->display = display;
    colour.set_if_neq(BackgroundColor{with_alpha(curtain_colour, alpha)});
  });
}

}  // namespace kestrune::ui::loading
