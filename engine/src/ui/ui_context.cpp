/*
 * Ties entities to tree nodes in both directions, and font assets to font ids. attach() and
 * detach() change both mappings together with the tree, so node() and entity() agree; an unknown
 * key gives none or the placeholder. font() settles each valid asset once and from then on answers
 * from its map.
 */
#include "engine/ui/ui_plugin.hpp"

#include "engine/log.hpp"

namespace engine::ui {

UiContext::UiContext()
    : fonts_(std::make_unique<text::FontLibrary>()), tree_(std::make_unique<UiTree>(*fonts_)) {}

UiTree::Id UiContext::node(ecs::Entity entity) const {
  const UiTree::Id* id = nodes_.find(entity);
  return id ? *id : UiTree::none;
}

ecs::Entity UiContext::entity(UiTree::Id id) const {
  return id < entities_.size() ? entities_[id] : ecs::Entity::placeholder();
}

UiTree::Id UiContext::attach(ecs::Entity entity) {
  if (const UiTree::Id existing = node(entity); existing != UiTree::none) return existing;
  const UiTree::Id id = tree_->create();
  nodes_.insert(entity, id);
  if (id >= entities_.size()) entities_.resize(id + 1, ecs::Entity::placeholder());
  entities_[id] = entity;
  return id;
}

void UiContext::detach(ecs::Entity entity) {
  const UiTree::Id id = node(entity);
  if (id == UiTree::none) return;
  tree_->destroy(id);
  // The tree may hand this id out again, so the slot must not keep naming the old entity.
  entities_[id] = ecs::Entity::placeholder();
  nodes_.erase(entity);
}

std::optional<text::FontId> UiContext::font(const assets::Handle<assets::FontBytes>& handle,
                                            const assets::FontBytes* bytes, bool failed) {
  if (!handle.valid()) return text::default_font;
  if (const auto found = fonts_by_asset_.find(handle.id()); found != fonts_by_asset_.end())
    return found->second;
  if (failed) {
    log::get("engine::ui")->warn("a font failed to load; its texts use the default font");
    fonts_by_asset_.emplace(handle.id(), text::default_font);
    return text::default_font;
  }
  // Neither bytes nor a failure yet: nothing is stored, so a later call can still settle the font,
  // whereas a failure is final and warned about once.
  if (!bytes) return std::nullopt;
  const text::FontLoad loaded = fonts_->add(bytes->bytes, "font asset");
  if (!loaded.ok()) log::get("engine::ui")->warn("{}; its texts use the default font", loaded.error);
  fonts_by_asset_.emplace(handle.id(), loaded.id);
  return loaded.id;
}

}  // namespace engine::ui
