/*
 * Creates the UI's shared resources and orders its systems: pointer states go in PreUpdate, while
 * PostUpdate copies node entities into the retained tree and lays it out, after visibility has
 * been propagated.
 */
#include "engine/ui/ui_plugin.hpp"

#include "engine/transform/transform_plugin.hpp"
#include "ui/ui_systems.hpp"

namespace engine::ui {

void UiPlugin::build(app::App& app) {
  app.init_resource<UiContext>();
  app.init_resource<UiScale>();
  app.init_resource<UiTarget>();
  app.init_resource<UiPointer>();
  app.add_systems(app::PreUpdate, ecs::system(update_pointer).in_set(UiSystems::Pointer));
  app.add_systems(app::PostUpdate, ecs::chain(track_nodes, sync_styles, sync_children, sync_texts)
                                       .in_set(UiSystems::Layout)
                                       .after(transform::VisibilitySystems::propagate));
  add_look_sync(app);
  // Kept after sync_texts so that layout measures this frame's texts.
  app.add_systems(app::PostUpdate, ecs::system(layout_nodes).in_set(UiSystems::Layout).after(sync_texts));
}

}  // namespace engine::ui
