#pragma once
// A small game screen that changes every frame the ways the game's do (numbers rising and
// fading, spawned and dropped; texts, hiding, stacking, scrolling, scaling, animated gradients,
// moved children), kept as plain data too, so a tree made from scratch in the same state can be
// compared with the one that followed the changes.
#include "engine/ui/tree.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::ui::testing {

class ChangingScreen {
 public:
  // Odd icons show `picture`; the others the default image.
  ChangingScreen(UiTree& tree, assets::Handle<render::Image> picture) : tree_(tree), picture_(std::move(picture)) {
    Node root;
    root.position_type = PositionType::Absolute;
    root.left = root.right = root.top = root.bottom = Val::px(0);
    root.padding = UiRect::all(Val::px(10));
    root.column_gap = Val::px(8);
    const int screen = add(-1, root);
    for (int p = 0; p < 3; ++p) panels_.push_back(panel(screen, p));
  }

  // Applies frame `frame`'s changes to the plain data and to the tree.
  void step(int frame) {
    for (std::size_t k = 0; k < numbers_.size(); ++k) {
      const int n = numbers_[k];
      const float t = static_cast<float>(frame + static_cast<int>(k) * 5);
      at(n).style.left = Val::px(100.0f + 37.3f * static_cast<float>(k) + 0.13f * t);
      at(n).style.top = Val::px(400.0f - 1.4f * t);
      set_style(n);
      at(n).look.text_paint.color.a = 1.0f - static_cast<float>((frame + static_cast<int>(k)) % 10) * 0.1f;
      flush_look(n);
    }
    if (frame % 4 == 0) numbers_.push_back(number(frame));
    if (frame % 6 == 3 && !numbers_.empty()) {
      drop(numbers_.front());
      numbers_.erase(numbers_.begin());
    }
    if (frame % 5 == 1) set_text(pick(labels_, frame / 5), std::to_string(frame * 7) + " gold");
    if (frame % 13 == 2) {
      at(panels_[1]).look.hidden = !at(panels_[1]).look.hidden;
      flush_look(panels_[1]);
    }
    if (frame % 17 == 5) {
      Node& style = at(panels_[2]).style;
      style.display = style.display == Display::None ? Display::Flex : Display::None;
      set_style(panels_[2]);
    }
    if (frame % 9 == 4) {
      const int b = pick(buttons_, frame);
      at(b).look.z_index.value = frame % 3 - 1;
      flush_look(b);
    }
    if (frame % 7 == 6) {
      at(panels_[0]).look.scroll.offset.y = static_cast<float>(frame % 30);
      flush_look(panels_[0]);
    }
    if (frame % 11 == 8) {
      at(buttons_[3]).look.transform.scale = glm::vec2(1.0f + static_cast<float>(frame % 4) * 0.1f);
      flush_look(buttons_[3]);
    }
    if (frame % 3 == 0) {
      at(panels_[1]).look.gradient.gradients.front().linear.stops.front().color.r =
          static_cast<float>(frame % 50) / 50.0f;
      flush_look(panels_[1]);
    }
    if (frame % 19 == 10) move_button(frame);
  }

  // A tree made from scratch in the screen's state, in the same order of making; `ids` maps the
  // followed tree's ids to its own.
  void rebuild(UiTree& fresh, std::vector<UiTree::Id>& ids) const {
    ids.clear();
    for (const Model& m : nodes_) {
      if (!m.alive) continue;
      const UiTree::Id id = fresh.create();
      if (m.id >= ids.size()) ids.resize(m.id + 1, UiTree::none);
      ids[m.id] = id;
      fresh.set_style(id, m.style);
      if (m.text) fresh.set_text(id, *m.text);
      fresh.look(id) = m.look;
    }
    for (const Model& m : nodes_) {
      if (!m.alive || m.children.empty()) continue;
      std::vector<UiTree::Id> children;
      for (int c : m.children) children.push_back(ids[nodes_[static_cast<std::size_t>(c)].id]);
      fresh.set_children(ids[m.id], children);
    }
  }

  // Every shown node that draws from an image, for lookups that answer differently over time.
  const std::vector<int>& icons() const { return icons_; }
  UiTree::Id id(int model) const { return nodes_[static_cast<std::size_t>(model)].id; }

 private:
  struct Model {
    bool alive = true;
    UiTree::Id id = UiTree::none;
    int parent = -1;
    Node style;
    std::vector<int> children;
    std::optional<TextContent> text;
    NodeLook look;
  };

  static Color srgb(float r, float g, float b, float a = 1) { return Color::srgb(r, g, b, a); }

  int add(int parent, const Node& style) {
    const int n = static_cast<int>(nodes_.size());
    Model& m = nodes_.emplace_back();
    m.id = tree_.create();
    m.parent = parent;
    m.style = style;
    tree_.set_style(m.id, style);
    if (parent >= 0) {
      nodes_[static_cast<std::size_t>(parent)].children.push_back(n);
      set_children(parent);
    }
    return n;
  }

  Model& at(int n) { return nodes_[static_cast<std::size_t>(n)]; }
  static int pick(const std::vector<int>& from, int k) { return from[static_cast<std::size_t>(k) % from.size()]; }

  void set_style(int n) { tree_.set_style(at(n).id, at(n).style); }

  void set_children(int n) {
    std::vector<UiTree::Id> ids;
    for (int c : at(n).children) ids.push_back(at(c).id);
    tree_.set_children(at(n).id, ids);
  }

  void set_text(int n, std::string value) {
    Model& m = nodes_[static_cast<std::size_t>(n)];
    TextContent content = m.text.value_or(TextContent{});
    content.value = std::move(value);
    m.text = content;
    tree_.set_text(m.id, content);
  }

  int label(int parent, std::string value, float size) {
    const int n = add(parent, Node{});
    nodes_[static_cast<std::size_t>(n)].text = TextContent{std::move(value), text::default_font, size};
    tree_.set_text(id(n), *nodes_[static_cast<std::size_t>(n)].text);
    write_look(n).text_paint.color = srgb(0.93f, 0.89f, 0.82f);
    flush_look(n);
    labels_.push_back(n);
    return n;
  }

  // The plain data first, then the tree, as the UI systems copy components.
  NodeLook& write_look(int n) { return at(n).look; }
  void flush_look(int n) { tree_.look(id(n)) = at(n).look; }

  int panel(int parent, int index) {
    Node style;
    style.width = Val::px(260);
    style.flex_direction = FlexDirection::Column;
    style.padding = UiRect::all(Val::px(8));
    style.border = UiRect::all(Val::px(1.5f));
    style.row_gap = Val::px(4);
    if (index == 0) {
      style.height = Val::px(150);
      style.overflow = Overflow::scroll_y();
    }
    const int n = add(parent, style);
    NodeLook& l = write_look(n);
    l.gradient.gradients.emplace_back(LinearGradient{
        3.14159265f, {{srgb(0.13f, 0.11f, 0.10f), Val::percent(0)}, {srgb(0.07f, 0.06f, 0.05f), Val::percent(100)}}});
    l.border_color = BorderColor::all(srgb(0.5f, 0.4f, 0.25f));
    l.radius = BorderRadius::all(8);
    l.shadow = BoxShadow{srgb(0, 0, 0, 0.55f), {0, 4}, 0, 14};
    if (index == 2) l.outline = Outline{2, 2, srgb(0.95f, 0.77f, 0.36f)};
    flush_look(n);
    label(n, "Panel " + std::to_string(index + 1), 14);
    for (int b = 0; b < 5; ++b) buttons_.push_back(button(n, index * 5 + b));
    return n;
  }

  int button(int parent, int index) {
    Node style;
    style.align_items = AlignItems::Center;
    style.column_gap = Val::px(6);
    style.padding = UiRect::px(8, 8, 3, 3);
    const int n = add(parent, style);
    write_look(n).background.color = srgb(0.21f, 0.18f, 0.15f);
    write_look(n).radius = BorderRadius::all(6);
    flush_look(n);
    Node icon;
    icon.width = icon.height = Val::px(14);
    const int image = add(n, icon);
    write_look(image).image = ImageNode{};
    if (index % 2 == 1) write_look(image).image->image = picture_;
    flush_look(image);
    icons_.push_back(image);
    label(n, "Upgrade " + std::to_string(index), 12);
    // A dot after the label, moved by the label's new widths.
    Node pip;
    pip.width = Val::px(4);
    pip.height = Val::px(8);
    const int dot = add(n, pip);
    write_look(dot).background.color = srgb(0.52f, 0.8f, 0.43f);
    flush_look(dot);
    return n;
  }

  int number(int frame) {
    Node style;
    style.position_type = PositionType::Absolute;
    const int n = add(-1, style);
    // Few values, so numbers repeat each other's strings at the same and at other sizes.
    nodes_[static_cast<std::size_t>(n)].text =
        TextContent{std::to_string(frame * 13 % 40), text::default_font, frame % 3 == 0 ? 20.0f : 15.0f};
    tree_.set_text(id(n), *nodes_[static_cast<std::size_t>(n)].text);
    NodeLook& l = write_look(n);
    l.text_paint = {srgb(1.0f, 0.45f, 0.3f), glm::vec2(4, 4), Color::linear(0, 0, 0, 0.75f)};
    l.global_z_index = GlobalZIndex{-10};
    flush_look(n);
    return n;
  }

  void drop(int n) {
    nodes_[static_cast<std::size_t>(n)].alive = false;
    tree_.destroy(id(n));
  }

  // A button moves to the next panel, as a list sorted anew would move it.
  void move_button(int frame) {
    const int b = buttons_[static_cast<std::size_t>(frame) % buttons_.size()];
    Model& m = nodes_[static_cast<std::size_t>(b)];
    std::vector<int>& from = nodes_[static_cast<std::size_t>(m.parent)].children;
    std::erase(from, b);
    set_children(m.parent);
    const std::size_t at = (static_cast<std::size_t>(std::find(panels_.begin(), panels_.end(), m.parent) - panels_.begin()) + 1) % panels_.size();
    m.parent = panels_[at];
    nodes_[static_cast<std::size_t>(m.parent)].children.push_back(b);
    set_children(m.parent);
  }

  UiTree& tree_;
  assets::Handle<render::Image> picture_;
  std::vector<Model> nodes_;
  std::vector<int> panels_, buttons_, labels_, icons_, numbers_;
};

}  // namespace engine::ui::testing
