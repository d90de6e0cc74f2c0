/*
 * Groups the action types that act on waves, towers and abilities during battle.
 */
#include "ui/actions/ui_action.hpp"

namespace kestrune::ui {

bool UiAction::is_in_battle() const {
  return is<StartWave>() || is<SelectBuild>() || is<UpgradeTower>() || is<ChooseBranch>() || is<UseAbility>() ||
         is<SellTower>() || is<CycleTargeting>();
}

}  // namespace kestrune::ui
