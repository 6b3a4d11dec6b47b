/*
 * Feeds a LayerPlanner the running digests of made-up frames and checks how many leading calls it
 * takes from the kept picture (reused) and how many it wants put into a new one (keep). A prefix
 * is worth keeping once two frames in a row agree on it. The caller must answer a plan that keeps
 * something with Kept, or the picture is not counted on later; Forget drops both the picture and
 * the last frame.
 */
#include "engine/render/LayerPlanner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using engine::LayerPlanner;

// The digests of a frame of `count` calls whose call `changed` (if any) differs by `version`.
std::vector<std::uint64_t> Frame(std::size_t count, std::size_t changed = SIZE_MAX, int version = 0)
{
    std::vector<std::uint64_t> prefixes;
    std::uint64_t digest = 1469598103934665603ull;
    for (std::size_t i = 0; i < count; ++i) {
        // Each digest builds on the one before, so entry i stands for calls 0 to i together, and a
        // change at one call alters the entries from there on.
        digest =
            digest * 1099511628211ull + i + 1 + (i == changed ? 7919u * static_cast<unsigned>(version) : 0u);
        if (i >= changed)
            digest ^= static_cast<std::uint64_t>(version) << 40;
        // Zero is reserved for places where a picture may not end, so a digest that happens to be
        // 0 becomes 1.
        prefixes.push_back(digest == 0 ? 1 : digest);
    }
    return prefixes;
}

TEST(LayerPlanner, aStillFrameIsKeptOnceThenDrawnFromThePicture)
{
    LayerPlanner planner;
    auto first = planner.Plan(Frame(40));
    EXPECT_EQ(first.reused, 0u) << "nothing is kept yet";
    EXPECT_EQ(first.keep, 0u) << "nothing has repeated yet";

    auto second = planner.Plan(Frame(40));
    EXPECT_EQ(second.reused, 0u);
    EXPECT_EQ(second.keep, 40u) << "what repeated is kept whole";
    planner.Kept();

    for (int i = 0; i < 3; ++i) {
        auto still = planner.Plan(Frame(40));
        EXPECT_EQ(still.reused, 40u);
        EXPECT_EQ(still.keep, 0u) << "a picture that holds it all is not cut again";
    }
}

TEST(LayerPlanner, aChangeCutsThePictureBeforeItAndOnlyWhenThatGainsEnough)
{
    struct Case
    {
        const char* what;
        std::size_t changedAt;
        std::size_t reused;
        std::size_t keep;
    };
    // A change at call 30 leaves 30 equal calls in front of it, which are kept; a change at call 4
    // leaves only 4, which are not.
    const Case cases[] = {
        {"a change near the end keeps reusing nothing of the old picture, and cuts before it", 30, 0, 30},
        {"a change at the start leaves too little to be worth a copy", 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayerPlanner planner;
        planner.Plan(Frame(40));
        planner.Plan(Frame(40));
        planner.Kept();
        // Changed twice in a row at the same call, as an animated element is.
        auto changed = planner.Plan(Frame(40, c.changedAt, 1));
        EXPECT_EQ(changed.reused, c.reused) << "the kept picture holds the old call";
        EXPECT_EQ(changed.keep, c.keep);
        if (changed.keep != 0)
            planner.Kept();
        auto again = planner.Plan(Frame(40, c.changedAt, 2));
        EXPECT_EQ(again.reused, c.keep) << "the calls before the moving one come from the picture";
        EXPECT_EQ(again.keep, 0u);
    }
}

TEST(LayerPlanner, aPictureIsCutOnlyWhereTheFrameAllowsIt)
{
    LayerPlanner planner;
    std::vector<std::uint64_t> frame = Frame(40);
    // Calls 20 to 39 are inside a clip: a picture may end at call 19 at the latest.
    for (std::size_t i = 19; i < 39; ++i)
        frame[i] = 0;
    planner.Plan(frame);
    auto plan = planner.Plan(frame);
    EXPECT_EQ(plan.keep, 40u) << "the frame's end is a place to cut";
    planner.Kept();

    std::vector<std::uint64_t> moved = frame;
    // Only the last entry differs, so 39 calls still match, but entries 19 to 38 are zero. The
    // last usable one is entry 18, which stands for 19 calls.
    moved[39] ^= 1;
    plan = planner.Plan(moved);
    EXPECT_EQ(plan.reused, 0u);
    EXPECT_EQ(plan.keep, 19u) << "cut before the clip the change is in";
}

TEST(LayerPlanner, aPictureNotYetKeptOrForgottenIsNeverReused)
{
    LayerPlanner planner;
    planner.Plan(Frame(40));
    EXPECT_EQ(planner.Plan(Frame(40)).keep, 40u);
    // The caller never said the picture was drawn: it stands for nothing.
    EXPECT_EQ(planner.Plan(Frame(40)).reused, 0u);

    planner.Kept();
    planner.Forget();
    auto plan = planner.Plan(Frame(40));
    EXPECT_EQ(plan.reused, 0u) << "a forgotten picture (a resize) is not reused";
    EXPECT_EQ(plan.keep, 0u) << "and the frame before it is forgotten too";
    EXPECT_TRUE(planner.Plan(Frame(40)).keep == 40u);

    planner.Kept();
    // These 12 digests equal the first 12 of the longer frame, so it is the length alone that
    // rules the picture out.
    EXPECT_EQ(planner.Plan(Frame(12)).reused, 0u) << "a shorter frame cannot start from a longer picture";
}

} // namespace
