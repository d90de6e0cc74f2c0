#pragma once
// The UI as entities: a node is an entity with a Node (and the looks of style.hpp, text.hpp and
// interaction.hpp), in the Parent/Children hierarchy. UiPlugin keeps the retained tree in step,
// lays it out in PostUpdate, writes ComputedNode back, and updates interaction states from the
// cursor in PreUpdate (from the layout of the frame before, which is what was on screen).
#include "engine/app/app.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/entity_table.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/tree.hpp"

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace engine::ui {

// The global UI scale: every px length of the interface is multiplied by it.
struct UiScale {
  float value = 1;
  friend bool operator==(const UiScale&, const UiScale&) = default;
};

// The surface the UI is laid out for and drawn on; the window layer keeps it in step.
struct UiTarget {
  glm::uvec2 physical_size{1280, 720};
  float scale_factor = 1;  // the window's: physical pixels per logical pixel
  friend bool operator==(const UiTarget&, const UiTarget&) = default;
};

// Whether the pointer is over the UI, so the world can ignore clicks that the UI takes.
struct UiPointer {
  bool over_ui = false;
  friend bool operator==(const UiPointer&, const UiPointer&) = default;
};

// Where the cursor is on a node that carries this: 0..1 across its box, and whether it is over it
// (inside the box and its clips, with nothing blocking above).
struct RelativeCursorPosition {
  std::optional<glm::vec2> normalized;
  bool over = false;
  friend bool operator==(const RelativeCursorPosition&, const RelativeCursorPosition&) = default;
};

enum class UiSystems { Pointer, Layout };

// The UI layer's state: fonts, the retained tree and which entity is which node.
class UiContext {
 public:
  UiContext();
  text::FontLibrary& fonts() { return *fonts_; }
  UiTree& tree() { return *tree_; }
  const UiTree& tree() const { return *tree_; }
  // The node of an entity, or UiTree::none.
  UiTree::Id node(ecs::Entity entity) const;
  ecs::Entity entity(UiTree::Id id) const;

  UiTree::Id attach(ecs::Entity entity);
  void detach(ecs::Entity entity);
  // The library id of a font asset; none while it is loading.
  std::optional<text::FontId> font(const assets::Handle<assets::FontBytes>& handle,
                                   const assets::FontBytes* bytes, bool failed);
  std::vector<ecs::Entity>& pending_texts() { return pending_texts_; }

 private:
  std::unique_ptr<text::FontLibrary> fonts_;
  std::unique_ptr<UiTree> tree_;
  // The sync systems look nodes up per change.
  ecs::EntityTable<UiTree::Id> nodes_;
  std::vector<ecs::Entity> entities_;
  std::unordered_map<assets::AssetId, text::FontId> fonts_by_asset_;
  std::vector<ecs::Entity> pending_texts_;
};

class UiPlugin final : public app::Plugin {
 public:
  void build(app::App& app) override;
};

// Scrolls the scrolling node under the cursor by the wheel (48 px a line). Not added by UiPlugin,
// since screens may scroll their own way; add it to PreUpdate after UiSystems::Pointer to use it.
void scroll_under_cursor(ecs::World& world);

}  // namespace engine::ui
