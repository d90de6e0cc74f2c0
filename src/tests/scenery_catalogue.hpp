/*
 * Provides a table of named mesh factories that a caller can loop over without knowing the single
 * builders. Each row wraps one builder in a callable taking only a seed, with the colours already
 * fixed inside. Listing the rows builds no mesh; that happens when a row's callable is invoked.
 */
#pragma once
// Every scenery builder and decoration piece with sample colours, for the contact sheet and the
// benchmark.
#include "config/hex_color.hpp"
#include "visuals/decor/layered_rock.hpp"
#include "visuals/decor/pieces.hpp"
#include "visuals/flora/broadleaf.hpp"
#include "visuals/flora/rocks.hpp"
#include "visuals/flora/ruins.hpp"
#include "visuals/flora/trees.hpp"

#include <functional>
#include <string>
#include <vector>

namespace scenery_catalogue {

// An aggregate filled in member order by the rows below. A row that gives only a name and a
// callable keeps the default of the last member.
struct Entry {
  std::string name;
  // Seedless builders are wrapped too, in callables that take the seed and drop it, so that every
  // row has the same signature.
  std::function<engine::render::Mesh(std::uint32_t seed)> build;
  // Seedless pieces look the same for every seed.
  bool seeded = true;
};

// Returns a new vector on each call, so a caller may keep or change its copy. It is inline because
// several source files may include this header.
inline std::vector<Entry> entries() {
  using engine::render::Color;
  using kestrune::config::parse_hex_color;
  namespace flora = kestrune::visuals::flora;
  namespace decor = kestrune::visuals::decor;
  // Shared by the plain rock, the snowy rock and the pebbles, so the three can be compared in the
  // same stone.
  const Color stone = parse_hex_color("#8A8580");
  const Color grave_stone = Color::srgb(0.46f, 0.45f, 0.43f);
  const Color soil = Color::srgb(0.4f, 0.29f, 0.18f);
  // Rows that use the colours above capture them by value. A capture by reference would dangle as
  // soon as this function returns.
  return {
      {"rock", [=](std::uint32_t s) { return flora::rock_mesh(stone, std::nullopt, s); }},
      {"snowy rock", [=](std::uint32_t s) { return flora::rock_mesh(stone, parse_hex_color("#F2F6FA"), s); }},
      {"crystals", [](std::uint32_t s) { return flora::crystal_cluster_mesh(parse_hex_color("#8FE6FF"), s); }},
      {"blob cluster", [](std::uint32_t s) { return flora::blob_cluster_mesh(s); }},
      {"grass tuft",
       [](std::uint32_t s) { return flora::blade_tuft_mesh(parse_hex_color("#44663E"), parse_hex_color("#9AA67C"), s); }},
      {"conifer",
       [](std::uint32_t s) { return flora::conifer_mesh(parse_hex_color("#2F5A34"), parse_hex_color("#7FA860"), s); }},
      {"bare tree", [](std::uint32_t s) { return flora::bare_tree_mesh(parse_hex_color("#5A4A3C"), s); }},
      {"broadleaf", [](std::uint32_t s) { return flora::broadleaf_tree_mesh(parse_hex_color("#4F7A35"), s); }},
      {"shrub", [](std::uint32_t s) { return flora::shrub_mesh(parse_hex_color("#55803A"), s); }},
      {"cactus", [](std::uint32_t s) { return flora::cactus_mesh(parse_hex_color("#5E8A45"), s); }},
      {"ruined column",
       [](std::uint32_t s) { return flora::ruined_column_mesh(parse_hex_color("#A8A192"), parse_hex_color("#6F7F4A"), s); }},
      {"headstone", [](std::uint32_t s) { return flora::headstone_mesh(parse_hex_color("#8C8A84"), s); }},
      {"stone cross", [](std::uint32_t s) { return flora::stone_cross_mesh(parse_hex_color("#8C8A84"), s); }},
      {"grave", [=](std::uint32_t s) { return flora::grave_mesh(grave_stone, soil, s); }},
      {"layered rock", [](std::uint32_t s) { return decor::layered_rock_mesh(s); }},
      {"spires", [](std::uint32_t) { return decor::spire_cluster_mesh(); }, false},
      {"reeds",
       [](std::uint32_t) { return decor::reed_clump_mesh(parse_hex_color("#7E8A4A"), parse_hex_color("#5A3B22")); },
       false},
      {"obelisk", [](std::uint32_t) { return decor::spike_obelisk_mesh(parse_hex_color("#5A4E4A")); }, false},
      {"pebbles", [=](std::uint32_t) { return decor::pebble_cluster_mesh(stone); }, false},
      {"lily pads", [](std::uint32_t) { return decor::lily_pads_mesh(parse_hex_color("#3F7A3A")); }, false},
      {"mushrooms", [](std::uint32_t) { return decor::mushroom_cluster_mesh(); }, false},
      {"crypt", [](std::uint32_t) { return decor::crypt_mesh(); }, false},
  };
}

}  // namespace scenery_catalogue
