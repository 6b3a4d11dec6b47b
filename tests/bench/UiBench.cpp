// A UI tree of 2,000 elements, laid out and hit-tested once per frame, as a frame with one tap
// does. Four full screens, each a scroll view of 50 rows of ten elements.

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiTree.h"
#include "engine/ui/VerticalLayout.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using engine::LayoutRect;
using engine::SceneObject;

// The anchors sit on the parent's opposite corners and the size delta is zero, so the child covers
// its parent exactly and follows its size.
LayoutRect& Stretch(SceneObject& parent, const std::string& name)
{
    auto& rect = LayoutRect::Create(parent, name);
    rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect.SetSizeDelta({0.0f, 0.0f});
    return rect;
}

// Both anchors are one point, so nothing stretches and the size delta is the whole size. An anchor
// of {0.1, 0.5} in a 600 by 180 row lies at (60, 90).
LayoutRect& Fixed(SceneObject& parent, const std::string& name, engine::Vector2 anchor, engine::Vector2 size)
{
    auto& rect = LayoutRect::Create(parent, name);
    rect.SetAnchors(anchor, anchor);
    rect.SetSizeDelta(size);
    return rect;
}

// Returns the number of elements (objects with a layout rectangle) built.
int BuildTree(engine::Canvas& canvas)
{
    int elements = 1;
    for (int s = 0; s < 4; ++s) {
        // Each screen stretches over the whole canvas, so the four lie on top of one another.
        auto& screen = Stretch(canvas.Object(), "Screen" + std::to_string(s));
        screen.Object().AddComponent<engine::CanvasGroup>();
        auto& viewport = Fixed(screen.Object(), "Viewport", {0.5f, 0.5f}, {800.0f, 1400.0f});
        auto* view = viewport.Object().AddComponent<engine::ScrollView>();
        auto& content = LayoutRect::Create(viewport.Object(), "Content");
        // Content spans the viewport's width along its top edge, and with the pivot at the top
        // too, its height extends downwards from there.
        content.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        content.SetPivot({0.5f, 1.0f});
        auto* layout = content.Object().AddComponent<engine::VerticalLayout>();
        // The rows must keep their own width of 600. Widened to the viewport's 800, they would
        // cover the point that the benchmarks tap.
        layout->SetControlChildWidth(false);
        // Fifty rows of 180 with 49 gaps of 10 come to 9,490, far above the viewport's 1,400, so
        // most rows lie outside the visible part.
        layout->SetSpacing(10.0f);
        view->SetContent(&content);
        elements += 3;
        for (int r = 0; r < 50; ++r) {
            // Rows are narrower than the viewport; the benchmark taps the margin beside them, so
            // the hit test looks at every row of the front screen before the screen catches it.
            auto& row = Fixed(content.Object(), "Row", {0.5f, 1.0f}, {600.0f, 180.0f});
            row.Object().AddComponent<engine::Button>();
            row.Object().AddComponent<engine::Image>();
            Fixed(row.Object(), "Icon", {0.1f, 0.5f}, {120.0f, 120.0f})
                .Object()
                .AddComponent<engine::Image>();
            Fixed(row.Object(), "Title", {0.5f, 0.7f}, {300.0f, 60.0f})
                .Object()
                .AddComponent<engine::Label>()
                ->SetText("<#FF0000>P</color>ack " + std::to_string(r));
            Fixed(row.Object(), "Description", {0.5f, 0.3f}, {300.0f, 40.0f})
                .Object()
                .AddComponent<engine::Label>()
                ->SetText("12 questions");
            // The group fills the row, so the anchors of its two icons are fractions of the row as
            // well. It adds one more level of nesting to the tree.
            auto& locked = Stretch(row.Object(), "GroupLocked");
            Fixed(locked.Object(), "IconCoin", {0.9f, 0.7f}, {40.0f, 40.0f})
                .Object()
                .AddComponent<engine::Image>();
            Fixed(locked.Object(), "IconAds", {0.9f, 0.3f}, {40.0f, 40.0f})
                .Object()
                .AddComponent<engine::Image>();
            Fixed(row.Object(), "IconTick", {0.95f, 0.5f}, {40.0f, 40.0f})
                .Object()
                .AddComponent<engine::Image>();
            Fixed(row.Object(), "Frame", {0.5f, 0.5f}, {600.0f, 180.0f})
                .Object()
                .AddComponent<engine::Image>();
            elements += 10;
        }
    }
    return elements;
}

// The tree is built once, outside the timed loop, and nothing here alters it between iterations,
// so each pass tests the same point of the same tree.
void UiLayoutAndHitTest(benchmark::State& state)
{
    engine::Engine engine;
    auto& canvas = engine::Canvas::Create(engine.GetScene(), "Canvas");
    const int elements = BuildTree(canvas);
    // The viewport is 800 wide and centred at x = 540, so it spans 140 to 940, and the rows span
    // 240 to 840. The tap at 890 falls between the two, in the margin.
    const engine::Vector2 margin{1080.0f * 0.5f + 350.0f, 1920.0f * 0.5f};
    for (auto _ : state) {
        engine::TapResult result = engine::UiInput::HitTest(engine.GetScene(), margin);
        benchmark::DoNotOptimize(result);
    }
    state.counters["elements"] = elements;
}
BENCHMARK(UiLayoutAndHitTest)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The same plus the drawing walk, which computes every element's screen rectangle and alpha.
void UiLayoutWalkAndHitTest(benchmark::State& state)
{
    engine::Engine engine;
    auto& canvas = engine::Canvas::Create(engine.GetScene(), "Canvas");
    const int elements = BuildTree(canvas);
    const engine::Vector2 margin{1080.0f * 0.5f + 350.0f, 1920.0f * 0.5f};
    for (auto _ : state) {
        engine::TapResult result = engine::UiInput::HitTest(engine.GetScene(), margin);
        // The sum has no meaning as an area. It uses each node's rectangle and alpha so that the
        // optimiser cannot drop the work of computing them.
        float area = 0.0f;
        engine::UiTree::Walk(
            canvas, [&](const engine::UiTree::Node& node) { area += node.screenRect.width * node.alpha; });
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(area);
    }
    state.counters["elements"] = elements;
}
BENCHMARK(UiLayoutWalkAndHitTest)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
