/*
 * Asks the asset server for the interface's fonts and icons and publishes the handles as the
 * UiAssets resource. A name from icon_names serves both as the file stem under icons/ and as the
 * map key, so icon_image must be asked with exactly that name, prefix included.
 */
#include "ui/theme/ui_assets.hpp"

#include <array>

#include "engine/ui/style.hpp"

namespace kestrune::ui::theme {

using namespace engine::prelude;

namespace {

// Each name needs a matching .png file. The size is written out: an extra entry does not compile
// without raising it, and a removed one without lowering it leaves an empty name at the end.
constexpr std::array<std::string_view, 40> fixed_icons = {
    "lives",        "gold",         "score",        "wave",          "speed",        "settings",
    "pause",        "play",         "upgrade",      "sell",          "target",       "close",
    "star",         "lock",         "exit",         "back",          "trophy",       "defeat",
    "hourglass",    "castle",       "info",         "flying",        "trait_armor",  "trait_shield",
    "trait_regen",  "trait_heal",   "trait_brood",  "trait_rage",    "trait_ghost",  "trait_burrow",
    "trait_freeze", "trait_disable", "trait_embers", "trait_boss",   "trait_ward",   "trait_evasive",
    "trait_plated", "trait_warded", "codex",        "challenge"};

}  // namespace

std::vector<std::string> icon_names(const kr_sim::config::GameConfig& config) {
  std::vector<std::string> names(fixed_icons.begin(), fixed_icons.end());
  // The prefixes keep a tower, an enemy and an ability with the same id apart.
  for (const auto& tower : config.towers) names.push_back("tower_" + tower.id);
  for (const auto& enemy : config.enemies) names.push_back("enemy_" + enemy.id);
  for (const auto& ability : config.abilities) names.push_back("ability_" + ability.id);
  return names;
}

ImageHandle icon_image(const UiAssets& assets, std::string_view name) {
  // The map is keyed by std::string, so the view is copied into one for the lookup.
  const auto it = assets.icons.find(std::string(name));
  return it == assets.icons.end() ? engine::ui::default_image() : it->second;
}

void load_ui_assets(Res<engine::assets::AssetServer> server, Res<state::LoadedConfig> config,
                    Commands commands) {
  UiAssets assets;
  assets.title_font = server->load<engine::assets::FontBytes>("fonts/Cinzel-Bold.ttf");
  assets.heavy_font = server->load<engine::assets::FontBytes>("fonts/Cinzel-Black.ttf");
  assets.body_font = server->load<engine::assets::FontBytes>("fonts/Inter-Medium.ttf");
  assets.bold_font = server->load<engine::assets::FontBytes>("fonts/Inter-Bold.ttf");
  for (auto& name : icon_names(**config)) {
    // The path is built before the name is moved into the map. On a duplicate name emplace keeps
    // the first handle.
    auto handle = server->load<engine::render::Image>("icons/" + name + ".png");
    assets.icons.emplace(std::move(name), std::move(handle));
  }
  commands.insert_resource(std::move(assets));
}

}  // namespace kestrune::ui::theme
