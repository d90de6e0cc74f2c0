/*
 * Turns the laid-out UI tree into a flat list of quads, grouped into batches that each bind a
 * limited set of textures. build_draw_list swaps the last frame's lists aside and visits the nodes
 * in draw order; each node is either copied from those lists, when nothing it depends on changed,
 * or drawn anew. Drawing pushes shadow, background, gradients, image, border, text and outline in
 * that order, so later parts lie over earlier ones. The instances and textures lists grow in step,
 * one entry each per quad, and the batches cover the instances in order.
 */
#include "ui/draw_list.hpp"

#include "engine/text/glyph_atlas.hpp"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

namespace engine::ui {
namespace {

glm::vec4 rgba(const Color& c) { return {c.r, c.g, c.b, c.a}; }

class Builder {
 public:
  Builder(const UiTree& tree, const ImageLookup& images, glm::vec2 viewport, UiDrawList& out)
      : tree_(tree), images_(images), viewport_(viewport), out_(out) {}

  // Draws or copies one node; after drawing, it records where the node's part of the lists begins
  // and how long it is, so the next frame can copy it.
  void node(UiTree::Id id) {
    const NodeLook& look = tree_.look(id);
    const render::Image* looked = lookup(look);
    if (reuse_ && replay(id, look, looked)) return;
    KeptNode k;
    k.frame = out_.frame;
    k.first = static_cast<std::uint32_t>(out_.instances.size());
    k.first_run = static_cast<std::uint32_t>(out_.runs.size());
    k.image = looked;
    k.image_shown = shown(looked);
    // Taken before drawing: a start over in the middle of the node leaves it to be drawn anew.
    k.ramp_resets = out_.ramps.resets();
    k.text_epoch = out_.texts.epoch();
    keepable_ = true;
    draw(id, look, looked);
    if (!out_.keep) return;
    k.count = static_cast<std::uint32_t>(out_.instances.size()) - k.first;
    k.run_count = static_cast<std::uint32_t>(out_.runs.size()) - k.first_run;
    k.textured = std::any_of(out_.textures.begin() + k.first, out_.textures.end(),
                             [](const UiTexture& t) { return t.kind != UiTexture::Kind::None; });
    // Revision 0 marks a part that must not be copied, which replay checks for.
    k.revision = keepable_ ? tree_.revision(id) : 0;
    if (id >= out_.kept.size()) out_.kept.resize(id + 1);
    out_.kept[id] = k;
  }

  bool reuse_ = false;

 private:
  const render::Image* lookup(const NodeLook& look) const {
    if (!look.image || look.image->render_target.valid() || !look.image->image.valid() || !images_)
      return nullptr;
    return images_(look.image->image);
  }
  static bool shown(const render::Image* image) { return image && image->width != 0 && image->height != 0; }

  // Copies the node's part of the last frame's list when nothing it drew from changed.
  bool replay(UiTree::Id id, const NodeLook& look, const render::Image* looked) {
    if (id >= out_.kept.size()) return false;
    KeptNode& k = out_.kept[id];
    // The kept lists hold just the previous frame, so a record from an older frame points at
    // ranges that are gone. A node last recorded in frame 7 can be copied in frame 8, but not in
    // frame 9.
    if (k.frame + 1 != out_.frame || k.revision == 0 || k.revision != tree_.revision(id)) return false;
    // The same image object may gain or lose its size between frames, so the pointer alone does
    // not tell whether it is drawn.
    if (k.image != looked || k.image_shown != shown(looked)) return false;
    // Gradient instances store a ramp row, which means nothing once the ramps have started over.
    if (!look.gradient.gradients.empty() && k.ramp_resets != out_.ramps.resets()) return false;
    // Whole-text quads likewise hold positions in the text cache's image, valid for one epoch.
    if (k.run_count > 0 && k.text_epoch != out_.texts.epoch()) return false;
    const auto first = static_cast<std::uint32_t>(out_.instances.size());
    out_.instances.insert(out_.instances.end(), out_.kept_instances.begin() + k.first,
                          out_.kept_instances.begin() + k.first + k.count);
    out_.textures.insert(out_.textures.end(), out_.kept_textures.begin() + k.first,
                         out_.kept_textures.begin() + k.first + k.count);
    if (k.textured) {
      // Its textures may be bound at other slots of other batches now.
      for (std::uint32_t i = first; i < first + k.count; ++i)
        out_.instances[i].params.z = static_cast<float>(take_slot(out_.textures[i], i));
    } else if (k.count > 0) {
      // Without textures the copied slots are all 0 and stay right, so the count can go to the
      // last batch in one step.
      if (out_.batches.empty()) out_.batches.push_back({{}, 0, first, 0});
      out_.batches.back().count += k.count;
    }
    const auto first_run = static_cast<std::uint32_t>(out_.runs.size());
    for (std::uint32_t r = k.first_run; r < k.first_run + k.run_count; ++r) {
      // Copied runs skip the cache lookup that drawing does, so touch tells the cache they are
      // still in use.
      out_.texts.touch(out_.kept_runs[r]);
      out_.runs.push_back(out_.kept_runs[r]);
    }
    // The record now points into the new lists, since these become the kept ones next frame.
    k.frame = out_.frame;
    k.first = first;
    k.first_run = first_run;
    ++out_.copied_nodes;
    return true;
  }

  void draw(UiTree::Id id, const NodeLook& look, const render::Image* looked) {
    const ComputedNode& c = tree_.computed(id);
    // Clips to the viewport as well; an empty intersection leaves the node without instances, and
    // that is recorded like any other result.
    clip_ = glm::vec4(std::max(c.clip.x, 0.0f), std::max(c.clip.y, 0.0f), std::min(c.clip.z, viewport_.x),
                      std::min(c.clip.w, viewport_.y));
    if (clip_.x >= clip_.z || clip_.y >= clip_.w) return;
    const glm::vec2 size = c.max - c.min;
    // Uneven scales are averaged, as radii, blur and outline widths take one factor.
    const float unit = tree_.scale() * (c.scale.x + c.scale.y) * 0.5f;  // logical px to target px
    const float half = std::max(std::min(size.x, size.y) * 0.5f, 0.0f);
    const BorderRadius& r = look.radius;
    // A radius beyond half the shorter side would make corners overlap: on a 100 by 20 box, 30
    // becomes 10.
    const glm::vec4 radii =
        glm::min(glm::vec4(r.top_left, r.top_right, r.bottom_right, r.bottom_left) * unit, glm::vec4(half));
    const glm::vec4 rect{c.min, size};
    const glm::vec4 border{c.border.x * c.scale.x, c.border.y * c.scale.x, c.border.z * c.scale.y,
                           c.border.w * c.scale.y};

    if (look.shadow && look.shadow->color.a > 0) {
      const BoxShadow& s = *look.shadow;
      const float sigma = std::max(s.blur * unit * 0.5f, 0.0f);
      const glm::vec2 offset = s.offset * unit;
      const float spread = s.spread * unit;
      // The blur fades out over about three sigma, so the quad must reach that far: blur 8 and
      // spread 2 at unit 1 give sigma 4 and a reach of 14.
      const float reach = spread + 3.0f * sigma;
      UiInstance& i = push(InstanceKind::Shadow, {rect.x + offset.x - reach, rect.y + offset.y - reach,
                                                  size.x + 2 * reach, size.y + 2 * reach});
      i.radii = radii;
      i.color = rgba(s.color);
      i.extra = {offset, spread, sigma};
      i.border = {rect.x, rect.y, size.x, size.y};  // the box itself, which the shadow never darkens
    }
    if (look.background.color.a > 0) {
      UiInstance& i = push(InstanceKind::Box, rect);
      i.radii = radii;
      i.color = rgba(look.background.color);
    }
    for (const Gradient& g : look.gradient.gradients) gradient(g, rect, radii);
    if (look.image) image(*look.image, looked, c, radii);
    const BorderColor& bc = look.border_color;
    const bool any_border = border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0;
    if (any_border && (bc.left.a > 0 || bc.right.a > 0 || bc.top.a > 0 || bc.bottom.a > 0)) {
      UiInstance& i = push(InstanceKind::Box, rect);
      i.radii = radii;
      i.border = border;
      // A clear fill lets the background and image show through; this box adds just the border.
      i.color = glm::vec4(0);
      i.border_left = rgba(bc.left);
      i.border_right = rgba(bc.right);
      i.border_top = rgba(bc.top);
      i.border_bottom = rgba(bc.bottom);
    }
    if (const text::TextLayout* glyphs = tree_.text_layout(id)) text(id, c, *glyphs);
    if (look.outline && look.outline->width > 0 && look.outline->color.a > 0) {
      const Outline& o = *look.outline;
      // At unit 1, offset 3 and width 2 grow the quad by 5 on each side, and its border of 2
      // leaves a gap of 3 around the node.
      const float grow = (o.offset + o.width) * unit;
      UiInstance& i =
          push(InstanceKind::Box, {rect.x - grow, rect.y - grow, size.x + 2 * grow, size.y + 2 * grow});
      // Square corners stay square; round ones grow with the box so the outline runs parallel to
      // it.
      for (int k = 0; k < 4; ++k) i.radii[k] = radii[k] > 0 ? radii[k] + grow : 0;
      i.border = glm::vec4(o.width * unit);
      i.color = glm::vec4(0);
      i.border_left = i.border_right = i.border_top = i.border_bottom = rgba(o.color);
    }
  }

  // The reference returned points into a vector, so fill it in before the next push. The slot is
  // taken first, while the size of the list is still the new instance's index.
  UiInstance& push(InstanceKind kind, glm::vec4 rect, UiTexture texture = {}) {
    const int slot = take_slot(texture, static_cast<std::uint32_t>(out_.instances.size()));
    UiInstance& i = out_.instances.emplace_back();
    out_.textures.push_back(texture);
    i.rect = rect;
    i.clip = clip_;
    i.params = {static_cast<float>(kind), 0, static_cast<float>(slot), 0};
    return i;
  }

  // Counts instance `first` into the last batch, and gives the slot its texture is bound at.
  int take_slot(const UiTexture& texture, std::uint32_t first) {
    if (out_.batches.empty()) out_.batches.push_back({{}, 0, first, 0});
    UiBatch* batch = &out_.batches.back();
    int slot = 0;
    if (texture.kind != UiTexture::Kind::None) {
      // A batch binds several textures at once; a new one starts only when they are all taken.
      slot = -1;
      for (int k = 0; k < batch->texture_count; ++k) {
        if (batch->textures[static_cast<std::size_t>(k)] == texture) slot = k;
      }
      if (slot < 0 && batch->texture_count == batch_textures) {
        out_.batches.push_back({{}, 0, first, 0});
        batch = &out_.batches.back();
      }
      if (slot < 0) {
        slot = batch->texture_count++;
        batch->textures[static_cast<std::size_t>(slot)] = texture;
      }
    }
    ++batch->count;
    return slot;
  }

  void gradient(const Gradient& g, glm::vec4 rect, glm::vec4 radii) {
    const glm::vec2 size{rect.z, rect.w};
    if (g.kind == Gradient::Kind::Linear) {
      const LinearGradient* linear = &g.linear;
      const auto row = static_cast<float>(out_.ramps.row(linear->stops, linear->space));
      UiInstance& i = push(InstanceKind::LinearGradient, rect);
      i.radii = radii;
      i.extra = linear_geometry(linear->angle, size);
      i.params.y = row;
    } else {
      const RadialGradient& radial = g.radial;
      const auto row = static_cast<float>(out_.ramps.row(radial.stops, radial.space));
      UiInstance& i = push(InstanceKind::RadialGradient, rect);
      i.radii = radii;
      i.extra = radial_geometry(radial, size);
      i.params.y = row;
    }
  }

  void image(const ImageNode& node, const render::Image* looked, const ComputedNode& c, glm::vec4 radii) {
    UiTexture texture{UiTexture::Kind::White, nullptr, nullptr, {}, {}};
    InstanceKind kind = InstanceKind::Box;  // the default image is plain white: a box of the tint
    glm::vec4 uv{0, 0, 1, 1};
    if (node.render_target.valid()) {
      kind = InstanceKind::Image;
      texture = {UiTexture::Kind::Target, nullptr, nullptr, {}, node.render_target};
      uv = {0, 1, 1, -1};  // a render target's rows run from the bottom
    } else if (node.image.valid()) {
      kind = InstanceKind::Image;
      const render::Image* image = looked;
      if (!image || image->width == 0 || image->height == 0) return;  // not loaded: nothing to show yet
      texture = {UiTexture::Kind::Image, nullptr, image, node.image.id(), {}};
    }
    // x and y hold the left and right edges, z and w the top and bottom, so the image fills the
    // content box.
    const glm::vec2 inset_min{(c.border.x + c.padding.x) * c.scale.x, (c.border.z + c.padding.z) * c.scale.y};
    const glm::vec2 inset_max{(c.border.y + c.padding.y) * c.scale.x, (c.border.w + c.padding.w) * c.scale.y};
    const glm::vec2 lo = c.min + inset_min, hi = c.max - inset_max;
    if (hi.x <= lo.x || hi.y <= lo.y) return;
    // A plain tint box is pushed without a texture, so it takes no slot.
    UiInstance& i = push(kind, {lo, hi - lo}, kind == InstanceKind::Image ? texture : UiTexture{});
    i.radii = radii;
    i.color = rgba(node.tint);
    i.extra = uv;
  }

  void text(UiTree::Id id, const ComputedNode& c, const text::TextLayout& glyphs) {
    const TextContent& content = *tree_.text(id);
    const TextPaint& paint = tree_.look(id).text_paint;
    // The atlas is chosen for the tree's scale alone; the node's own scale stretches the quads in
    // glyph_by_glyph.
    text::GlyphAtlas& atlas = tree_.fonts().atlas(content.font, content.size * tree_.scale());
    const glm::vec2 origin =
        c.min + glm::vec2((c.border.x + c.padding.x) * c.scale.x, (c.border.z + c.padding.z) * c.scale.y);
    // Pixel snapping and whole-text images need an unscaled node; otherwise glyphs are placed one
    // by one at fractional positions.
    const bool snap = c.scale == glm::vec2(1);
    const auto run = [&](glm::vec2 offset, const Color& color) {
      if (color.a <= 0) return;
      if (snap && out_.whole_texts && whole(atlas, glyphs, origin + offset, color)) return;
      glyph_by_glyph(atlas, glyphs, origin, offset, snap, c.scale, color);
    };
    if (paint.shadow_offset) {
      // The shadow fades with its text, so a text faded out leaves no dark copy behind.
      Color shadow = paint.shadow_color;
      shadow.a *= std::clamp(paint.color.a, 0.0f, 1.0f);
      run(*paint.shadow_offset * tree_.scale(), shadow);
    }
    run({0, 0}, paint.color);
  }

  // The run as one quad of its cached image; false when it has none.
  bool whole(text::GlyphAtlas& atlas, const text::TextLayout& glyphs, glm::vec2 at, const Color& color) {
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) return false;
    // The whole pixels go into the quad's position and the fraction into the cached image: 10.25
    // gives base 10 and a fraction of 0.25.
    const glm::vec2 base = glm::floor(at);
    std::uint32_t entry = 0;
    const std::optional<TextImage> image = out_.texts.image(atlas, glyphs.glyphs, at - base, &entry);
    if (!image) {
      keepable_ = false;  // drawing it again may find room
      return false;
    }
    // Recorded before the early returns, so a copied node still touches entries that gave no quad.
    out_.runs.push_back(entry);
    if (image->width == 0) return true;
    const glm::vec2 corner = base + glm::vec2(image->offset);
    const glm::vec2 extent{image->width, image->height};
    if (outside_clip(corner, extent)) return true;
    UiInstance& i = push(InstanceKind::Glyph, {corner, extent},
                         {UiTexture::Kind::Texts, nullptr, nullptr, {}, {}, &out_.texts});
    i.color = rgba(color);
    i.extra = {image->x, image->y, image->width, image->height};
    return true;
  }

  void glyph_by_glyph(text::GlyphAtlas& atlas, const text::TextLayout& glyphs, glm::vec2 origin,
                      glm::vec2 offset, bool snap, glm::vec2 scale, const Color& color) {
    const UiTexture texture{UiTexture::Kind::Atlas, &atlas, nullptr, {}, {}};
    for (const text::PlacedGlyph& g : glyphs.glyphs) {
      const text::AtlasGlyph& a = atlas.glyph(g.glyph);
      if (a.width == 0) continue;
      glm::vec2 pen = g.pen + offset;
      // Rounds the final position, not the pen: origin 10.25 and pen 3.5 make 13.75, which rounds
      // to 14, so the pen becomes 3.75.
      if (snap) pen = glm::round(pen + origin) - origin;
      const glm::vec2 at = origin + (pen + glm::vec2(a.left, -a.top)) * scale;
      const glm::vec2 extent = glm::vec2(a.width, a.height) * scale;
      if (outside_clip(at, extent)) continue;
      UiInstance& i = push(InstanceKind::Glyph, {at, extent}, texture);
      i.color = rgba(color);
      i.extra = {a.x, a.y, a.width, a.height};  // atlas pixels; the shader divides by its size
    }
  }

  bool outside_clip(glm::vec2 at, glm::vec2 extent) const {
    return at.x > clip_.z || at.y > clip_.w || at.x + extent.x < clip_.x || at.y + extent.y < clip_.y;
  }

  const UiTree& tree_;
  const ImageLookup& images_;
  glm::vec2 viewport_;
  UiDrawList& out_;
  glm::vec4 clip_{0};
  // Set for each node before drawing and cleared when a text image was not to be had, which keeps
  // that node from being copied next frame.
  bool keepable_ = true;
};

}  // namespace

void build_draw_list(const UiTree& tree, const ImageLookup& images, glm::vec2 viewport, UiDrawList& out) {
  // The swap turns last frame's lists into the kept ones; it must come before the clear, which
  // would lose them.
  std::swap(out.instances, out.kept_instances);
  std::swap(out.textures, out.kept_textures);
  std::swap(out.runs, out.kept_runs);
  out.clear();
  ++out.frame;
  out.texts.begin_frame();
  Builder builder(tree, images, viewport, out);
  // Clips and sizes in the kept instances were computed for one viewport and scale, so a change of
  // either redraws every node.
  builder.reuse_ = out.keep && viewport == out.kept_viewport && tree.scale() == out.kept_scale;
  out.kept_viewport = viewport;
  out.kept_scale = tree.scale();
  for (UiTree::Id id : tree.draw_order()) builder.node(id);
}

}  // namespace engine::ui
