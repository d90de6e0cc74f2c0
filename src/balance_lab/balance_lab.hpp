#pragma once
// The place for balance experiments; it adds nothing to a shipped game.
#include "engine/app/app.hpp"

namespace kestrune::balance_lab {

class BalanceLabPlugin final : public engine::app::Plugin {
 public:
  void build(engine::app::App&) override {}
};

}  // namespace kestrune::balance_lab
