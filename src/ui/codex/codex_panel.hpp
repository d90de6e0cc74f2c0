#pragma once
// The codex overlay: a backdrop with one panel of the star account and a card per branch,
// rebuilt while the codex is open whenever the screen or the save changes.
#include <cstddef>

#include "engine/prelude.hpp"
#include "engine/render/color.hpp"
#include "kr_sim/config/codex.hpp"
#include "save/save_data.hpp"
#include "state/resources.hpp"
#include "ui/screens/ui_screen.hpp"
#include "ui/theme/ui_assets.hpp"

namespace kestrune::ui::codex {

struct CodexBackdrop {};
struct CodexPanel {};

// Start-up: the hidden backdrop and its empty panel.
void spawn_codex_overlay(engine::prelude::Commands commands);

void build_codex_panel(engine::prelude::Res<screens::UiScreen> screen, engine::prelude::Res<save::SaveData> save,
                       engine::prelude::Res<state::LoadedConfig> config, engine::prelude::Res<theme::UiAssets> assets,
                       engine::prelude::Query<engine::prelude::Entity, engine::prelude::With<CodexPanel>> panels,
                       engine::prelude::Commands commands);

struct RankContext {
  bool owned = false;
  bool next = false;
  bool affordable = false;
  engine::render::Color branch_color;
  std::size_t index = 0;
  const theme::UiAssets* assets = nullptr;
  const kr_sim::config::CodexRank* rank = nullptr;
};

// Fills one rank row: its medallion, name and description, and "Owned" or the cost.
void codex_rank_row(engine::prelude::Entity row, engine::prelude::Commands& commands, const RankContext& context);

// "I" to "V" for the first five ranks, "?" beyond.
const char* rank_numeral(std::size_t index);

}  // namespace kestrune::ui::codex
