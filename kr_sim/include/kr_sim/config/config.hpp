#pragma once
// Everything of the game configuration in one include.
#include "kr_sim/config/ability.hpp"
#include "kr_sim/config/attack.hpp"
#include "kr_sim/config/codex.hpp"
#include "kr_sim/config/common.hpp"
#include "kr_sim/config/enemy.hpp"
#include "kr_sim/config/game_config.hpp"
#include "kr_sim/config/level.hpp"
#include "kr_sim/config/load.hpp"
#include "kr_sim/config/special.hpp"
#include "kr_sim/config/synergy.hpp"
#include "kr_sim/config/tower.hpp"
#include "kr_sim/config/wave.hpp"
