/*
 * Draws small scenes with SceneDrawer::Draw into a recording renderer and compares the lines it
 * wrote down with the expected ones. Frame clears the recorded calls and draws once, and Body
 * strips the calls that open and close the frame, so a test changes the scene and asks again. The
 * later fixture adds a hidden screen: a request for preparation stays open across frames, each of
 * which gets a limited number of pieces ready, until a frame finds nothing left or the screen
 * itself is drawn.
 */
#include "engine/render/SceneDrawer.h"
#include "engine/ui/Camera.h"
#include "engine/ui/RoundedCorners.h"
#include "engine/ui/ScrollView.h"
#include "tests/engine/render/RecordingRenderer.h"
#include "tests/engine/ui/UiFixture.h"

#include <algorithm>
#include <functional>
#include <string>

namespace render_tests {
namespace {

using engine::SceneDrawer;

// The channels are binary fractions, so they are recorded as exactly 0.5, 0.25 and 0 and the
// expected lines can be compared as text.
const engine::Color Brick{0.5f, 0.25f, 0.0f, 1.0f};

// A 1080 × 1920 canvas on a display of the same size, drawn into a recording renderer.
class SceneDrawerTest : public ui_tests::UiTest
{
protected:
    RecordingRenderer renderer;
    SceneDrawer::Style style;

    // A box 300 × 400 whose lower-left corner sits at (100, 200) counted from the canvas's
    // lower-left corner; the renderer counts from the top-left, so it is drawn at y 1320.
    engine::LayoutRect& Box(engine::SceneObject& parent, const std::string& name)
    {
        // The second pair counts back from the upper-right corner: 1080 - 680 - 100 gives the
        // width of 300, 1920 - 1320 - 200 the height of 400, and the 1320 left above the box is
        // its y in the renderer.
        return Stretched(parent, name, {100.0f, 200.0f}, {-680.0f, -1320.0f});
    }
    std::vector<std::string> Frame()
    {
        // Only the calls are cleared. The renderer's prepared list carries on from frame to frame,
        // and the preparation tests rely on that.
        renderer.calls.clear();
        SceneDrawer::Draw(run.Scene(), renderer, style);
        return renderer.calls;
    }
    // The calls of the frame between BeginFrame and EndFrame.
    std::vector<std::string> Body()
    {
        std::vector<std::string> calls = Frame();
        EXPECT_GE(calls.size(), 3u);
        if (calls.size() < 3u)
            return {};
        // Two calls come off the front, the bar colour and the beginning, and one off the back,
        // the end.
        return {calls.begin() + 2, calls.end() - 1};
    }
};

TEST_F(SceneDrawerTest, aFrameIsTheCameraBackgroundThenTheCanvasesThenItsEnd)
{
    style.background = {0.0f, 0.0f, 1.0f, 1.0f};
    // The box is there so that the expected list shows where the content falls between the
    // beginning and the end.
    Box(canvas.Object(), "Box").Object().AddComponent<engine::Image>()->SetTint(Brick);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"bars rgba(0,0,1,1)", "begin rgba(0,0,1,1)",
                                                 "fill 100,1320 300x400 rgba(0.5,0.25,0,1) alpha 1", "end"}))
        << "without a camera the style's background fills the bars and the canvas";

    // From here on the camera's colour has to win over the style's blue, in the bars as well as in
    // the canvas.
    auto* camera = run.Scene().CreateObject("Camera").AddComponent<engine::Camera>();
    camera->SetBackgroundColor({1.0f, 0.0f, 0.0f, 1.0f});
    std::vector<std::string> calls = Frame();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "bars rgba(1,0,0,1)");
    EXPECT_EQ(calls[1], "begin rgba(1,0,0,1)");
}

TEST_F(SceneDrawerTest, anImageIsDrawnAsItsPartsAsk)
{
    struct Case
    {
        const char* what;
        std::function<void(engine::SceneObject&, engine::Image&)> setUp;
        std::vector<std::string> expected;
    };
    // Each case starts from the same brick box and changes one thing about it, so a difference in
    // the recorded line comes from that part.
    const std::vector<Case> cases = {
        {"a plain fill",
         [](engine::SceneObject&, engine::Image&) {},
         {"fill 100,1320 300x400 rgba(0.5,0.25,0,1) alpha 1"}},
        {"a fill with rounded corners",
         [](engine::SceneObject& o, engine::Image&) { o.AddComponent<engine::RoundedCorners>(30.0f); },
         {"rounded 100,1320 300x400 r30 rgba(0.5,0.25,0,1) alpha 1"}},
        {"corners of radius 0 are square",
         [](engine::SceneObject& o, engine::Image&) { o.AddComponent<engine::RoundedCorners>(0.0f); },
         {"fill 100,1320 300x400 rgba(0.5,0.25,0,1) alpha 1"}},
        {"a picture keeping its proportions",
         [](engine::SceneObject& o, engine::Image& image) {
             // Once there is a picture, the image call takes the place of the fill, and the brick
             // tint goes along with it. The corner radius of 30 does not appear in the recorded
             // line.
             image.SetPicture("Icons/Coin");
             image.SetPreserveAspect(true);
             o.AddComponent<engine::RoundedCorners>(30.0f);
         },
         {"image Icons/Coin 100,1320 300x400 rgba(0.5,0.25,0,1) aspect alpha 1"}},
        {"a disabled image", [](engine::SceneObject&, engine::Image& image) { image.SetEnabled(false); }, {}},
    };
    for (const Case& c : cases) {
        engine::SceneObject& box = Box(canvas.Object(), "Box").Object();
        auto* image = box.AddComponent<engine::Image>();
        image->SetTint(Brick);
        c.setUp(box, *image);
        EXPECT_EQ(Body(), c.expected) << c.what;
        // The box must be gone before the next case adds its own, or its call would turn up in
        // that case's body too.
        box.Destroy();
        run.Step();
    }
}

TEST_F(SceneDrawerTest, groupsFadeWhatLiesBelowThemAndHideItAtZero)
{
    auto& screen = Screen("Screen", 0.5f, true, true);
    engine::SceneObject& back = Box(screen.Object(), "Back").Object();
    back.AddComponent<engine::Image>()->SetTint(Brick);
    // An inset of 10 on every side turns the 300 × 400 box at 100,1320 into 280 × 380 at 110,1330.
    engine::LayoutRect& front = Stretched(back, "Front", {10.0f, 10.0f}, {-10.0f, -10.0f});
    auto* frontGroup = front.Object().AddComponent<engine::CanvasGroup>();
    frontGroup->SetAlpha(0.5f);
    front.Object().AddComponent<engine::Image>()->SetTint(engine::Color::White());

    // The back has only the screen's 0.5 above it; the front multiplies that by its own group's
    // 0.5 and gets 0.25.
    EXPECT_EQ(Body(), (std::vector<std::string>{"fill 100,1320 300x400 rgba(0.5,0.25,0,1) alpha 0.5",
                                                "fill 110,1330 280x380 rgba(1,1,1,1) alpha 0.25"}))
        << "a parent before its children, each with the product of the groups above";

    // At zero the front's call disappears altogether instead of being made with alpha 0, and the
    // back is left as it was.
    frontGroup->SetAlpha(0.0f);
    EXPECT_EQ(Body(), (std::vector<std::string>{"fill 100,1320 300x400 rgba(0.5,0.25,0,1) alpha 0.5"}));
    screen.SetAlpha(0.0f);
    EXPECT_TRUE(Body().empty());
}

TEST_F(SceneDrawerTest, whatAnOpaquePanelCoversIsNotPaintedButItsTextIs)
{
    // The card holds both a fill and a text, so one frame shows that the panel removes the first
    // and leaves the second.
    engine::SceneObject& card = Box(canvas.Object(), "Card").Object();
    card.AddComponent<engine::Image>()->SetTint(Brick);
    card.AddComponent<engine::Label>()->SetText("Hidden");
    engine::SceneObject& panel = Stretched(canvas.Object(), "Panel").Object();
    auto* tint = panel.AddComponent<engine::Image>();
    tint->SetTint(engine::Color::White());

    std::vector<std::string> calls = Body();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].rfind("text 100,1320 300x400", 0), 0u) << "a text may reach outside its box";
    EXPECT_EQ(calls[1], "fill 0,0 1080x1920 rgba(1,1,1,1) alpha 1");

    // At 0.9 the card shows through, so its fill comes back and the body grows from two calls to
    // three.
    tint->SetTint({1.0f, 1.0f, 1.0f, 0.9f});
    calls = Body();
    ASSERT_EQ(calls.size(), 3u) << "a translucent panel hides nothing";
    EXPECT_EQ(calls[0], "fill 100,1320 300x400 rgba(0.5,0.25,0,1) alpha 1");
}

TEST_F(SceneDrawerTest, aLabelIsDrawnAsItsRunsInItsStyle)
{
    auto* label = Box(canvas.Object(), "Text").Object().AddComponent<engine::Label>();
    // Each change of style starts a new run. The recorded form is text, size in percent, font and
    // then a colour if the run has its own, so the nested size and font tags come out together as
    // [small|50%|Mono].
    label->SetText("plain <#FF0000>red</color><size=50%><font=\"Mono\">small</font></size>");
    label->SetFontSize(40.0f);
    label->SetTextColor(Brick);
    label->SetFontName("Serif");
    label->SetWrapping(false);
    label->SetAlignment(engine::TextAlignment::TopLeft);
    // The first two runs have an empty font field because they name none; the label's own font,
    // size and colour stand once, ahead of the runs.
    EXPECT_EQ(Body(),
              (std::vector<std::string>{"text 100,1320 300x400 size 40 rgba(0.5,0.25,0,1) font 'Serif' h0 "
                                        "v0 nowrap alpha 1 [plain |100%|] [red|100%||rgba(1,0,0,1)] "
                                        "[small|50%|Mono]"}));

    label->SetText("");
    EXPECT_TRUE(Body().empty()) << "an empty label draws nothing";
    label->SetText("x");
    label->SetEnabled(false);
    EXPECT_TRUE(Body().empty()) << "nor does a disabled one";
}

TEST_F(SceneDrawerTest, everyAlignmentOfALabelPlacesItsText)
{
    using engine::TextAlignment;
    struct Case
    {
        TextAlignment alignment;
        const char* placed; // horizontal, vertical: 0 left/top, 1 centre/middle, 2 right/bottom
    };
    const Case cases[] = {{TextAlignment::TopLeft, "h0 v0"},    {TextAlignment::Top, "h1 v0"},
                          {TextAlignment::TopRight, "h2 v0"},   {TextAlignment::Left, "h0 v1"},
                          {TextAlignment::Center, "h1 v1"},     {TextAlignment::Right, "h2 v1"},
                          {TextAlignment::BottomLeft, "h0 v2"}, {TextAlignment::Bottom, "h1 v2"},
                          {TextAlignment::BottomRight, "h2 v2"}};
    auto* label = Box(canvas.Object(), "Text").Object().AddComponent<engine::Label>();
    label->SetText("x");
    // One label is aligned anew for each case, which also shows that a change takes effect in the
    // very next frame.
    for (const Case& c : cases) {
        label->SetAlignment(c.alignment);
        std::vector<std::string> body = Body();
        ASSERT_EQ(body.size(), 1u);
        EXPECT_NE(body[0].find(c.placed), std::string::npos) << body[0];
    }
}

TEST_F(SceneDrawerTest, whatLiesInAScrollViewIsClippedToItsViewport)
{
    engine::LayoutRect& viewport = Box(canvas.Object(), "Viewport");
    auto* view = viewport.Object().AddComponent<engine::ScrollView>();
    engine::LayoutRect& content = Stretched(viewport.Object(), "Content");
    view->SetContent(&content);
    // The row reaches 100 units above its parent, so it is 500 high and starts at 1320 - 100 =
    // 1220. It is recorded whole; only the clip holds it inside the viewport.
    Stretched(content.Object(), "Row", {0.0f, 0.0f}, {0.0f, 100.0f})
        .Object()
        .AddComponent<engine::Image>()
        ->SetTint(Brick);
    // Centred on the canvas, at 540 - 50 = 490 and 960 - 50 = 910. Being outside the scroll view,
    // it must come after the clip has ended.
    Placed(canvas.Object(), "Outside", {0.5f, 0.5f}, {100.0f, 100.0f})
        .Object()
        .AddComponent<engine::Image>()
        ->SetTint(Brick);

    EXPECT_EQ(Body(), (std::vector<std::string>{"clip 100,1320 300x400",
                                                "fill 100,1220 300x500 rgba(0.5,0.25,0,1) alpha 1", "unclip",
                                                "fill 490,910 100x100 rgba(0.5,0.25,0,1) alpha 1"}));
}

TEST_F(SceneDrawerTest, theAdOverlayIsDrawnOverTheGameInTheWindowsOwnPixels)
{
    // Half the canvas's size: an output pixel is two canvas units. The overlay's rectangles are
    // output pixels and are drawn as such in the window layer, its sizes at the canvas's scale.
    RecordingRenderer half(540, 960);
    style.ads.banner = {1.0f, 0.75f, 0.25f, 1.0f};
    style.ads.ink = {0.0f, 0.0f, 0.25f, 1.0f};
    style.ads.font = "Bold";
    Box(canvas.Object(), "Box").Object().AddComponent<engine::Image>()->SetTint(Brick);

    engine::AdOverlay overlay;
    // In output pixels the banner sits on the bottom edge of the window: 876 + 84 = 960.
    overlay.Banners.push_back({"unit", engine::AdRect{0.0f, 876.0f, 540.0f, 84.0f}, "Test banner"});
    SceneDrawer::Draw(run.Scene(), half, style, overlay);
    // The box keeps its canvas coordinates although the output is half the size, while the banner
    // between the two layer calls keeps its pixel coordinates.
    EXPECT_EQ(half.calls, (std::vector<std::string>{
                              "bars rgba(0,0,0,1)", "begin rgba(0,0,0,1)",
                              "fill 100,1320 300x400 rgba(0.5,0.25,0,1) alpha 1", "window layer",
                              "fill 0,876 540x84 rgba(1,0.75,0.25,1) alpha 1",
                              "fill 0,876 540x2 rgba(0,0,0.25,1) alpha 1",
                              "text 0,876 540x84 size 18 rgba(0,0,0.25,1) font 'Bold' h1 v1 wrap alpha 1 "
                              "[Test banner|100%|]",
                              "canvas layer", "end"}));

    engine::AdOverlay::FullScreenBox ad;
    ad.Rect = {0.0f, 0.0f, 540.0f, 960.0f};
    ad.Title = "Test interstitial";
    overlay.FullScreen = ad;
    half.calls.clear();
    SceneDrawer::Draw(run.Scene(), half, style, overlay);
    // The window layer is drawn as it comes: its fills, in output pixels, hide nothing of the
    // canvas, and the veil comes after the banner.
    ASSERT_EQ(half.calls.size(), 12u);
    // Calls 4 to 6 are the banner's fill, edge line and text, so the full-screen part starts at 7.
    EXPECT_EQ(half.calls[3], "window layer");
    EXPECT_EQ(half.calls[7], "fill 0,0 540x960 rgba(0,0,0,1) alpha 1") << "the veil comes after the banner";
    // The box leaves 45 pixels free on either side of its 450, so it is centred in the 540 wide
    // window.
    EXPECT_EQ(half.calls[8].rfind("rounded 45,288 450x307.2 r24 ", 0), 0u) << half.calls[8];
    EXPECT_NE(half.calls[9].find("[Test interstitial|"), std::string::npos) << half.calls[9];
    EXPECT_EQ(half.calls[10], "canvas layer");

    ad.CountdownText = "Reward in 5 s";
    ad.CloseVisible = true;
    // The countdown adds one text, and the close button a rounded shape and its text, which takes
    // the list from 12 calls to 15. A radius of 20 on a 40 × 40 button makes it a circle.
    ad.CloseRect = {480.0f, 20.0f, 40.0f, 40.0f};
    overlay.FullScreen = ad;
    half.calls.clear();
    SceneDrawer::Draw(run.Scene(), half, style, overlay);
    ASSERT_EQ(half.calls.size(), 15u);
    EXPECT_NE(half.calls[10].find("[Reward in 5 s|"), std::string::npos) << half.calls[10];
    EXPECT_EQ(half.calls[11].rfind("rounded 480,20 40x40 r20 ", 0), 0u) << half.calls[11];
    EXPECT_EQ(half.calls[12].rfind("text 480,20 40x40 size 20 ", 0), 0u) << half.calls[12];
}

} // namespace
} // namespace render_tests

namespace render_tests {
namespace {

// The font size a recorded text call was drawn at.
float DrawnSize(const std::string& call)
{
    // Gives -1 when the call has no size, which fails the comparisons that use it. The 6 skips "
    // size " itself, and the number is read up to the next space.
    const size_t at = call.find(" size ");
    return at == std::string::npos ? -1.0f : std::stof(call.substr(at + 6));
}

TEST_F(SceneDrawerTest, theCanvasTextScaleGrowsEveryLabelAndFitsWhatWouldSpill)
{
    auto* label = Box(canvas.Object(), "Text").Object().AddComponent<engine::Label>();
    label->SetText("big");
    label->SetFontSize(40.0f);
    // 40 × 1.25 = 50, which fits easily into a box 400 high.
    canvas.SetTextScale(1.25f);
    std::vector<std::string> body = Body();
    ASSERT_EQ(body.size(), 1u);
    EXPECT_FLOAT_EQ(DrawnSize(body[0]), 50.0f) << "room to spare: the full larger size";

    // 300 units of text in a box 400 high: 450 at one and a half times would spill, so it shrinks
    // into the box, though the label itself does not ask for that.
    label->SetFontSize(300.0f);
    canvas.SetTextScale(1.5f);
    body = Body();
    ASSERT_EQ(body.size(), 1u);
    // The result must lie above the unscaled 300 and no higher than the box, so shrinking to fit
    // may not undo the whole enlargement.
    EXPECT_LE(DrawnSize(body[0]), 400.0f) << body[0];
    EXPECT_GT(DrawnSize(body[0]), 300.0f) << body[0];

    canvas.SetTextScale(1.0f);
    body = Body();
    ASSERT_EQ(body.size(), 1u);
    EXPECT_FLOAT_EQ(DrawnSize(body[0]), 300.0f) << "at the normal size a label is drawn as it asks";

    // Scales are held between 0.25 and 4, so 40 ends up at the upper bound and 0 at the lower one.
    canvas.SetTextScale(40.0f);
    EXPECT_FLOAT_EQ(canvas.TextScale(), 4.0f);
    canvas.SetTextScale(0.0f);
    EXPECT_FLOAT_EQ(canvas.TextScale(), 0.25f);
}

} // namespace
} // namespace render_tests

namespace render_tests {
namespace {

// A hidden screen of five labels and a rounded panel, and a visible one with a label.
class ScreenPreparationTest : public SceneDrawerTest
{
protected:
    // The first label is remembered so that a test can replace its text after the scene is built.
    engine::CanvasGroup* hidden = nullptr;
    engine::Label* first = nullptr;

    void SetUp() override
    {
        hidden = &Screen("Next", 0.0f, false, false);
        // The panel is one rounded shape and its five labels are one text each, so a full
        // preparation takes six pieces.
        engine::SceneObject& panel = Box(hidden->Object(), "Panel").Object();
        panel.AddComponent<engine::Image>()->SetTint(Brick);
        panel.AddComponent<engine::RoundedCorners>()->SetRadius(24.0f);
        for (int i = 0; i < 5; ++i) {
            // The labels are stretched over the panel without insets, so all five share the
            // rectangle 100,1320 300x400 and are told apart by their text.
            auto* label = Stretched(panel, "Line" + std::to_string(i)).Object().AddComponent<engine::Label>();
            label->SetText("line " + std::to_string(i));
            if (i == 0)
                first = label;
        }
        auto& shown = Screen("Current", 1.0f, true, true);
        // This caption is the one call a frame makes while the other screen stays hidden.
        Box(shown.Object(), "Caption").Object().AddComponent<engine::Label>()->SetText("here");
    }
};

TEST_F(ScreenPreparationTest, aRequestedHiddenScreenIsPreparedAFewCallsAFrameAndNeverDrawn)
{
    // The fixture's screen is hidden but nobody has asked for it yet, so a whole frame must leave
    // the prepared list empty.
    Frame();
    EXPECT_TRUE(renderer.prepared.empty()) << "nothing is prepared unasked";

    hidden->RequestPreparation();
    std::vector<std::string> body = Body();
    EXPECT_EQ(body.size(), 1u) << "the hidden screen is not drawn: " << testing::PrintToString(body);
    ASSERT_EQ(renderer.prepared.size(), static_cast<std::size_t>(SceneDrawer::PreparationBudget));
    // Preparation goes in drawing order, the panel's shape before the labels lying on it.
    EXPECT_EQ(renderer.prepared[0], "shape 100,1320 300x400 r24 rgba(0.5,0.25,0,1)");
    EXPECT_EQ(renderer.prepared[1], "text 100,1320 300x400 line 0");
    EXPECT_TRUE(hidden->PreparationRequested()) << "four of six remain";

    // Each frame goes over the screen again (what is ready costs nothing in a real backend).
    for (int frame = 0; frame < 5 && hidden->PreparationRequested(); ++frame)
        Frame();
    // A frame that gets the last pieces ready may leave the request open; it takes one with
    // nothing left to do to close it. The loop's limit keeps a request that never closes from
    // hanging the test.
    EXPECT_FALSE(hidden->PreparationRequested()) << "the request ends once a frame finds it all done";
    const std::size_t count = renderer.prepared.size();
    Frame();
    EXPECT_EQ(renderer.prepared.size(), count) << "and nothing more is prepared";
}

TEST_F(ScreenPreparationTest, aTextOfManyPiecesIsPreparedOverFramesNoMoreThanTheBudgetAFrame)
{
    // A colour per letter, as the preview's header has it: a piece per letter to rasterise.
    first->SetText("<#ff0000>a</color><#00ff00>b</color><#0000ff>c</color><#ffff00>d</color>"
                   "<#00ffff>e</color>");
    // The first label now counts as five pieces, which with the shape and the four other labels
    // makes ten. At two a frame that is five frames, well inside the loop's limit of twelve.
    hidden->RequestPreparation();
    std::size_t before = renderer.prepared.size();
    for (int frame = 0; frame < 12 && hidden->PreparationRequested(); ++frame) {
        Frame();
        // The list only grows, so the difference from the size before the frame is what this frame
        // prepared. The label with five runs alone exceeds the budget, so it has to be spread over
        // several frames.
        EXPECT_LE(renderer.prepared.size() - before, static_cast<std::size_t>(SceneDrawer::PreparationBudget))
            << "frame " << frame;
        before = renderer.prepared.size();
    }
    EXPECT_FALSE(hidden->PreparationRequested());
    int i = 0;
    for (const char* letter : {"a", "b", "c", "d", "e"}) {
        // The renderer numbers the pieces of a text by run, so the letter a is #0 and e is #4.
        const std::string piece = "text 100,1320 300x400 #" + std::to_string(i++) + " " + letter;
        EXPECT_NE(std::find(renderer.prepared.begin(), renderer.prepared.end(), piece),
                  renderer.prepared.end())
            << piece << " was got ready: " << testing::PrintToString(renderer.prepared);
    }
}

TEST_F(ScreenPreparationTest, aScreenThatShowsIsDrawnAsItIsThenWhateverWasPrepared)
{
    hidden->RequestPreparation();
    Frame();
    // The text changes and the screen starts to fade in before its preparation is done.
    first->SetText("changed");
    // Barely above zero is enough: the screen now counts as showing and is drawn in full.
    hidden->SetAlpha(0.01f);
    std::vector<std::string> body = Body();
    EXPECT_FALSE(hidden->PreparationRequested()) << "drawing takes over";
    // Looks for a text in the panel's rectangle whose run starts with the new words, since other
    // labels share that rectangle.
    const bool drawsNewText = std::any_of(body.begin(), body.end(), [](const std::string& call) {
        return call.rfind("text 100,1320", 0) == 0 && call.find("[changed|") != std::string::npos;
    });
    EXPECT_TRUE(drawsNewText) << testing::PrintToString(body);
}

} // namespace
} // namespace render_tests
