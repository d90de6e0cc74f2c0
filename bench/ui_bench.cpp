// A busy game screen of 2,000 UI nodes (300 of them texts, with gradients, borders and shadows):
// the time to lay it out from scratch, to lay it out again after one text changes, and to draw it
// offscreen at 1280 x 720 (our CPU time: building the draw list and handing it to GL). Then 80
// damage numbers over it, each a root text with a shadow rising by a fraction of a pixel a frame:
// the layout and the drawing of a frame in which they all move.
#include "engine/render/gpu_context.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/painter.hpp"
#include "engine/ui/tree.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace engine;
using Id = ui::UiTree::Id;

constexpr glm::vec2 viewport{1280, 720};
constexpr int node_target = 2000;
constexpr int text_target = 300;

ui::Color srgb(float r, float g, float b, float a = 1) { return ui::Color::srgb(r, g, b, a); }

ui::LinearGradient vertical(ui::Color top, ui::Color bottom) {
  return {3.14159265f, {{top, ui::Val::percent(0)}, {bottom, ui::Val::percent(100)}}};
}

class Screen {
 public:
  explicit Screen(text::FontLibrary& fonts) : tree(fonts) {
    ui::Node root_style;
    root_style.position_type = ui::PositionType::Absolute;
    root_style.left = root_style.right = root_style.top = root_style.bottom = ui::Val::px(0);
    root_style.flex_direction = ui::FlexDirection::Column;
    root_style.padding = ui::UiRect::all(ui::Val::px(12));
    root_style.row_gap = ui::Val::px(10);
    root = add(ui::UiTree::none, root_style);

    ui::Node grid_style;
    grid_style.flex_wrap = ui::FlexWrap::Wrap;
    grid_style.column_gap = grid_style.row_gap = ui::Val::px(8);
    grid_style.flex_grow = 1;
    const Id grid = add(root, grid_style);
    for (int p = 0; p < 20; ++p) panel(grid, p);

    ui::Node bar_style;
    bar_style.justify_content = ui::JustifyContent::Center;
    bar_style.column_gap = ui::Val::px(6);
    const Id bar = add(root, bar_style);
    for (int c = 0; c < 40 && texts < text_target; ++c) card(bar, c);
    // Plain spacers bring the count to the target.
    ui::Node spacer;
    spacer.width = ui::Val::px(1);
    spacer.height = ui::Val::px(1);
    while (nodes < node_target) add(root, spacer);
  }

  Id add(Id parent, const ui::Node& style) {
    const Id id = tree.create();
    tree.set_style(id, style);
    if (parent != ui::UiTree::none) {
      children[parent].push_back(id);
      tree.set_children(parent, children[parent]);
    }
    ++nodes;
    return id;
  }

  Id label(Id parent, std::string s, float size) {
    const Id id = add(parent, ui::Node{});
    tree.set_text(id, {std::move(s), text::default_font, size});
    tree.look(id).text_paint.color = srgb(0.93f, 0.89f, 0.82f);
    ++texts;
    last_text = id;
    return id;
  }

  void panel(Id parent, int index) {
    ui::Node style;
    style.width = ui::Val::px(240);
    style.flex_direction = ui::FlexDirection::Column;
    style.padding = ui::UiRect::all(ui::Val::px(10));
    style.border = ui::UiRect::all(ui::Val::px(1.5f));
    style.row_gap = ui::Val::px(4);
    const Id id = add(parent, style);
    ui::NodeLook& look = tree.look(id);
    look.gradient.gradients.emplace_back(
        vertical(srgb(0.13f, 0.11f, 0.10f, 0.94f), srgb(0.07f, 0.06f, 0.055f, 0.96f)));
    look.border_color = ui::BorderColor::all(srgb(0.5f, 0.4f, 0.25f));
    look.radius = ui::BorderRadius::all(8);
    look.shadow = ui::BoxShadow{srgb(0, 0, 0, 0.55f), {0, 4}, 0, 14};
    label(id, fmt::format("Panel {} — Towers", index + 1), 14);
    for (int b = 0; b < 12; ++b) button(id, index * 12 + b);
  }

  void button(Id parent, int index) {
    ui::Node style;
    style.align_items = ui::AlignItems::Center;
    style.column_gap = ui::Val::px(6);
    style.padding = ui::UiRect::px(8, 8, 3, 3);
    style.border = ui::UiRect::all(ui::Val::px(1.5f));
    const Id id = add(parent, style);
    ui::NodeLook& look = tree.look(id);
    look.gradient.gradients.emplace_back(vertical(srgb(0.21f, 0.18f, 0.15f), srgb(0.12f, 0.10f, 0.09f)));
    look.border_color = ui::BorderColor::all(srgb(0.5f, 0.4f, 0.25f));
    look.radius = ui::BorderRadius::all(6);
    look.interactive = true;
    look.focus = ui::FocusPolicy::Block;
    ui::Node icon;
    icon.width = icon.height = ui::Val::px(14);
    icon.flex_shrink = 0;
    const Id image = add(id, icon);
    ui::ImageNode picture;
    picture.tint = srgb(0.95f, 0.77f, 0.36f);
    tree.look(image).image = picture;
    label(id, fmt::format("Upgrade {} · {} gold", index, 25 + index * 5), 12);
    // A cost badge: a row with a dot and two bars.
    ui::Node badge;
    badge.margin.left = ui::Val::px(0);
    badge.flex_grow = 1;
    badge.justify_content = ui::JustifyContent::End;
    badge.column_gap = ui::Val::px(2);
    const Id row = add(id, badge);
    for (int k = 0; k < 3; ++k) {
      ui::Node pip;
      pip.width = ui::Val::px(4);
      pip.height = ui::Val::px(8);
      const Id dot = add(row, pip);
      tree.look(dot).background.color = srgb(0.52f, 0.8f, 0.43f);
    }
  }

  void card(Id parent, int index) {
    ui::Node style;
    style.width = ui::Val::px(28);
    style.flex_direction = ui::FlexDirection::Column;
    style.align_items = ui::AlignItems::Center;
    style.border = ui::UiRect::all(ui::Val::px(1));
    const Id id = add(parent, style);
    ui::NodeLook& look = tree.look(id);
    look.gradient.gradients.emplace_back(vertical(srgb(0.58f, 0.18f, 0.14f), srgb(0.36f, 0.10f, 0.08f)));
    look.radius = ui::BorderRadius::all(4);
    look.shadow = ui::BoxShadow{srgb(0, 0, 0, 0.4f), {0, 2}, 0, 6};
    look.outline = ui::Outline{2, 2, srgb(0.95f, 0.77f, 0.36f)};
    label(id, std::to_string(index + 1), 11);
  }

  ui::UiTree tree;
  std::map<Id, std::vector<Id>> children;
  Id root = ui::UiTree::none;
  Id last_text = ui::UiTree::none;
  int nodes = 0, texts = 0;
};

// Damage numbers as the game shows them: absolutely placed root texts with a shadow, rising and
// drifting by fractions of a pixel every frame.
struct Numbers {
  std::vector<Id> ids;
  std::vector<glm::vec2> from;
  int frame = 0;

  Numbers(ui::UiTree& tree, int count) {
    for (int k = 0; k < count; ++k) {
      from.push_back({40.0f + static_cast<float>(k % 20) * 60.3f, 200.0f + static_cast<float>(k / 20) * 90.7f});
      ids.push_back(spawn(tree, k, from.back()));
    }
  }

  static Id spawn(ui::UiTree& tree, int k, glm::vec2 at) {
    const Id id = tree.create();
    tree.set_style(id, place(at, 0));
    tree.set_text(id, {std::to_string(7 + k * 37 % 400), text::default_font, k % 3 == 0 ? 20.0f : 15.0f});
    ui::NodeLook& look = tree.look(id);
    look.text_paint = {ui::Color::srgb(1.0f, 0.45f, 0.3f), glm::vec2(4, 4), ui::Color::linear(0, 0, 0, 0.75f)};
    look.global_z_index = ui::GlobalZIndex{-10};
    return id;
  }

  // The oldest `count` vanish and as many new ones appear where they were, as hits land.
  void churn(ui::UiTree& tree, int count) {
    for (int c = 0; c < count; ++c) {
      const std::size_t k = static_cast<std::size_t>(spawned++) % ids.size();
      tree.destroy(ids[k]);
      ids[k] = spawn(tree, spawned, from[k]);
    }
  }
  int spawned = 0;

  static ui::Node place(glm::vec2 at, int frame) {
    ui::Node n;
    n.position_type = ui::PositionType::Absolute;
    // Up 1.4 px and across 0.13 px a frame, over a life of 48 frames.
    n.left = ui::Val::px(at.x + 0.13f * static_cast<float>(frame % 48));
    n.top = ui::Val::px(at.y - 1.4f * static_cast<float>(frame % 48));
    return n;
  }

  void move(ui::UiTree& tree) {
    ++frame;
    for (std::size_t k = 0; k < ids.size(); ++k) tree.set_style(ids[k], place(from[k], frame + static_cast<int>(k)));
  }
};

template <class F>
double median_ms(int runs, F&& f) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(f());
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Thread CPU time, so a busy machine's preemption does not count as ours.
struct Clock {
  using time_point = double;
  static double now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  }
};

double since(double start) { return Clock::now() - start; }

// CPU time of every thread of the process, the rasteriser's included.
double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  // ui_bench [--png FILE]: also writes the drawn screen.
  const std::string png = argc == 3 && std::string(argv[1]) == "--png" ? argv[2] : "";
  text::FontLibrary fonts;
  std::size_t full_computations = 0;
  const double full = median_ms(15, [&] {
    Screen screen(fonts);
    const auto start = Clock::now();
    screen.tree.update(viewport, 1);
    const double ms = since(start);
    full_computations = screen.tree.layout_computations();
    return ms;
  });

  Screen screen(fonts);
  screen.tree.update(viewport, 1);
  int counter = 0;
  const double incremental = median_ms(101, [&] {
    const auto start = Clock::now();
    screen.tree.set_text(screen.last_text, {fmt::format("{} gold", ++counter), text::default_font, 11});
    screen.tree.update(viewport, 1);
    return since(start);
  });

  fmt::print("ui_bench: {} nodes, {} texts\n", screen.nodes, screen.texts);
  fmt::print("layout from scratch:        {:.3f} ms (target < 2 ms), {} node computations\n", full,
             full_computations);
  fmt::print("layout after one text:      {:.3f} ms (target < 0.2 ms), {} node computations\n", incremental,
             screen.tree.layout_computations());

  // Over a screen of its own, so the figures above and below stay what they were.
  Screen busy(fonts);
  Numbers rising(busy.tree, 80);
  busy.tree.update(viewport, 1);
  const double moving = median_ms(101, [&] {
    const auto start = Clock::now();
    rising.move(busy.tree);
    busy.tree.update(viewport, 1);
    return since(start);
  });
  fmt::print("layout, 80 numbers moving:  {:.3f} ms, {} node computations\n", moving,
             busy.tree.layout_computations());
  // As in a battle: a few numbers vanish and new ones appear every frame, so the draw order changes.
  const double churning = median_ms(101, [&] {
    const auto start = Clock::now();
    rising.churn(busy.tree, 4);
    rising.move(busy.tree);
    busy.tree.update(viewport, 1);
    return since(start);
  });
  fmt::print("layout, 4 of them replaced: {:.3f} ms, {} draw order entries\n", churning,
             busy.tree.draw_order().size());

  std::string error;
  auto context = render::GpuContext::create_offscreen(error);
  if (!context) {
    fmt::print("draw: skipped, no offscreen context ({})\n", error);
    return 0;
  }
  auto painter = ui::UiPainter::create(error);
  if (!painter) {
    fmt::print("draw: skipped, {}\n", error);
    return 1;
  }
  const glm::uvec2 size{1280, 720};
  const ui::Color clear = ui::Color::srgb(0.1f, 0.1f, 0.12f);
  painter->prepare(screen.tree, nullptr, size);  // warms the glyph atlases and textures
  painter->draw_offscreen(size, clear);
  painter->finish();
  double prepare_total = 0;
  const double draw_cpu = median_ms(51, [&] {
    const auto start = Clock::now();
    painter->prepare(screen.tree, nullptr, size);
    const double prepared = since(start);
    painter->draw_offscreen(size, clear);
    const double total = since(start);
    prepare_total += prepared;
    painter->finish();
    return total;
  });
  std::vector<double> all_threads;
  const double with_gpu = median_ms(11, [&] {
    const auto start = Clock::now();
    const double work_start = process_cpu_ms();
    painter->prepare(screen.tree, nullptr, size);
    painter->draw_offscreen(size, clear);
    painter->finish();
    all_threads.push_back(process_cpu_ms() - work_start);
    return since(start);
  });
  std::sort(all_threads.begin(), all_threads.end());
  fmt::print(
      "draw 1280x720, our CPU time: {:.3f} ms (target < 2 ms); draw list {:.3f} ms; {} instances, {} draw "
      "calls\n",
      draw_cpu, prepare_total / 51, painter->instances(), painter->draw_calls());
  fmt::print(
      "draw until the GPU is done:  {:.3f} ms of this thread (the software rasteriser works on others), "
      "{:.1f} ms of all threads\n",
      with_gpu, all_threads[all_threads.size() / 2]);
  // The numbers move every frame; each frame is laid out and drawn (the layout is timed above).
  Numbers numbers(screen.tree, 80);
  screen.tree.update(viewport, 1);
  double numbers_prepare = 0;
  const double numbers_cpu = median_ms(101, [&] {
    numbers.move(screen.tree);
    screen.tree.update(viewport, 1);
    const auto start = Clock::now();
    painter->prepare(screen.tree, nullptr, size);
    numbers_prepare += since(start);
    painter->draw_offscreen(size, clear);
    const double total = since(start);
    painter->finish();
    return total;
  });
  fmt::print("draw, 80 numbers moving, our CPU time: {:.3f} ms; draw list {:.3f} ms; {} instances\n", numbers_cpu,
             numbers_prepare / 101, painter->instances());
  // As in a battle: every frame a few numbers vanish and new ones appear, all of them moving.
  double churn_layout = 0, churn_prepare = 0;
  const double churn_cpu = median_ms(101, [&] {
    const auto start = Clock::now();
    numbers.churn(screen.tree, 4);
    numbers.move(screen.tree);
    screen.tree.update(viewport, 1);
    const double laid_out = since(start);
    painter->prepare(screen.tree, nullptr, size);
    const double prepared = since(start);
    painter->draw_offscreen(size, clear);
    const double total = since(start);
    churn_layout += laid_out;
    churn_prepare += prepared - laid_out;
    painter->finish();
    return total;
  });
  fmt::print(
      "4 numbers a frame appearing and vanishing, all moving: {:.3f} ms our CPU; layout {:.3f} ms; draw list "
      "{:.3f} ms\n",
      churn_cpu, churn_layout / 101, churn_prepare / 101);
  if (!png.empty()) {
    painter->draw_offscreen(size, clear);
    if (!render::write_png(png, size.x, size.y, painter->read_offscreen())) return 1;
    fmt::print("wrote {}\n", png);
  }
  return 0;
}
