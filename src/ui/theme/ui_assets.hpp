#pragma once
// The interface's fonts and icons, loaded once at start-up.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/formats.hpp"
#include "engine/assets/handle.hpp"
#include "engine/assets/server.hpp"
#include "engine/prelude.hpp"
#include "engine/render/image.hpp"
#include "kr_sim/config/game_config.hpp"
#include "state/resources.hpp"

namespace kestrune::ui::theme {

using FontHandle = engine::assets::Handle<engine::assets::FontBytes>;
using ImageHandle = engine::assets::Handle<engine::render::Image>;

struct UiAssets {
  FontHandle title_font;  // display bold
  FontHandle heavy_font;  // display black
  FontHandle body_font;   // body medium
  FontHandle bold_font;   // body bold
  std::unordered_map<std::string, ImageHandle> icons;
};

// Every icon name the interface asks for: the fixed ones, then one per tower, enemy and
// ability of the configuration, in its order.
std::vector<std::string> icon_names(const kr_sim::config::GameConfig& config);

// The handle loaded under `name`, or the UI layer's default image for a name never loaded.
ImageHandle icon_image(const UiAssets& assets, std::string_view name);

// Start-up: asks for the four fonts and every icon, and inserts UiAssets.
void load_ui_assets(engine::prelude::Res<engine::assets::AssetServer> server,
                    engine::prelude::Res<state::LoadedConfig> config, engine::prelude::Commands commands);

}  // namespace kestrune::ui::theme
