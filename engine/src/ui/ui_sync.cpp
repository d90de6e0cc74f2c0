// The systems that keep the retained UI tree in step with the node entities, and lay it out.
#include "ui/ui_systems.hpp"

#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/transform/transform.hpp"

#include <algorithm>
#include <unordered_set>

namespace engine::ui {

using ecs::Entity;

// Gives each new Node entity a place in the tree and takes it away when the Node is gone. The
// later sync systems look ids up with ui.node and skip entities that have none, so this has to run
// before them.
void track_nodes(ecs::Query<Entity, const Node&, ecs::Added<Node>> added,
                 ecs::RemovedComponents<Node> removed, ecs::Query<Entity, const Node&> all,
                 ecs::ResMut<UiContext> context, ecs::Commands commands) {
  UiContext& ui = *context;
  for (Entity e : removed.read()) {
    // A Node removed and added again is still in the query, so its entity isn't detached.
    if (!all.contains(e)) ui.detach(e);
  }
  for (auto [e, node] : added) {
    const UiTree::Id id = ui.attach(e);
    ui.tree().set_style(id, node);
    // The copy starts blank, so the next layout writes it even if the node's place is unchanged.
    ui.tree().republish(id);
    commands.entity(e).insert(ComputedNode{});
  }
}

// Copies edited Node values into the tree; entities without a tree node are passed over.
void sync_styles(ecs::Query<Entity, const Node&, ecs::Changed<Node>> changed,
                 ecs::ResMut<UiContext> context) {
  UiContext& ui = *context;
  for (auto [e, node] : changed) {
    if (const UiTree::Id id = ui.node(e); id != UiTree::none) ui.tree().set_style(id, node);
  }
}

// Collects the parents whose child list may differ, then rebuilds each list whole from Children.
// The order in the tree is therefore the order in the hierarchy, less the children that aren't UI
// nodes.
void sync_children(ecs::Query<Entity, const hierarchy::Children&, ecs::Changed<hierarchy::Children>> changed,
                   ecs::Query<Entity, const hierarchy::Parent&, ecs::Added<Node>> added_children,
                   ecs::Query<const hierarchy::Children&> children,
                   ecs::RemovedComponents<hierarchy::Children> emptied, ecs::ResMut<UiContext> context) {
  UiContext& ui = *context;
  std::vector<Entity> parents;
  for (auto [e, list] : changed) parents.push_back(e);
  // A child may get its Node long after it was parented. Its parent's Children doesn't change
  // then, so without this the new node would stay out of the parent's list.
  for (auto [e, parent] : added_children) parents.push_back(parent.get());
  for (Entity e : emptied.read()) parents.push_back(e);
  // Sorting brings equal entities together for unique, so a parent reported by several queries is
  // rebuilt once.
  std::sort(parents.begin(), parents.end());
  parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
  std::vector<UiTree::Id> ids;
  for (Entity parent : parents) {
    const UiTree::Id id = ui.node(parent);
    if (id == UiTree::none) continue;
    ids.clear();
    // With no Children left the ids stay empty, and set_children then empties the node's list.
    if (const auto* list = children.get(parent)) {
      for (Entity child : *list) {
        if (const UiTree::Id child_id = ui.node(child); child_id != UiTree::none) ids.push_back(child_id);
      }
    }
    ui.tree().set_children(id, ids);
  }
}

// Rebuilds the text content of nodes whose Text, TextFont or TextBlock changed, along with those
// still waiting for a font. A removed TextFont or TextBlock alone triggers nothing here, since
// only the removals of Text are read.
void sync_texts(
    ecs::Query<Entity, ecs::Changed<Text>> changed_text,
    ecs::Query<Entity, ecs::Changed<TextFont>> changed_font,
    ecs::Query<Entity, ecs::Changed<TextBlock>> changed_block,
    ecs::Query<const Text&, ecs::Optional<const TextFont&>, ecs::Optional<const TextBlock&>> texts,
    ecs::RemovedComponents<Text> removed, std::optional<ecs::Res<assets::Assets<assets::FontBytes>>> fonts,
    std::optional<ecs::Res<assets::AssetServer>> server, ecs::ResMut<UiContext> context) {
  UiContext& ui = *context;
  for (Entity e : removed.read()) {
    if (const UiTree::Id id = ui.node(e); id != UiTree::none && !texts.contains(e)) ui.tree().clear_text(id);
  }
  std::vector<Entity> dirty;
  // The swap empties the waiting list before the loop below adds to it again, so an entity stays
  // on it only while its font is unresolved.
  std::swap(dirty, ui.pending_texts());
  for (Entity e : changed_text) dirty.push_back(e);
  for (Entity e : changed_font) dirty.push_back(e);
  for (Entity e : changed_block) dirty.push_back(e);
  std::sort(dirty.begin(), dirty.end());
  dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
  for (Entity e : dirty) {
    const UiTree::Id id = ui.node(e);
    const auto found = texts.get(e);
    // A waiting entity that has lost its node or its Text is dropped here, as it isn't put back on
    // the list.
    if (id == UiTree::none || !found) continue;
    const auto& [value, font, block] = *found;
    TextContent content;
    content.value = value.value;
    if (font) {
      content.size = font->font_size;
      // The bytes are null when there is no font store or the handle isn't valid. The failed flag
      // goes along so that ui.font can tell a failed load from one still under way.
      const assets::FontBytes* bytes = fonts && font->font.valid() ? (*fonts)->get(font->font) : nullptr;
      const bool failed =
          server && font->font.valid() && (*server)->load_state(font->font) == assets::LoadState::Failed;
      const std::optional<text::FontId> resolved = ui.font(font->font, bytes, failed);
      // Until the font resolves, the text is set in the default font with font_ready false.
      content.font = resolved.value_or(text::default_font);
      content.font_ready = resolved.has_value();
      if (!resolved) ui.pending_texts().push_back(e);  // looked at again next frame
    }
    if (block) {
      content.align = block->align;
      content.wrap = block->wrap;
    }
    ui.tree().set_text(id, content);
  }
}

// Lays the tree out at the target's physical size, then copies the results of changed nodes to
// their entities. The two scales multiply: a UiScale of 1.5 on a target factor of 2 gives 3.
void layout_nodes(ecs::ResMut<UiContext> context, ecs::Res<UiScale> scale, ecs::Res<UiTarget> target,
                  ecs::Query<ComputedNode&> computed) {
  UiContext& ui = *context;
  ui.tree().update(glm::vec2(target->physical_size), scale->value * target->scale_factor);
  // Most frames move a few nodes; the others' copies are already right.
  for (const UiTree::Id id : ui.tree().changed()) {
    if (const auto node = computed.get(ui.entity(id))) {
      node.set_if_neq(ui.tree().computed(id));
    } else {
      // There is no ComputedNode to write to yet, so the node is published again and a later
      // layout can deliver the result.
      ui.tree().republish(id);
    }
  }
}

}  // namespace engine::ui
