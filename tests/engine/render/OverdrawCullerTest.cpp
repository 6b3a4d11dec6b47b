/*
 * Sends draw calls through an OverdrawCuller into a recording target and checks which fills are
 * left out, cut into strips or passed on whole. The culler holds the frame back until EndFrame,
 * because only then is it known what a later call covers. Passed runs one such frame and returns
 * the calls between its beginning and its end; CardDrawn then looks for the red card among them.
 */
#include "engine/render/OverdrawCuller.h"
#include "tests/engine/render/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace render_tests {
namespace {

using engine::CanvasRect;
using engine::OverdrawCuller;
using engine::Rgba;

const Rgba Red{1.0f, 0.0f, 0.0f, 1.0f};
const Rgba Blue{0.0f, 0.0f, 1.0f, 1.0f};
// Half transparent, so whatever lies below it still shows and must be drawn.
const Rgba Veil{0.0f, 0.0f, 0.0f, 0.5f};
const CanvasRect Card{100.0f, 100.0f, 200.0f, 300.0f};
const CanvasRect Panel{0.0f, 0.0f, 1080.0f, 1920.0f};

struct Case
{
    const char* what;
    std::function<void(engine::Renderer&)> draw;
    // Whether the red card (the first call) reaches the target.
    bool cardDrawn;
};

// Runs draw as one frame on a fresh culler, so no case sees the state of another. The begin and
// end calls are cut off the result, and counts, when given, is filled after EndFrame, once the
// frame has been decided.
std::vector<std::string> Passed(const std::function<void(engine::Renderer&)>& draw,
                                OverdrawCuller::Counts* counts = nullptr)
{
    RecordingRenderer target;
    OverdrawCuller culler(target);
    culler.BeginFrame(Blue);
    draw(culler);
    EXPECT_TRUE(target.calls.empty())
        << "nothing reaches the target before the frame ends, its beginning included (a backend "
           "may start the frame from a kept picture)";
    culler.EndFrame();
    if (counts)
        *counts = culler.LastFrame();
    EXPECT_GE(target.calls.size(), 2u);
    if (!target.calls.empty()) {
        EXPECT_EQ(target.calls.front(), "begin rgba(0,0,1,1)");
    }
    return {target.calls.begin() + 1, target.calls.end() - 1};
}

// Looks for the card's rectangle followed directly by its colour, the way a plain fill is
// recorded. A card drawn in strips counts as drawn as well, because each strip repeats the whole
// rectangle inside a clip.
bool CardDrawn(const std::vector<std::string>& calls)
{
    const std::string card = "100,100 200x300 rgba(1,0,0,1)";
    for (const std::string& call : calls)
        if (call.find(card) != std::string::npos)
            return true;
    return false;
}

TEST(OverdrawCullerTest, aFillIsLeftOutOnlyWhenALaterOpaqueRectangleCoversAllOfIt)
{
    const Case cases[] = {
        {"covered by a full-canvas panel",
         [](engine::Renderer& r) {
             r.FillRect(Card, Red);
             r.FillRect(Panel, Blue);
         },
         false},
        {"covered edge to edge by a rectangle of the same size",
         [](engine::Renderer& r) {
             r.FillRect(Card, Red);
             r.FillRect(Card, Blue);
         },
         false},
        {"a rounded fill under a panel",
         [](engine::Renderer& r) {
             r.FillRoundedRect(Card, 20.0f, Red);
             r.FillRect(Panel, Blue);
         },
         false},
        {"a clipped fill whose visible part is covered",
         [](engine::Renderer& r) {
             // The clip leaves only 100 to 150 of the card visible on both axes, and the later
             // rectangle spans 90 to 160, so it covers all that could be seen.
             r.PushClip({100.0f, 100.0f, 50.0f, 50.0f});
             r.FillRect(Card, Red);
             r.PopClip();
             r.FillRect({90.0f, 90.0f, 70.0f, 70.0f}, Blue);
         },
         false},
        {"covered by one pixel's worth less than all of it",
         [](engine::Renderer& r) {
             r.FillRect(Card, Red);
             // The card ends at y 400 and this cover at y 399, so one row of the card still shows.
             r.FillRect({100.0f, 100.0f, 200.0f, 299.0f}, Blue);
         },
         true},
        {"covered in two halves: only single rectangles count",
         [](engine::Renderer& r) {
             r.FillRect(Card, Red);
             // The two halves meet at y 250, inside the card's span of 100 to 400, so neither
             // contains it alone although together they do.
             r.FillRect({0.0f, 0.0f, 1080.0f, 250.0f}, Blue);
             r.FillRect({0.0f, 250.0f, 1080.0f, 1670.0f}, Blue);
         },
         true},
        {"under a translucent veil",
         [](engine::Renderer& r) {
             r.FillRect(Card, Red);
             r.FillRect(Panel, Veil);
         },
         true},
        {"under an opaque colour faded by its group",
         [](engine::Renderer& r) {
             r.FillRect(Card, Red);
             // The colour is opaque, but the call's own alpha of 0.99 lets a little of the card
             // through.
             r.FillRect(Panel, Blue, 0.99f);
         },
         true},
        {"under an opaque rounded rectangle of its size, whose corners show it",
         [](engine::Renderer& r) {
             r.FillRect(Card, Red);
             r.FillRoundedRect(Card, 20.0f, Blue);
         },
         true},
        {"under an opaque rounded panel, clear of its corners",
         [](engine::Renderer& r) {
             r.FillRect(Card, Red);
             // The corners take up 40 units at each end of the panel, and the card starts 100
             // units in from the left and the top.
             r.FillRoundedRect(Panel, 40.0f, Blue);
         },
         false},
        {"under an image, which may be transparent",
         [](engine::Renderer& r) {
             r.FillRect(Card, Red);
             r.DrawImage("Icons/Coin", Panel);
         },
         true},
        {"under a panel that is clipped away from it",
         [](engine::Renderer& r) {
             r.FillRect(Card, Red);
             // The clip starts at 500,500 while the card ends at 300,400, so the visible part of
             // the panel never touches it.
             r.PushClip({500.0f, 500.0f, 100.0f, 100.0f});
             r.FillRect(Panel, Blue);
             r.PopClip();
         },
         true},
        {"over the panel: drawn after it",
         [](engine::Renderer& r) {
             r.FillRect(Panel, Blue);
             r.FillRect(Card, Red);
         },
         true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardDrawn(Passed(c.draw)), c.cardDrawn) << c.what;
}

TEST(OverdrawCullerTest, whatIsPassedOnKeepsItsOrderAndEveryTextImageAndClip)
{
    OverdrawCuller::Counts counts;
    std::vector<std::string> calls = Passed(
        [](engine::Renderer& r) {
            r.FillRect(Card, Red);
            engine::TextRun hi;
            hi.text = "Hi";
            r.DrawText({hi}, Card, {});
            r.PushClip(Panel);
            r.DrawImage("Icons/Coin", Card);
            r.FillRect(Panel, Blue);
            r.PopClip();
            r.FillRect(Card, Veil);
        },
        &counts);
    // Nine calls go in counting both clips' ends, and the red fill is the one that goes missing
    // from the list.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].rfind("text 100,100", 0), 0u) << "a covered text is still drawn: it may reach outside";
    EXPECT_EQ(calls[1], "clip 0,0 1080x1920");
    EXPECT_EQ(calls[2].rfind("image Icons/Coin", 0), 0u);
    EXPECT_EQ(calls[3], "fill 0,0 1080x1920 rgba(0,0,1,1) alpha 1");
    EXPECT_EQ(calls[4], "unclip");
    EXPECT_EQ(calls[5], "fill 100,100 200x300 rgba(0,0,0,0.5) alpha 1");
    // The count takes in the fill that was left out: red, blue and veil make three, of which one
    // was culled.
    EXPECT_EQ(counts.fills, 3);
    EXPECT_EQ(counts.culled, 1);
}

TEST(OverdrawCullerTest, aMostlyCoveredFillIsDrawnAroundTheCoveredPartOnly)
{
    // A card's border: an opaque rounded rectangle under a slightly smaller one.
    OverdrawCuller::Counts counts;
    std::vector<std::string> calls = Passed(
        [](engine::Renderer& r) {
            r.FillRoundedRect({0.0f, 0.0f, 400.0f, 400.0f}, 20.0f, Red);
            // Covers 380 × 380 of 400 × 400, about nine tenths. The top and bottom strips take the
            // full width and the side strips only the 380 between them, so no pixel is painted
            // twice.
            r.FillRect({10.0f, 10.0f, 380.0f, 380.0f}, Blue);
        },
        &counts);
    const std::string rounded = "rounded 0,0 400x400 r20 rgba(1,0,0,1) alpha 1";
    EXPECT_EQ(calls,
              (std::vector<std::string>{"clip 0,0 400x10", rounded, "unclip", "clip 0,390 400x10", rounded,
                                        "unclip", "clip 0,10 10x380", rounded, "unclip", "clip 390,10 10x380",
                                        rounded, "unclip", "fill 10,10 380x380 rgba(0,0,1,1) alpha 1"}))
        << "four strips that share their edges, each drawing the whole rectangle clipped";
    EXPECT_EQ(counts.trimmed, 1);

    // A rounded cover hides only what lies clear of its corners, with a pixel and a half to spare
    // (the recording target maps a canvas unit to a pixel).
    calls = Passed([](engine::Renderer& r) {
        r.FillRect({0.0f, 0.0f, 400.0f, 400.0f}, Red);
        r.FillRoundedRect({0.0f, 0.0f, 400.0f, 400.0f}, 20.0f, Blue);
    });
    ASSERT_EQ(calls.size(), 7u);
    // The corner radius of 20 plus the spare 1.5 gives 21.5, and the lower strip starts at 400 -
    // 21.5 = 378.5. The hole spans the full width, so there are two strips of three calls each,
    // then the cover: seven calls.
    EXPECT_EQ(calls[0], "clip 0,0 400x21.5") << "the band clear of the corners is the hole";
    EXPECT_EQ(calls[3], "clip 0,378.5 400x21.5");

    calls = Passed([](engine::Renderer& r) {
        r.FillRect({0.0f, 0.0f, 400.0f, 400.0f}, Red);
        // 90 of 400 rows is 22.5 percent, just under the quarter from which trimming starts.
        r.FillRect({0.0f, 0.0f, 400.0f, 90.0f}, Blue);
    });
    EXPECT_EQ(calls.size(), 2u) << "a quarter or less covered is drawn whole";
}

TEST(OverdrawCullerTest, anUnbalancedPopReachesTheTargetAndLeavesCoverageUnclipped)
{
    std::vector<std::string> calls = Passed([](engine::Renderer& r) {
        // There is no clip to end here. The pop is still passed on, and the panel must go on
        // hiding the card as it would with no clip at all.
        r.PopClip();
        r.FillRect(Card, Red);
        r.FillRect(Panel, Blue);
    });
    EXPECT_EQ(calls, (std::vector<std::string>{"unclip", "fill 0,0 1080x1920 rgba(0,0,1,1) alpha 1"}));
}

} // namespace
} // namespace render_tests
