/*
 * Drives the settings overlay in the assembled game and follows a step from its button to
 * GameSettings, the shown label, the save and the system that reads the setting. Tests mark
 * entities with PressNow or HoverNow, and press_and_hover turns the marks into interactions before
 * the interface reads them. A click shows in the settings and the labels in its own frame; the
 * save is compared after one more. SettingsGame does this without a window. SettingsInGame adds a
 * window, a scratch save file and a built world, which the checks of steady frames and of the
 * reading systems need.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/interaction.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "audio/music_tracks.hpp"
#include "audio/sfx.hpp"
#include "audio/sfx_library.hpp"
#include "enemies/visual_assets.hpp"
#include "engine/audio/audio_plugin.hpp"
#include "engine/audio/output.hpp"
#include "engine/render/components.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/post.hpp"
#include "engine/render/renderer.hpp"
#include "engine/window/window_plugin.hpp"
#include "input/main_camera.hpp"
#include "map/map_grid.hpp"
#include "render_scale/render_scale.hpp"
#include "save/save_format.hpp"
#include "save/save_systems.hpp"
#include "ui/mod/game_ui_plugin.hpp"
#include "ui/screens/menu_screens.hpp"
#include "ui/settings/setting_labels.hpp"
#include "ui/settings/setting_steps.hpp"
#include "ui/settings/settings_screen.hpp"
#include "ui/settings/settings_systems.hpp"
#include "ui/hud/markers.hpp"
#include "visuals/terrain/material.hpp"
#include "visuals/vfx/mod/flash_debris.hpp"
#include "visuals/vfx/mod/vfx.hpp"
#include "ui_game_fixture.hpp"

namespace kestrune::ui::settings {
namespace {

using namespace engine::prelude;
using engine::ui::Display;
using engine::ui::Interaction;

// A button the next frame presses, after picking and before the interface reads it.
struct PressNow {};
// An entity the pointer stands over while it carries this.
struct HoverNow {};

// A press wins if an entity carries both marks. HoverNow stays until a test removes it, while
// PressNow is used up by one frame.
void press_and_hover(Query<Entity, Interaction&, Optional<const PressNow&>, Optional<const HoverNow&>> marked,
                     Commands commands) {
  marked.for_each([&](Entity e, Mut<Interaction> interaction, const PressNow* press, const HoverNow* hover) {
    if (press) {
      *interaction = Interaction::Pressed;
      // Dropping the mark makes one press one click; left in place it would press again in every
      // frame.
      commands.entity(e).remove<PressNow>();
    } else if (hover) {
      // Writes only when the value differs, so a resting pointer does not mark the interaction
      // changed in each frame.
      interaction.set_if_neq(Interaction::Hovered);
    }
  });
}

// The base of the tests here: it finds buttons by the action they carry and reads labels, hint and
// tabs back from the entity tree.
class SettingsGame : public testing::GameFixture {
 protected:
  explicit SettingsGame(std::optional<engine::window::PrimaryWindow> window = std::nullopt)
      : GameFixture({}, app::Surface::Headless, std::move(window)) {
    // Has to run before the clicks and the help line are worked out, or a mark would take effect a
    // frame late.
    game.add_systems(
        Update, system(press_and_hover, "press_and_hover").before(UiChain::clicks).before(show_setting_help));
    frame();
  }
  // The entity carrying `action` under the settings root, in tree order.
  Entity button(const UiAction& action) { return find(only<screens::SettingsRoot>(), action); }
  // Only places the mark. Nothing happens until a frame runs, which click() does itself.
  void press(Entity e) { world().insert(e, PressNow{}); }
  void click(const UiAction& action) {
    const Entity e = button(action);
    // A failed assertion leaves only this function, not the calling test, which then goes on
    // without the click.
    ASSERT_NE(e, Entity{});
    press(e);
    frame();
  }
  // Every value text under the settings root in tree order, as key and text.
  std::vector<std::pair<SettingKey, std::string>> values() {
    std::vector<std::pair<SettingKey, std::string>> out;
    collect_values(only<screens::SettingsRoot>(), out);
    return out;
  }
  std::string value_of(SettingKey key) {
    for (const auto& [k, text] : values())
      if (k == key) return text;
    return "<none>";
  }
  std::string hint() { return world().get<engine::ui::Text>(only<SettingsHintText>())->value; }
  // The tabs whose bodies show, and the tabs whose buttons are outlined, as digits.
  std::string shown_tabs() {
    // Reads the bodies' own display, which is kept up while the overlay as a whole is hidden: "0"
    // is the answer before it was ever opened.
    std::string out;
    QueryState<const SettingsTabBody&, const engine::ui::Node&> bodies(world());
    for (auto [body, node] : bodies.query(world()))
      if (node.display == Display::Flex) out += std::to_string(body.tab);
    return out;
  }
  std::string outlined_tabs() {
    std::string out;
    QueryState<const SettingsTabButton&, const engine::ui::Outline&> buttons(world());
    // Buttons of the other tabs may carry an outline too, so transparency decides and not the
    // presence of the component.
    for (auto [tab, outline] : buttons.query(world()))
      if (outline.color.a > 0) out += std::to_string(tab.tab);
    return out;
  }
  bool overlay_shown() {
    return world().get<engine::ui::Node>(only<screens::SettingsRoot>())->display == Display::Flex;
  }
  const save::GameSettings& settings() { return *world().resource<save::GameSettings>(); }

  Entity main_menu_settings() { return find(only<screens::MainMenuRoot>(), UiAction::OpenSettings{}); }
  // Relies on a button sitting two levels below its row; a change of that layout has to be
  // followed here.
  Entity row_of(Entity button) { return parent(parent(button)); }
  Entity parent(Entity e) { return world().get<engine::hierarchy::Parent>(e)->entity; }
  // Resets the interaction by hand, since press_and_hover sets it but does not clear it.
  void unhover(Entity e) {
    world().remove<HoverNow>(e);
    *world().get_mut<Interaction>(e) = Interaction::None;
  }

  // The entity under `e` carrying `action`, in tree order.
  Entity find(Entity e, const UiAction& action) {
    // The whole action is compared, payload included, so a step button matches only with both its
    // delta and its key. No match gives Entity{}, which callers test for.
    if (const auto* a = world().get<UiAction>(e); a && *a == action) return e;
    if (const auto* children = world().get<Children>(e))
      for (Entity child : children->entities)
        if (const Entity found = find(child, action); found != Entity{}) return found;
    return {};
  }

 private:
  // Visits a node before its children; the test of the screen order depends on that.
  void collect_values(Entity e, std::vector<std::pair<SettingKey, std::string>>& out) {
    if (const auto* v = world().get<SettingValueText>(e))
      out.emplace_back(v->key, world().get<engine::ui::Text>(e)->value);
    if (const auto* children = world().get<Children>(e))
      for (Entity child : children->entities) collect_values(child, out);
  }
};

// A delta of -1 and 1 stands for the two arrows, 0 for the button showing the value. The key comes
// first here, but second in the action.
UiAction step(SettingKey key, std::int8_t delta) { return UiAction::StepSetting{delta, key}; }

TEST_F(SettingsGame, DefaultLabelsInScreenOrder) {
  const std::vector<std::string> expected = {"High", "SMAA", "Off",       "Medium", "On",   "Off",  "On",
                                             "High", "On",   "Off",       "High",   "High", "High", "Off",
                                             "Auto", "On",   "Unlimited", "Off",    "Off",  "75%",  "80%"};
  const auto shown = values();
  // Asserted, because the loop below indexes `expected` by the position in `shown`.
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // The position on the screen must equal the key's number, so the enumeration and the layout
    // have to be changed together.
    EXPECT_EQ(static_cast<std::size_t>(shown[i].first), i);
    EXPECT_EQ(shown[i].second, expected[i]) << setting_info(shown[i].first).label;
  }
}

// Zero has a word of its own: "Auto" for the render scale, "Unlimited" for the frame limit, "Off"
// for a volume. Values no button offers, such as 75 FPS or 33%, are still labelled by the general
// rule.
TEST(SettingValueLabel, GeneralRulesAndValuesOutsideTheChoices) {
  struct Case {
    SettingKey key;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*set)(save::GameSettings&);
    std::string label;
  };
  // The projectile lights are stored the other way round: disable_bullet_lights set to true reads
  // "Off". The preset is worked out from the other settings, so ultra shadows alone turn it to
  // "Custom".
  const std::vector<Case> cases = {
      {SettingKey::RenderResolution, [](save::GameSettings& s) { s.render_scale = 0.85f; }, "85%"},
      {SettingKey::RenderResolution, [](save::GameSettings& s) { s.render_scale = 0.5f; }, "50%"},
      {SettingKey::RenderResolution, [](save::GameSettings& s) { s.render_scale = 0.6f; }, "60%"},
      {SettingKey::RenderResolution, [](save::GameSettings& s) { s.render_scale = 0.0f; }, "Auto"},
      {SettingKey::FrameRateLimit, [](save::GameSettings& s) { s.frame_limit = 144; }, "144 FPS"},
      {SettingKey::FrameRateLimit, [](save::GameSettings& s) { s.frame_limit = 75; }, "75 FPS"},
      {SettingKey::FrameRateLimit, [](save::GameSettings& s) { s.frame_limit = 0; }, "Unlimited"},
      {SettingKey::MusicVolume, [](save::GameSettings& s) { s.music_volume = 0.0f; }, "Off"},
      {SettingKey::MusicVolume, [](save::GameSettings& s) { s.music_volume = 0.1f; }, "10%"},
      {SettingKey::EffectsVolume, [](save::GameSettings& s) { s.sfx_volume = 0.33f; }, "33%"},
      {SettingKey::ProjectileLights, [](save::GameSettings& s) { s.disable_bullet_lights = true; }, "Off"},
      {SettingKey::AntiAliasing,
       [](save::GameSettings& s) { s.anti_aliasing = save::AntiAliasing::smaa_ultra; }, "SMAA Ultra"},
      {SettingKey::TextureDetail, [](save::GameSettings& s) { s.photo_textures = false; }, "Low"},
      {SettingKey::QualityPreset, [](save::GameSettings& s) { s.shadow_quality = save::QualityLevel::ultra; },
       "Custom"},
      {SettingKey::QualityPreset, [](save::GameSettings& s) { apply_quality_preset(s, 0); }, "Low"},
  };
  for (const Case& c : cases) {
    // Defaults again for each case, so no change leaks into the next.
    save::GameSettings s;
    c.set(s);
    EXPECT_EQ(setting_value_label(c.key, s), c.label) << setting_info(c.key).label;
  }
}

TEST_F(SettingsGame, ArrowsAndValueButtonsStepTheSettingAndTheSave) {
  click(step(SettingKey::VSync, -1));
  EXPECT_FALSE(settings().vsync);
  EXPECT_EQ(value_of(SettingKey::VSync), "Off");  // in the frame of the click
  frame();
  EXPECT_FALSE(world().resource<save::SaveData>()->settings.vsync);

  // The value button moves on to the next choice; from "Unlimited", the default, that is 30 FPS.
  click(step(SettingKey::FrameRateLimit, 0));
  EXPECT_EQ(value_of(SettingKey::FrameRateLimit), "30 FPS");
  // One step from High to Ultra fits no preset any more, hence "Custom" two lines below.
  click(step(SettingKey::Shadows, 1));
  EXPECT_EQ(value_of(SettingKey::Shadows), "Ultra");
  EXPECT_EQ(value_of(SettingKey::QualityPreset), "Custom");
  // Stepping down from "Custom" lands on Medium, and applying that preset also overwrites the
  // shadows just raised.
  click(step(SettingKey::QualityPreset, -1));
  EXPECT_EQ(value_of(SettingKey::QualityPreset), "Medium");
  EXPECT_EQ(value_of(SettingKey::Shadows), "Medium");
  frame();
  // Compares the whole settings, so a field that the copy into the save forgets shows up if it
  // differs from its default.
  EXPECT_EQ(world().resource<save::SaveData>()->settings, settings());
}

TEST_F(SettingsGame, RestoreDefaultsResetsOnlyTheShownTab) {
  // The loadout lives in the settings but belongs to no tab, so restoring defaults has to leave it
  // alone.
  res<save::GameSettings>().loadout = {"meteor"};
  // The steps work on tabs that are not shown, because button() searches the tree and ignores what
  // is visible.
  click(step(SettingKey::FullScreen, 1));
  click(step(SettingKey::MusicVolume, 1));
  click(step(SettingKey::Bloom, -1));
  click(UiAction::SelectSettingsTab{1});
  click(UiAction::RestoreDefaults{});
  EXPECT_FALSE(settings().fullscreen);
  EXPECT_FALSE(settings().bloom);
  // The default of 0.75 was stepped up to 0.8 on the sound tab and must survive the reset of tab
  // 1. Only the full screen goes back.
  EXPECT_FLOAT_EQ(settings().music_volume, 0.8f);
  EXPECT_EQ(settings().loadout, std::vector<std::string>{"meteor"});
  EXPECT_EQ(value_of(SettingKey::FullScreen), "Off");
  // Bloom stays off on its own tab, which keeps the settings away from every preset.
  EXPECT_EQ(value_of(SettingKey::QualityPreset), "Custom");
}

TEST_F(SettingsGame, HelpLineFollowsThePointerOverEveryPartOfARow) {
  EXPECT_EQ(hint(), default_setting_hint);
  const Entity next = button(step(SettingKey::VSync, 1));
  world().insert(next, HoverNow{});
  frame();
  EXPECT_EQ(hint(), setting_info(SettingKey::VSync).help);
  unhover(next);
  // The row itself, where its label stands.
  const Entity row = row_of(button(step(SettingKey::Bloom, 0)));
  // Confirms that row_of found the row itself and not some container around it.
  ASSERT_EQ(*world().get<SettingKey>(row), SettingKey::Bloom);
  world().insert(row, HoverNow{});
  frame();
  EXPECT_EQ(hint(), setting_info(SettingKey::Bloom).help);
  unhover(row);
  // With nothing hovered any more, one frame has to bring the default hint back.
  frame();
  EXPECT_EQ(hint(), default_setting_hint);
}

TEST_F(SettingsGame, TabsSwitchBodiesAndOutlineAndReopenOnTheLastTab) {
  EXPECT_EQ(shown_tabs(), "0");
  EXPECT_EQ(outlined_tabs(), "0");
  EXPECT_FALSE(overlay_shown());
  press(main_menu_settings());
  frame();
  EXPECT_TRUE(overlay_shown());
  click(UiAction::SelectSettingsTab{2});
  EXPECT_EQ(shown_tabs(), "2");
  EXPECT_EQ(outlined_tabs(), "2");
  click(UiAction::CloseSettings{});
  EXPECT_FALSE(overlay_shown());
  press(main_menu_settings());
  frame();
  EXPECT_TRUE(overlay_shown());
  // The chosen tab outlives closing the overlay.
  EXPECT_EQ(shown_tabs(), "2");
  input->keys.press(engine::input::KeyCode::Escape);
  frame();
  EXPECT_FALSE(overlay_shown());
}

// What changed since the last frame, as layout, drawing and the save system see it.
struct FrameChanges {
  // An entity can be listed more than once, for instance when both its node and its text were
  // written.
  std::vector<Entity> ui;  // nodes spawned or restyled, texts and outlines written
  bool settings = false;
  bool save = false;
};

// Runs in Last, so it sees what the frame's earlier schedules wrote. Each filter reports what
// changed since this system ran before.
void record_changes(Query<Entity, Changed<engine::ui::Node>> nodes,
                    Query<Entity, Changed<engine::ui::Text>> texts,
                    Query<Entity, Changed<engine::ui::Outline>> outlines, Res<save::GameSettings> settings,
                    Res<save::SaveData> save, ResMut<FrameChanges> changes) {
  FrameChanges& out = *changes;
  // Starts empty each time, so the record covers one frame and must be read before the next.
  out.ui.clear();
  for (Entity e : nodes) out.ui.push_back(e);
  for (Entity e : texts) out.ui.push_back(e);
  for (Entity e : outlines) out.ui.push_back(e);
  out.settings = settings.is_changed();
  out.save = save.is_changed();
}

// A window of scale factor 2, so an automatic render scale draws the battlefield at 0.7.
engine::window::PrimaryWindow retina_window() {
  engine::window::PrimaryWindow window;
  // At a render scale of 1 the scene is 2560 wide and at the automatic 0.7 it is 1792, so the
  // readers table can tell the two apart.
  window.physical_size = {2560, 1440};
  window.scale_factor = 2.0f;
  window.focused = true;
  return window;
}

// The game in a window, writing save.json into a scratch folder, with the world behind the menu built.
class SettingsInGame : public SettingsGame {
 protected:
  SettingsInGame() : SettingsGame(retina_window()) {
    // Inserted before the system is added, since record_changes takes the resource as a parameter.
    world().insert_resource(FrameChanges{});
    game.add_systems(Last, system(record_changes, "record_changes"));
    std::filesystem::create_directories(folder_);
    // Points the saves at the scratch folder, which exists by now. The false leaves capture mode
    // off, in which nothing would be written.
    world().insert_resource(save::SaveTarget{save_file(), false});
    settle_world();
  }
  ~SettingsInGame() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path save_file() const { return folder_ / "save.json"; }
  // A missing file and one that does not parse both give nullopt.
  std::optional<save::SaveData> saved() {
    std::ifstream in(save_file());
    if (!in) return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto read = save::read_save_document(text);
    if (!read.ok()) return std::nullopt;
    return read.data();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  std::size_t layouts() { return world().resource<engine::ui::UiContext>()->tree().layout_computations(); }
  // Includes the root itself. As a set it serves both for looking up entities and for comparing
  // the tree before and after.
  std::set<Entity> subtree(Entity root) {
    std::set<Entity> out{root};
    if (const auto* children = world().get<Children>(root))
      for (Entity child : children->entities) out.merge(subtree(child));
    return out;
  }
  void open_settings_from(Entity menu) {
    press(find(menu, UiAction::OpenSettings{}));
    frame();
    ASSERT_TRUE(overlay_shown());
  }
  void select_tab(std::uint8_t tab) {
    // Clicks only when needed, so the settings and the interface are not disturbed for a tab that
    // is already open.
    if (world().resource<screens::UiScreen>()->settings_tab != tab) click(UiAction::SelectSettingsTab{tab});
  }
  // Level I from the menu, once its new world stands.
  void start_level() {
    apply(UiAction::PlayLevel{0});
    // The old world still counts as settled right after the action. Without waiting for that to
    // end, settle_world could return at once with the menu's world still standing.
    for (int i = 0; i < 30 && testing::world_settled(world()); ++i) frame();
    ASSERT_FALSE(testing::world_settled(world())) << "the level start built no new world";
    settle_world();
    ASSERT_EQ(game_state(), state::GameState::Gameplay);
  }
  // Rests the real pointer on the middle of a shown node.
  void point_at(Entity e) {
    // Uses the computed layout, so the node must have been laid out before. Unlike HoverNow this
    // goes through the real picking.
    const auto& node = *world().get<engine::ui::ComputedNode>(e);
    // The middle of the box: corners at (100, 40) and (140, 80) give (120, 60).
    input->cursor_position = (node.min + node.max) * 0.5f;
  }

  // Frames until whatever the last change started has settled, then frames in which nothing may
  // be laid out, written under the overlay, spawned into it, or saved.
  void expect_steady_frames() {
    frames(20);
    // With the file gone, any later write brings it back, so its mere existence at the end gives
    // the write away.
    std::filesystem::remove(save_file());
    // Taken after settling. The comparison at the end then finds both spawned and removed
    // entities.
    const std::set<Entity> overlay = subtree(only<screens::SettingsRoot>());
    std::size_t layouts_seen = 0, overlay_writes = 0;
    int settings_changes = 0, save_changes = 0;
    for (int i = 0; i < 30; ++i) {
      frame();
      const FrameChanges& changes = *world().resource<FrameChanges>();
      // Added up over the frames, so one layout in any of the 30 is enough to fail.
      layouts_seen += layouts();
      // Only writes below the overlay count; other parts of the interface may go on changing.
      overlay_writes +=
          std::count_if(changes.ui.begin(), changes.ui.end(), [&](Entity e) { return overlay.contains(e); });
      settings_changes += changes.settings;
      save_changes += changes.save;
    }
    EXPECT_EQ(layouts_seen, 0u);
    EXPECT_EQ(overlay_writes, 0u);
    EXPECT_EQ(settings_changes, 0);
    EXPECT_EQ(save_changes, 0);
    EXPECT_FALSE(std::filesystem::exists(save_file()));
    EXPECT_EQ(subtree(only<screens::SettingsRoot>()), overlay);
  }

  // Null when the camera does not carry the component. Several rows of the readers table take that
  // as the effect being off.
  template <class T>
  const T* on_camera() {
    return world().get<T>(only<input::MainCamera>());
  }
  // A flash asked of the effects gets its light in the frame.
  bool flash_gives_light() {
    // Each call asks for an intensity of its own, 1001, then 1002 and so on, so a light left from
    // an earlier call is not taken for the new one. These whole numbers are exact in a float.
    const float intensity = 1000.0f + static_cast<float>(++flashes_);
    res<visuals::vfx::Vfx>().push_light({0, 1, 0}, engine::render::Color::white(), intensity, 4.0f, 0.5f);
    frame();
    QueryState<const visuals::vfx::FlashLight&> q(world());
    for (const auto& light : q.query(world()))
      if (light.intensity == intensity) return true;
    return false;
  }
  bool every_nature_prop_unshadowed() {
    QueryState<Entity, With<map::NatureProp>> q(world());
    std::size_t props = 0, unshadowed = 0;
    for (Entity e : q.query(world())) {
      ++props;
      if (world().get<engine::render::NotShadowCaster>(e)) ++unshadowed;
    }
    // Without any prop the answer is false, so an empty map cannot pass for one with its shadows
    // switched off.
    return props > 0 && unshadowed == props;
  }
  // The photo weight of every terrain material, each value once.
  std::vector<float> terrain_photo_weights() {
    const auto& materials = *world().resource<engine::assets::Assets<engine::render::ExtensionMaterial>>();
    // The set sorts and drops duplicates, so a result of just 0 means that every material found
    // has that weight.
    std::set<float> weights;
    QueryState<const visuals::terrain::TerrainMaterial&> q(world());
    for (const auto& terrain : q.query(world()))
      if (const auto* m = materials.get(terrain.material))
        weights.insert(visuals::terrain::read_terrain_ext(*m).surface.z);
    return {weights.begin(), weights.end()};
  }
  std::string hud_text(hud::HudTextKind kind) {
    QueryState<const hud::HudText&, const engine::ui::Text&> q(world());
    for (auto [marker, text] : q.query(world()))
      if (marker.kind == kind) return text.value;
    return "<none>";
  }
  std::array<engine::render::Color, 3> health_bar_colors() {
    const auto& assets = *world().resource<enemies::VisualAssets>();
    const auto& materials = *world().resource<engine::assets::Assets<engine::render::StandardMaterial>>();
    std::array<engine::render::Color, 3> out{};
    // Goes through the materials the bars are filled with, so it reads the colours in use and not
    // the palette they came from.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = materials.get(assets.fill_materials[i])->base_color;
    return out;
  }
  // The playing track's volume over its fade, taken from the sound output.
  float music_gain() {
    QueryState<const audio::MusicTrack&, const engine::audio::AudioSink&> q(world());
    // Takes only a track fading in or fully in. The fade must be above 0 because it is the
    // divisor: a volume of 0.3 at a fade of 0.5 gives a gain of 0.6.
    for (auto [track, sink] : q.query(world()))
      if (track.fade_target == 1.0f && track.fade > 0.0f) return sink.volume() / track.fade;
    ADD_FAILURE() << "no music plays";
    return -1.0f;
  }
  // The volume of a sound effect asked for now.
  float effect_volume() {
    frames(8);  // past the limiter's window
    const auto& variants = world().resource<audio::SfxLibrary>()->of(audio::Sfx::build);
    const auto playing = [&] {
      std::map<Entity, float> out;
      QueryState<Entity, const engine::audio::AudioPlayer&, const engine::audio::PlaybackSettings&> q(
          world());
      for (auto [e, player, playback] : q.query(world()))
        if (std::find(variants.begin(), variants.end(), player.source) != variants.end())
          out[e] = playback.volume;
      return out;
    };
    // Remembers the players already there, since an older one may still carry the volume from
    // before a step. Only an entity missing from this list is the new sound.
    const auto before = playing();
    world().resource_mut<Messages<audio::PlaySfx>>()->write({audio::Sfx::build});
    frame();
    for (const auto& [e, volume] : playing())
      if (!before.contains(e)) return volume;
    ADD_FAILURE() << "no sound was started";
    return -1.0f;
  }
  std::size_t map_pieces() {
    QueryState<Entity, With<map::MapTile>> q(world());
    std::size_t n = 0;
    for (Entity e : q.query(world())) {
      (void)e;
      ++n;
    }
    return n;
  }

 private:
  // Counts the flashes asked for, which keeps their intensities apart.
  int flashes_ = 0;
  // Initialised before the constructor's body, which already uses it. Tests in one process share
  // the name and take turns, each removing the folder at its end.
  std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() / ("ov_settings_" + std::to_string(::getpid()));
};

// The three parts build on each other in one game, from the main menu into a paused level.
TEST_F(SettingsInGame, ASteadyFrameWithTheOverlayOpenLaysOutWritesAndSavesNothing) {
  {
    SCOPED_TRACE("over the main menu, Graphics tab");
    open_settings_from(only<screens::MainMenuRoot>());
    expect_steady_frames();
  }
  {
    SCOPED_TRACE("the pointer resting on a row, after a step");
    select_tab(1);
    click(step(SettingKey::VSync, -1));
    // The real pointer is used, so picking runs in each steady frame and must not rewrite the help
    // line.
    point_at(button(step(SettingKey::VSync, 1)));
    frame();
    EXPECT_EQ(hint(), setting_info(SettingKey::VSync).help);
    expect_steady_frames();
    // Moves the pointer off the row so that it does not hover anything there in the next part.
    input->cursor_position = {1, 1};
  }
  {
    SCOPED_TRACE("over the pause menu, Sound tab");
    // The overlay was opened over the main menu and has to be closed before it can be opened from
    // the pause menu.
    click(UiAction::CloseSettings{});
    start_level();
    apply(UiAction::Pause{});
    frames(2);
    ASSERT_EQ(game_state(), state::GameState::Paused);
    open_settings_from(only<screens::PauseRoot>());
    select_tab(2);
    expect_steady_frames();
  }
}

// One row of the readers table: a step of a setting from the defaults, what it makes of the
// settings, and whether the system that reads the setting shows it.
struct Reader {
  SettingKey key;
  std::int8_t delta;
  // Applied to fresh defaults, it gives the complete settings expected after the step.
  void (*expect)(save::GameSettings&);
  // May run frames itself, so calling it can move the game on.
  std::function<bool()> reads;
  std::function<void()> before = {};  // measures what `reads` compares with
  bool differs_before = true;         // `reads` is false before the step
};

// Each setting stepped by its button, from the defaults: the step lands in GameSettings and in
// save.json, and the system that reads the setting shows it (and did not before).
TEST_F(SettingsInGame, EverySettingReachesTheSettingsTheSaveAndItsReader) {
  namespace r = engine::render;
  using save::GameSettings;
  open_settings_from(only<screens::MainMenuRoot>());
  ASSERT_NE(only<input::MainCamera>(), Entity{});
  const auto shadow_map = [&] { return world().resource<r::RendererSettings>()->shadow_map_size; };
  const auto suns = [&](auto&& each) {
    QueryState<const r::DirectionalLight&> q(world());
    bool any = false, all = true;
    // True only if there is at least one directional light and each one passes, so a world without
    // lights does not count as a match.
    for (const auto& light : q.query(world())) any = true, all = all && each(light);
    return any && all;
  };
  const auto window = [&]() -> const engine::window::WindowSettings& {
    return world().resource<engine::window::PrimaryWindow>()->settings;
  };
  // Shared by reference between a row's `before` and `reads`. For the volumes it holds the level
  // at full setting: a music gain of 0.3 at the default 0.75 gives 0.4, so 0.24 is expected after
  // the step to 0.6.
  float measured = 0;  // what a row measures before its step
  const std::vector<Reader> rows = {
      {SettingKey::QualityPreset, -1, [](GameSettings& s) { apply_quality_preset(s, 1); },
       [&] {
         // Two effects of the preset are checked together, the shadow map's size and the ambient
         // occlusion, so a preset applied in part fails.
         const auto* ao = on_camera<r::ScreenSpaceAmbientOcclusion>();
         return shadow_map() == 1024 && ao && ao->quality_level == r::SsaoQuality::Low;
       }},
      {SettingKey::AntiAliasing, 1, [](GameSettings& s) { s.anti_aliasing = save::AntiAliasing::smaa_ultra; },
       [&] {
         const auto* smaa = on_camera<r::Smaa>();
         return smaa && smaa->preset == r::SmaaPreset::Ultra;
       }},
      {SettingKey::Sharpening, 1, [](GameSettings& s) { s.sharpening = save::Sharpening::low; },
       [&] { return on_camera<r::ContrastAdaptiveSharpening>() != nullptr; }},
      {SettingKey::AmbientOcclusion, 1,
       [](GameSettings& s) { s.ambient_occlusion = save::QualityLevel::high; },
       [&] {
         const auto* ao = on_camera<r::ScreenSpaceAmbientOcclusion>();
         return ao && ao->quality_level == r::SsaoQuality::High;
       }},
      {SettingKey::Bloom, -1, [](GameSettings& s) { s.bloom = false; },
       [&] { return on_camera<r::Bloom>() == nullptr; }},
      {SettingKey::MotionBlur, 1, [](GameSettings& s) { s.motion_blur = true; },
       [&] { return on_camera<r::MotionBlur>() != nullptr; }},
      {SettingKey::ProjectileLights, -1, [](GameSettings& s) { s.disable_bullet_lights = true; },
       [&] { return !flash_gives_light(); }},
      {SettingKey::Shadows, 1, [](GameSettings& s) { s.shadow_quality = save::QualityLevel::ultra; },
       [&] {
         // Ultra must show both in the size of the shadow map and in the three cascades of every
         // sun.
         return shadow_map() == 4096 &&
                suns([](const r::DirectionalLight& l) { return l.cascades.bounds.size() == 3; });
       }},
      {SettingKey::SceneryShadows, -1, [](GameSettings& s) { s.nature_shadows_enabled = false; },
       [&] { return every_nature_prop_unshadowed(); }},
      {SettingKey::ContactShadows, 1, [](GameSettings& s) { s.contact_shadows = true; },
       [&] {
         return on_camera<r::ContactShadows>() &&
                suns([](const r::DirectionalLight& l) { return l.contact_shadows_enabled; });
       }},
      {SettingKey::TextureDetail, -1, [](GameSettings& s) { s.photo_textures = false; },
       [&] { return terrain_photo_weights() == std::vector<float>{0.0f}; }},
      {SettingKey::EffectsQuality, -1, [](GameSettings& s) { s.high_effects = false; },
       [&] { return world().resource<visuals::vfx::Vfx>()->density == 0.5f; }},
      {SettingKey::FullScreen, 1, [](GameSettings& s) { s.fullscreen = true; },
       [&] { return window().mode == engine::window::WindowMode::BorderlessFullscreen; }},
      {SettingKey::RenderResolution, 1, [](GameSettings& s) { s.render_scale = 1.0f; },
       [&] { return world().resource<render_scale::SceneImage>()->width == 2560; }},
      {SettingKey::VSync, -1, [](GameSettings& s) { s.vsync = false; },
       [&] { return window().present_mode == engine::window::PresentMode::AutoNoVsync; }},
      // A cap is seen in the frames' pace only; a busy machine may be as slow without one.
      {SettingKey::FrameRateLimit,
       1,
       [](GameSettings& s) { s.frame_limit = 30; },
       [&] {
         // Three frames at 30 FPS take 100 ms; the limit of 95 ms leaves a little room for timing.
         const auto start = std::chrono::steady_clock::now();
         frames(3);
         return std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(95);
       },
       {},
       false},
      {SettingKey::ShowFps, 1, [](GameSettings& s) { s.show_fps = true; },
       [&] {
         frames(20);  // the counter refreshes every 0.25 s
         const std::string fps = hud_text(hud::HudTextKind::Fps);
         // " FPS" alone is four characters long, so a longer text must have something in front of
         // it.
         return fps.size() > 4 && fps.ends_with(" FPS");
       }},
      {SettingKey::ColourBlindMode, 1, [](GameSettings& s) { s.color_blind = true; },
       [&] { return health_bar_colors() == enemies::fill_palette(true); }},
      {SettingKey::MusicVolume, -1, [](GameSettings& s) { s.music_volume = 0.6f; },
       [&] { return std::abs(music_gain() - measured * 0.6f) < 1e-4f; },
       [&] { measured = music_gain() / 0.75f; }},
      {SettingKey::EffectsVolume, -1, [](GameSettings& s) { s.sfx_volume = 0.7f; },
       [&] { return std::abs(effect_volume() - measured * 0.7f) < 1e-4f; },
       [&] { measured = effect_volume() / 0.8f; }},
      // Read when the next level's world is built.
      {SettingKey::SceneryDensity, -1, [](GameSettings& s) { s.high_graphics = false; },
       [&] {
         // Starting the level is part of the reading, so it may happen only after the step; that
         // is why this row skips the check before it. As the last row it leaves no other to run
         // inside a level.
         if (game_state() == state::GameState::MainMenu) start_level();
         // The level must have clearly fewer pieces than the menu's world had: with 1000 there,
         // fewer than 800.
         return static_cast<float>(map_pieces()) < measured * 0.8f;
       },
       [&] { measured = static_cast<float>(map_pieces()); }, false},
  };
  // Together with the count at the end this makes a new setting fail the test until it has a row.
  std::set<SettingKey> covered;
  for (const Reader& row : rows) {
    SCOPED_TRACE(setting_info(row.key).label);
    covered.insert(row.key);
    // Every row starts from the defaults, and the frames let the reading systems take them up
    // before anything is measured.
    res<GameSettings>() = GameSettings{};
    frames(3);
    select_tab(setting_info(row.key).tab);
    // Has to come before the step, because it records the state that `reads` compares with.
    if (row.before) row.before();
    if (row.differs_before) {
      EXPECT_FALSE(row.reads()) << "before the step";
    }
    click(step(row.key, row.delta));
    GameSettings expected;
    row.expect(expected);
    // Compares all the settings, so a step that also changes a neighbouring one is caught.
    EXPECT_EQ(settings(), expected);
    // The click's frame changed the settings; this one gives the save system its turn before the
    // file is read.
    frame();
    const auto on_disk = saved();
    // Asserted, since the next line reads through the optional.
    ASSERT_TRUE(on_disk);
    EXPECT_EQ(on_disk->settings, expected);
    EXPECT_TRUE(row.reads());
  }
  EXPECT_EQ(covered.size(), setting_key_count);
}

}  // namespace
}  // namespace kestrune::ui::settings
