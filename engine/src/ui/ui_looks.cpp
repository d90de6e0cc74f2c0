// Copies the look components of node entities into the retained tree when they change.
#include "ui/ui_systems.hpp"

#include "engine/ecs/param_bundle.hpp"
#include "engine/transform/transform.hpp"

namespace engine::ui {
namespace {

using ecs::Entity;

template <class C>
void apply(NodeLook& look, const C* c);

template <>
void apply(NodeLook& l, const BackgroundColor* c) {
  l.background = c ? *c : BackgroundColor{};
}
template <>
void apply(NodeLook& l, const BackgroundGradient* c) {
  l.gradient = c ? *c : BackgroundGradient{};
}
template <>
void apply(NodeLook& l, const BorderColor* c) {
  l.border_color = c ? *c : BorderColor{};
}
template <>
void apply(NodeLook& l, const BorderRadius* c) {
  l.radius = c ? *c : BorderRadius{};
}
template <>
void apply(NodeLook& l, const Outline* c) {
  l.outline = c ? std::optional<Outline>(*c) : std::nullopt;
}
template <>
void apply(NodeLook& l, const BoxShadow* c) {
  l.shadow = c ? std::optional<BoxShadow>(*c) : std::nullopt;
}
template <>
void apply(NodeLook& l, const ImageNode* c) {
  l.image = c ? std::optional<ImageNode>(*c) : std::nullopt;
}
template <>
void apply(NodeLook& l, const ZIndex* c) {
  l.z_index = c ? *c : ZIndex{};
}
template <>
void apply(NodeLook& l, const GlobalZIndex* c) {
  l.global_z_index = c ? std::optional<GlobalZIndex>(*c) : std::nullopt;
}
template <>
void apply(NodeLook& l, const UiTransform* c) {
  l.transform = c ? *c : UiTransform{};
}
template <>
void apply(NodeLook& l, const ScrollPosition* c) {
  l.scroll = c ? *c : ScrollPosition{};
}
template <>
void apply(NodeLook& l, const Pickable* c) {
  l.pickable = c ? std::optional<Pickable>(*c) : std::nullopt;
}
template <>
void apply(NodeLook& l, const FocusPolicy* c) {
  l.focus = c ? std::optional<FocusPolicy>(*c) : std::nullopt;
}
template <>
void apply(NodeLook& l, const Interaction* c) {
  l.interactive = c != nullptr;
}
template <>
void apply(NodeLook& l, const TextColor* c) {
  l.text_paint.color = c ? c->color : render::Color::white();
}
template <>
void apply(NodeLook& l, const TextShadow* c) {
  l.text_paint.shadow_offset = c ? std::optional<glm::vec2>(c->offset) : std::nullopt;
  l.text_paint.shadow_color = c ? c->color : render::Color::transparent();
}
template <>
void apply(NodeLook& l, const transform::InheritedVisibility* c) {
  l.hidden = c && !c->visible;
}

// What one look component's sync reads: its changes, its removals, and nodes new this frame.
template <class C>
struct LookChanges {
  ecs::Query<Entity, const C&, ecs::Changed<C>> changed;
  ecs::Query<Entity, const C&, ecs::Added<Node>> new_nodes;
  ecs::RemovedComponents<C> removed;
  ecs::Query<const C&> all;
};

// Every 3D entity has a visibility too; the scan walks the nodes' instead of all of them.
template <>
struct LookChanges<transform::InheritedVisibility> {
  using C = transform::InheritedVisibility;
  ecs::Query<Entity, const C&, ecs::Changed<C>, ecs::With<Node>> changed;
  ecs::Query<Entity, const C&, ecs::Added<Node>> new_nodes;
  ecs::RemovedComponents<C> removed;
  ecs::Query<const C&> all;
};

}  // namespace
}  // namespace engine::ui

template <class C>
struct engine::ecs::SystemParam<engine::ui::LookChanges<C>>
    : engine::ecs::ParamBundle<engine::ui::LookChanges<C>, decltype(engine::ui::LookChanges<C>::changed),
                               decltype(engine::ui::LookChanges<C>::new_nodes), engine::ecs::RemovedComponents<C>,
                               engine::ecs::Query<const C&>> {};

namespace engine::ui {
namespace {

template <class C>
void sync_look(UiContext& ui, LookChanges<C>& look) {
  for (Entity e : look.removed.read()) {
    const UiTree::Id id = ui.node(e);
    if (id != UiTree::none && !look.all.contains(e)) apply<C>(ui.tree().look(id), nullptr);
  }
  for (auto [e, c] : look.changed) {
    if (const UiTree::Id id = ui.node(e); id != UiTree::none) apply<C>(ui.tree().look(id), &c);
  }
  // A component that came before its Node: its change was seen while the entity had no node yet.
  for (auto [e, c] : look.new_nodes) {
    if (const UiTree::Id id = ui.node(e); id != UiTree::none) apply<C>(ui.tree().look(id), &c);
  }
}

// One system for every look component: each writes its own fields of the looks, so the order
// among them changes nothing, and a system of its own each cost more than the syncing.
template <class... C>
void sync_looks(ecs::ResMut<UiContext> context, LookChanges<C>... looks) {
  UiContext& ui = *context;
  (sync_look(ui, looks), ...);
}

}  // namespace

void add_look_sync(app::App& app) {
  app.add_systems(app::PostUpdate,
                  ecs::system(sync_looks<BackgroundColor, BackgroundGradient, BorderColor, BorderRadius, Outline,
                                         BoxShadow, ImageNode, ZIndex, GlobalZIndex, UiTransform, ScrollPosition,
                                         Pickable, FocusPolicy, Interaction, TextColor, TextShadow,
                                         transform::InheritedVisibility>)
                      .in_set(UiSystems::Layout)
                      .after(sync_children)
                      .before(layout_nodes));
}

}  // namespace engine::ui

