#pragma once
// Runs outside the campaign: the requests a gauntlet screen would make. Nothing starts one yet.
#include "engine/prelude.hpp"

namespace kestrune::ui::gauntlet {

struct GauntletRequests {
  bool start_requested = false;
};

class GauntletPlugin final : public engine::app::Plugin {
 public:
  void build(engine::app::App& app) override { app.init_resource<GauntletRequests>(); }
};

}  // namespace kestrune::ui::gauntlet
