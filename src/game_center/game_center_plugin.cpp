#include "game_center/game_center_plugin.hpp"

#include "game_center/victory_systems.hpp"

namespace kestrune {

using namespace engine::prelude;

namespace {

void sign_in_to_game_center() {}

// Reads what a platform service would need; there is none here.
void sync_platform_achievements(Res<save::SaveData>, Res<GameCenterSync>) {}

}  // namespace

void GameCenterPlugin::build(App& app) {
  app.init_resource<GameCenterSync>();
  app.add_systems(Startup, sign_in_to_game_center);
  app.add_systems(Update, chain(award_all_stars, sync_platform_achievements));
}

}  // namespace kestrune
