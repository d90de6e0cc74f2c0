#pragma once
// The plugin that assembles the interface: its resources, start-up chain and per-frame chain.
#include "engine/prelude.hpp"

namespace kestrune::ui {

// The slots of the interface's per-frame chain, in order; each interface system joins one.
enum class UiChain {
  scale,
  pointer,
  clicks,
  hotkeys,
  hover_scale,
  screen_roots,
  level_select,
  results,
  setting_values,
  hud_texts,
  build_cards,
  wave_preview,
  boss_bar,
  loadout,
  twists,
  tooltip,
  branches,
  upgrade_button,
  ability_bar,
  style,
};

// The start-up slots: the assets first, then the screens and the HUD that use them.
enum class UiStartup { assets, screens };

class GameUiPlugin final : public engine::app::Plugin {
 public:
  void build(engine::app::App& app) override;
};

}  // namespace kestrune::ui
