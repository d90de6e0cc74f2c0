/*
 * Declares the systems that UiPlugin schedules, which meet in one UiContext. In PostUpdate,
 * track_nodes attaches entities first, then styles, children and texts are copied into the tree,
 * and layout_nodes turns the tree into ComputedNode values. In PreUpdate, update_pointer picks
 * over the tree as the last layout left it.
 */
#pragma once
// Internal: the systems of UiPlugin.
#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/ui/ui_plugin.hpp"

namespace engine::ui {

// Takes commands because it inserts a ComputedNode on each new node.
void track_nodes(ecs::Query<ecs::Entity, const Node&, ecs::Added<Node>> added,
                 ecs::RemovedComponents<Node> removed, ecs::Query<ecs::Entity, const Node&> all,
                 ecs::ResMut<UiContext> context, ecs::Commands commands);
void sync_styles(ecs::Query<ecs::Entity, const Node&, ecs::Changed<Node>> changed,
                 ecs::ResMut<UiContext> context);
// Needs the nodes attached first, or new children would be left out of the lists.
void sync_children(
    ecs::Query<ecs::Entity, const hierarchy::Children&, ecs::Changed<hierarchy::Children>> changed,
    ecs::Query<ecs::Entity, const hierarchy::Parent&, ecs::Added<Node>> added_children,
    ecs::Query<const hierarchy::Children&> children, ecs::RemovedComponents<hierarchy::Children> emptied,
    ecs::ResMut<UiContext> context);
// Fonts and server are optional, so texts still sync in an app without assets.
void sync_texts(
    ecs::Query<ecs::Entity, ecs::Changed<Text>> changed_text,
    ecs::Query<ecs::Entity, ecs::Changed<TextFont>> changed_font,
    ecs::Query<ecs::Entity, ecs::Changed<TextBlock>> changed_block,
    ecs::Query<const Text&, ecs::Optional<const TextFont&>, ecs::Optional<const TextBlock&>> texts,
    ecs::RemovedComponents<Text> removed, std::optional<ecs::Res<assets::Assets<assets::FontBytes>>> fonts,
    std::optional<ecs::Res<assets::AssetServer>> server, ecs::ResMut<UiContext> context);
void layout_nodes(ecs::ResMut<UiContext> context, ecs::Res<UiScale> scale, ecs::Res<UiTarget> target,
                  ecs::Query<ComputedNode&> computed);
// Input is optional; the pointer state is then left at its defaults.
void update_pointer(ecs::ResMut<UiContext> context, std::optional<ecs::Res<input::InputState>> input,
                    ecs::Query<ecs::Entity, Interaction&> interactions,
                    ecs::Query<ecs::Entity, RelativeCursorPosition&> relative,
                    ecs::ResMut<UiPointer> pointer);
// Registers the look sync between sync_children and layout_nodes.
void add_look_sync(app::App& app);

}  // namespace engine::ui
