#pragma once
// The environment variable through which a user points a program at its asset root (the folder
// that holds the asset folder), ahead of any search the program does itself.
namespace engine::assets {

inline constexpr const char* asset_root_variable = "OV_ASSET_ROOT";

}  // namespace engine::assets
