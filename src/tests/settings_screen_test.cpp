#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/interaction.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "ui/mod/game_ui_plugin.hpp"
#include "ui/screens/menu_screens.hpp"
#include "ui/settings/setting_labels.hpp"
#include "ui/settings/setting_steps.hpp"
#include "ui/settings/settings_screen.hpp"
#include "ui/settings/settings_systems.hpp"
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

void press_and_hover(Query<Entity, Interaction&, Optional<const PressNow&>, Optional<const HoverNow&>> marked,
                     Commands commands) {
  marked.for_each([&](Entity e, Mut<Interaction> interaction, const PressNow* press, const HoverNow* hover) {
    if (press) {
      *interaction = Interaction::Pressed;
      commands.entity(e).remove<PressNow>();
    } else if (hover) {
      interaction.set_if_neq(Interaction::Hovered);
    }
  });
}

class SettingsGame : public testing::GameFixture {
 protected:
  SettingsGame() {
    game.add_systems(
        Update, system(press_and_hover, "press_and_hover").before(UiChain::clicks).before(show_setting_help));
    frame();
  }
  // The entity carrying `action` under the settings root, in tree order.
  Entity button(const UiAction& action) { return find(only<screens::SettingsRoot>(), action); }
  void press(Entity e) { world().insert(e, PressNow{}); }
  void click(const UiAction& action) {
    const Entity e = button(action);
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
    std::string out;
    QueryState<const SettingsTabBody&, const engine::ui::Node&> bodies(world());
    for (auto [body, node] : bodies.query(world()))
      if (node.display == Display::Flex) out += std::to_string(body.tab);
    return out;
  }
  std::string outlined_tabs() {
    std::string out;
    QueryState<const SettingsTabButton&, const engine::ui::Outline&> buttons(world());
    for (auto [tab, outline] : buttons.query(world()))
      if (outline.color.a > 0) out += std::to_string(tab.tab);
    return out;
  }
  bool overlay_shown() {
    return world().get<engine::ui::Node>(only<screens::SettingsRoot>())->display == Display::Flex;
  }
  const save::GameSettings& settings() { return *world().resource<save::GameSettings>(); }

  Entity main_menu_settings() { return find(only<screens::MainMenuRoot>(), UiAction::OpenSettings{}); }
  Entity row_of(Entity button) { return parent(parent(button)); }
  Entity parent(Entity e) { return world().get<engine::hierarchy::Parent>(e)->entity; }
  void unhover(Entity e) {
    world().remove<HoverNow>(e);
    *world().get_mut<Interaction>(e) = Interaction::None;
  }

 private:
  Entity find(Entity e, const UiAction& action) {
    if (const auto* a = world().get<UiAction>(e); a && *a == action) return e;
    if (const auto* children = world().get<Children>(e))
      for (Entity child : children->entities)
        if (const Entity found = find(child, action); found != Entity{}) return found;
    return {};
  }
  void collect_values(Entity e, std::vector<std::pair<SettingKey, std::string>>& out) {
    if (const auto* v = world().get<SettingValueText>(e))
      out.emplace_back(v->key, world().get<engine::ui::Text>(e)->value);
    if (const auto* children = world().get<Children>(e))
      for (Entity child : children->entities) collect_values(child, out);
  }
};

UiAction step(SettingKey key, std::int8_t delta) { return UiAction::StepSetting{delta, key}; }

TEST_F(SettingsGame, DefaultLabelsInScreenOrder) {
  const std::vector<std::string> expected = {"High", "SMAA", "Off",       "Medium", "On",   "Off",  "On",
                                             "High", "On",   "Off",       "High",   "High", "High", "Off",
                                             "Auto", "On",   "Unlimited", "Off",    "Off",  "75%",  "80%"};
  const auto shown = values();
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(shown[i].first), i);
    EXPECT_EQ(shown[i].second, expected[i]) << setting_info(shown[i].first).label;
  }
}

TEST(SettingValueLabel, GeneralRulesAndValuesOutsideTheChoices) {
  struct Case {
    SettingKey key;
    void (*set)(save::GameSettings&);
    std::string label;
  };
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

  click(step(SettingKey::FrameRateLimit, 0));
  EXPECT_EQ(value_of(SettingKey::FrameRateLimit), "30 FPS");
  click(step(SettingKey::Shadows, 1));
  EXPECT_EQ(value_of(SettingKey::Shadows), "Ultra");
  EXPECT_EQ(value_of(SettingKey::QualityPreset), "Custom");
  click(step(SettingKey::QualityPreset, -1));
  EXPECT_EQ(value_of(SettingKey::QualityPreset), "Medium");
  EXPECT_EQ(value_of(SettingKey::Shadows), "Medium");
  frame();
  EXPECT_EQ(world().resource<save::SaveData>()->settings, settings());
}

TEST_F(SettingsGame, RestoreDefaultsResetsOnlyTheShownTab) {
  res<save::GameSettings>().loadout = {"meteor"};
  click(step(SettingKey::FullScreen, 1));
  click(step(SettingKey::MusicVolume, 1));
  click(step(SettingKey::Bloom, -1));
  click(UiAction::SelectSettingsTab{1});
  click(UiAction::RestoreDefaults{});
  EXPECT_FALSE(settings().fullscreen);
  EXPECT_FALSE(settings().bloom);
  EXPECT_FLOAT_EQ(settings().music_volume, 0.8f);
  EXPECT_EQ(settings().loadout, std::vector<std::string>{"meteor"});
  EXPECT_EQ(value_of(SettingKey::FullScreen), "Off");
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
  ASSERT_EQ(*world().get<SettingKey>(row), SettingKey::Bloom);
  world().insert(row, HoverNow{});
  frame();
  EXPECT_EQ(hint(), setting_info(SettingKey::Bloom).help);
  unhover(row);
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
  EXPECT_EQ(shown_tabs(), "2");
  input->keys.press(engine::input::KeyCode::Escape);
  frame();
  EXPECT_FALSE(overlay_shown());
}

}  // namespace
}  // namespace kestrune::ui::settings
