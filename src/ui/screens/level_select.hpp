#pragma once
// The campaign page: difficulty, the codex button, the acts with their level cards and challenge
// rows, and the ability loadout; rebuilt whole when its inputs change.
#include <cstdint>
#include <string>

#include "engine/prelude.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/text.hpp"
#include "save/save_data.hpp"
#include "state/resources.hpp"
#include "ui/screens/menu_screens.hpp"
#include "ui/screens/ui_screen.hpp"
#include "ui/theme/ui_assets.hpp"

namespace kestrune::ui::screens {

// The full hint of a challenge button, shown in the page's hint line while it is hovered.
struct ChallengeHint {
  std::string text;
};
struct ChallengeHintText {};

inline constexpr const char* default_challenge_hint =
    "Beat a level to open its challenges below it. Each challenge won is a star for the Codex.";

void refresh_level_select(engine::prelude::Res<UiScreen> screen, engine::prelude::Res<save::SaveData> save,
                          engine::prelude::Res<state::LevelState> level,
                          engine::prelude::Res<save::GameSettings> settings,
                          engine::prelude::Res<state::LoadedConfig> config,
                          engine::prelude::Res<theme::UiAssets> assets,
                          engine::prelude::Query<engine::prelude::Entity, engine::prelude::With<LevelSelectContent>> content,
                          engine::prelude::Commands commands);

void build_level_select(const theme::UiAssets& assets, const save::SaveData& save,
                        const kr_sim::config::GameConfig& config, std::uint8_t difficulty,
                        const save::GameSettings& settings, engine::prelude::Entity content,
                        engine::prelude::Commands& commands);

// Three star icons of `size` px under `parent`, the first `stars` gold.
void star_row(engine::ecs::ChildBuilder& parent, const theme::UiAssets& assets, std::uint8_t stars, float size);

// The hovered challenge's hint in the hint line, or the default hint.
void update_challenge_hint(
    engine::prelude::Query<engine::ui::Text&, engine::prelude::With<ChallengeHintText>> lines,
    engine::prelude::Query<const engine::ui::Interaction&, const ChallengeHint&> buttons);

}  // namespace kestrune::ui::screens
