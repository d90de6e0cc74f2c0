/*
 * Tags HUD nodes with small component types so that update systems can query for them instead of
 * keeping entity handles. A HudText's kind picks the string that hud_text builds for its node,
 * while the index and id fields tie a node to its ability, boss bar marker or tower.
 */
#pragma once
// The markers by which the HUD's updaters find their nodes.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrune::ui::hud {

struct HudRoot {};

enum class HudTextKind : std::uint8_t {
  Lives = 0,
  Gold = 1,
  Score = 2,
  LevelTitle = 3,
  WaveCounter = 4,
  WaveStatus = 5,
  Speed = 6,
  Fps = 7,
  WaveButton = 8,
  TowerName = 9,
  TowerLevel = 10,
  TowerStats = 11,
  UpgradePreview = 12,
  Targeting = 13,
  UpgradeLabel = 14,
  SellLabel = 15,
};

// Has to match HudTextKind, whose values run from 0 to 15 without a gap: a new kind needs this
// raised as well.
inline constexpr std::size_t hud_text_kind_count = 16;

struct HudText {
  HudTextKind kind = HudTextKind::Lives;
};

struct TwistText {};
struct WavePreviewRow {};
struct BossBar {};
struct BossBarTitle {};
struct BossBarFill {};
struct BossBarShield {};
struct BossBarMarker {
  std::size_t index = 0;
};
struct TowerPanel {};
struct TowerPanelIcon {};
struct UpgradeRow {};
struct UpgradeButton {};
struct BranchChoice {};
struct AbilityBarPanel {};
struct AbilityButton {
  std::size_t ability = 0;
};
struct AbilityHotkey {
  std::size_t ability = 0;
};
struct AbilityCooldown {
  std::size_t ability = 0;
};
struct AbilityCooldownText {
  std::size_t ability = 0;
};
struct BuildCard {
  std::string tower;
};
struct BuildCardHotkey {
  std::string tower;
};
struct BuildCardCost {
  std::string tower;
};
struct StartWaveButton {};
struct Tooltip {};
struct TooltipText {};

}  // namespace kestrune::ui::hud

namespace kestrune::ui::synergy {

// The synergy line of the tower panel.
struct SynergyPanelText {};

}  // namespace kestrune::ui::synergy
