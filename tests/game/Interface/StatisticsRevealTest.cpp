// The statistics reveal and its reversal, sampled on the stepped clock against their timelines:
// every property's value at 0, D/2, D, 3D/2 and 2D is the tween's ease applied inside the
// sequence's whole-timeline ease, starting from where the property stood.
#include "engine/tween/Eases.h"
#include "engine/tween/Timelines.h"
#include "tests/game/Interface/GameplayFixture.h"

#include <algorithm>
#include <functional>

using namespace gameplay_tests;
using Quillmere::Interface::GameplayInterface;

namespace {

// One row of a timeline: a property, when its tween starts and how long it lasts (in phases of
// D), and its end value.
struct Row
{
    const char* name;
    std::function<float()> read;
    double start;
    double duration;
    float to;
};

class StatisticsReveal : public GameplayTest
{
protected:
    int m_Opened = 0;

    // Opens the screen on a one-round pack and lets the first round settle into the resting layout.
    Round& Open(RoundPlan plan, float d)
    {
        screen->SetDurationStats(d);
        // A pack of its own each time: a round the player has voted on is not counted again.
        Library& pack = Keep(MakePack("L-reveal-" + std::to_string(++m_Opened), {plan, RoundPlan{}}));
        screen->Show(&pack, false);
        Seconds(std::max(2.0 * d, 1.0) + Frame);
        return *flow->CurrentRound();
    }

    std::vector<Row> RevealRows(float s, bool answeredA)
    {
        return {
            {"LeftBaseText alpha", [this] { return leftBaseText->Alpha(); }, 0, 0.5, 0.0f},
            {"LeftBaseRect bottom", [this] { return leftBaseRect->OffsetMin().y; }, 0, 1, 35.0f},
            {"LeftStatRect top", [this] { return leftStatRect->OffsetMax().y; }, 0, 1, 0.0f},
            {"RightBaseText alpha", [this] { return rightBaseText->Alpha(); }, 0, 0.5, 0.0f},
            {"RightBaseRect top", [this] { return rightBaseRect->OffsetMax().y; }, 0, 1, -35.0f},
            {"RightStatRect bottom", [this] { return rightStatRect->OffsetMin().y; }, 0, 1, 0.0f},
            {"TopText alpha", [this] { return topText->Alpha(); }, 0, 1, 0.1f},
            {"BotText alpha", [this] { return botText->Alpha(); }, 0, 1, 0.1f},
            {"chosen indicator alpha",
             [this, answeredA] { return (answeredA ? topIndicator : botIndicator)->Alpha(); }, 0, 1, 1.0f},
            {"RightRect left edge", [this] { return rightRect->OffsetMin().x; }, 0, 1, s},
            {"LeftRect right edge", [this] { return leftRect->OffsetMax().x; }, 0, 1, s},
            {"CenterRect x", [this] { return centerRect->AnchoredPosition().x; }, 0, 1, s},
            {"LeftStatText alpha", [this] { return leftStatText->Alpha(); }, 1, 1, 1.0f},
            {"LeftStatTextRect x", [this] { return leftStatTextRect->AnchoredPosition().x; }, 1, 1, -50.0f},
            {"RightStatText alpha", [this] { return rightStatText->Alpha(); }, 1, 1, 1.0f},
            {"RightStatTextRect x", [this] { return rightStatTextRect->AnchoredPosition().x; }, 1, 1, 50.0f},
            // Coordinates the reveal keeps, and the indicator it does not touch.
            {"LeftBaseRect left edge", [this] { return leftBaseRect->OffsetMin().x; }, 0, 1, 0.0f},
            {"LeftStatRect right edge", [this] { return leftStatRect->OffsetMax().x; }, 0, 1, 0.0f},
            {"RightRect bottom edge", [this] { return rightRect->OffsetMin().y; }, 0, 1, 0.0f},
            {"LeftRect top edge", [this] { return leftRect->OffsetMax().y; }, 0, 1, 0.0f},
            {"CenterRect y", [this] { return centerRect->AnchoredPosition().y; }, 0, 1, 0.0f},
            {"other indicator alpha",
             [this, answeredA] { return (answeredA ? botIndicator : topIndicator)->Alpha(); }, 0, 1, 0.0f},
        };
    }

    std::vector<Row> ReversalRows()
    {
        return {
            {"LeftStatText alpha", [this] { return leftStatText->Alpha(); }, 0, 1, 0.0f},
            {"RightStatText alpha", [this] { return rightStatText->Alpha(); }, 0, 1, 0.0f},
            {"LeftStatTextRect x", [this] { return leftStatTextRect->AnchoredPosition().x; }, 0, 1, 0.0f},
            {"RightStatTextRect x", [this] { return rightStatTextRect->AnchoredPosition().x; }, 0, 1, 0.0f},
            {"RightRect left edge", [this] { return rightRect->OffsetMin().x; }, 0, 1, 0.0f},
            {"LeftRect right edge", [this] { return leftRect->OffsetMax().x; }, 0, 1, 0.0f},
            {"CenterRect x", [this] { return centerRect->AnchoredPosition().x; }, 0, 1, 0.0f},
            {"TopIndicator alpha", [this] { return topIndicator->Alpha(); }, 0, 1, 0.0f},
            {"BotIndicator alpha", [this] { return botIndicator->Alpha(); }, 0, 1, 0.0f},
            {"LeftBaseText alpha", [this] { return leftBaseText->Alpha(); }, 1, 0.5, 1.0f},
            {"LeftBaseRect bottom", [this] { return leftBaseRect->OffsetMin().y; }, 1, 1, 0.0f},
            {"LeftStatRect top", [this] { return leftStatRect->OffsetMax().y; }, 1, 1, -40.0f},
            {"RightBaseText alpha", [this] { return rightBaseText->Alpha(); }, 1, 0.5, 1.0f},
            {"RightBaseRect top", [this] { return rightBaseRect->OffsetMax().y; }, 1, 1, 0.0f},
            {"RightStatRect bottom", [this] { return rightStatRect->OffsetMin().y; }, 1, 1, 40.0f},
            {"TopText alpha", [this] { return topText->Alpha(); }, 1, 1, 1.0f},
            {"BotText alpha", [this] { return botText->Alpha(); }, 1, 1, 1.0f},
            // The statistic groups keep the alpha of the reveal.
            {"LeftStatGroup alpha", [this] { return leftStatGroup->Alpha(); }, 0, 1, 1.0f},
            {"RightStatGroup alpha", [this] { return rightStatGroup->Alpha(); }, 0, 1, 1.0f},
        };
    }

    // Where a row's property should stand `t` seconds into a sequence of two phases of `d`.
    float Expected(const Row& row, float from, double t, float d)
    {
        const double total = 2.0 * d;
        const double clock = total * engine::Eases::Evaluate(screen->DurationEase(), t / total);
        const double u = std::clamp((clock - row.start * d) / (row.duration * d), 0.0, 1.0);
        const double eased = engine::Eases::Evaluate(engine::Timelines::Of(run.Engine()).DefaultEase(), u);
        return from + static_cast<float>((row.to - from) * eased);
    }

    // Samples every row at 0, D/2, D, 3D/2 and 2D of a sequence that was just built. `from` holds
    // the values the properties had when it was built (read now, when empty); a phase-two tween
    // starts from the value its property has at D.
    void Sample(const std::vector<Row>& rows, float d, std::vector<float> from = {})
    {
        if (from.empty())
            for (const Row& row : rows)
                from.push_back(row.read());
        std::vector<float> atD(rows.size());
        for (int quarter = 0; quarter <= 4; ++quarter) {
            const double t = quarter * d / 2.0;
            if (quarter > 0)
                Seconds(d / 2.0);
            for (size_t i = 0; i < rows.size(); ++i) {
                if (quarter == 2)
                    atD[i] = rows[i].read();
                const float start = rows[i].start > 0 ? (quarter < 2 ? from[i] : atD[i]) : from[i];
                EXPECT_NEAR(rows[i].read(), Expected(rows[i], start, t, d), 2e-3f)
                    << rows[i].name << " at " << t << " s (D = " << d << ")";
            }
            // Off from the first moment to the last; back on at the completion.
            const bool on = quarter == 4;
            EXPECT_EQ(Buttons(), std::vector<bool>(4, on)) << "at " << t << " s";
        }
    }
};

TEST_F(StatisticsReveal, FollowsItsTimelineAndTheReversalReturnsEveryPropertyToRest)
{
    for (float d : {1.0f, 0.5f}) {
        SCOPED_TRACE(d);
        // A 10 : 20 round answered with A: B has more votes, so the boundary moves right.
        Open({"Tea", "Coffee", 10, 20}, d);
        flow->GiveAnswer(true);
        EXPECT_EQ(leftStatText->Text(), "65%\n20 votes");
        EXPECT_EQ(rightStatText->Text(), "35%\n11 votes");
        Sample(RevealRows(+40.0f, true), d);
        EXPECT_FALSE(screen->StatsAnim().IsActive()) << "the finished reveal is no longer in progress";

        screen->StatisticsHide();
        Sample(ReversalRows(), d);
        EXPECT_FALSE(screen->StatsAnim().IsActive());
        for (const Row& row : ReversalRows())
            EXPECT_NEAR(row.read(), row.to, 1e-4f) << row.name << " back at rest";
        packs.clear();
    }
}

TEST_F(StatisticsReveal, TheVoteCountsDecideTheBoundaryAndTheLabelsTakeShareAndCountInTheirOrder)
{
    struct Case
    {
        const char* what;
        int votesA, votesB;
        bool answerA;
        const char* left;
        const char* right;
        float s;
    };
    const Case cases[] = {
        {"a tie widens panel A", 3, 2, false, "50%\n3 votes", "50%\n3 votes", -40.0f},
        {"12.5 rounds to 12", 1, 6, false, "88%\n7 votes", "12%\n1 vote", +40.0f},
        {"the first vote ever", 0, 0, true, "0%\n0 votes", "100%\n1 vote", -40.0f},
        {"chose B, A leads", 4, 2, false, "43%\n3 votes", "57%\n4 votes", -40.0f},
        {"10 : 10 answered A", 10, 10, true, "48%\n10 votes", "52%\n11 votes", -40.0f},
        // Counts no service sends, as a damaged record might hold them: the shares come out of
        // range, never out of the integers.
        {"an inconsistent record whose shares have no finite value", -5, 4, false, "2147483647%\n5 votes",
         "-2147483648%\n-5 votes", +40.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open({"Tea", "Coffee", c.votesA, c.votesB}, 1.0f);
        flow->GiveAnswer(c.answerA);
        EXPECT_EQ(leftStatText->Text(), c.left);
        EXPECT_EQ(rightStatText->Text(), c.right);
        Seconds(2.0 + Frame);
        EXPECT_FLOAT_EQ(centerRect->AnchoredPosition().x, c.s);
        EXPECT_FLOAT_EQ(leftRect->OffsetMax().x, c.s);
        EXPECT_FLOAT_EQ(rightRect->OffsetMin().x, c.s);
        EXPECT_FLOAT_EQ((c.answerA ? topIndicator : botIndicator)->Alpha(), 1.0f);
        EXPECT_FLOAT_EQ((c.answerA ? botIndicator : topIndicator)->Alpha(), 0.0f);
        packs.clear();
    }
}

TEST_F(StatisticsReveal, ARevealStoppedByTheNextRoundsReversalContinuesFromWhereItStood)
{
    Open({"Tea", "Coffee", 10, 20}, 1.0f);
    flow->GiveAnswer(true);
    Seconds(0.5);
    const engine::Sequence reveal = screen->StatsAnim();
    ASSERT_TRUE(reveal.IsActive());
    std::vector<float> stood;
    for (const Row& row : ReversalRows())
        stood.push_back(row.read());

    screen->StatisticsHide();
    EXPECT_FALSE(reveal.IsActive()) << "the reveal is stopped";
    EXPECT_TRUE(screen->StatsAnim().IsActive()) << "the reversal is the sequence in progress";
    std::vector<float> now;
    for (const Row& row : ReversalRows())
        now.push_back(row.read());
    EXPECT_EQ(now, stood) << "stopping moves nothing to its end";
    EXPECT_FLOAT_EQ(centerRect->AnchoredPosition().x, Expected({"", {}, 0, 1, 40.0f}, 0.0f, 0.5, 1.0f));
    // The same point as a number, so that the eases the expectations read from the code are held
    // to their values too: the sine in-out timeline stands at 1 - cos(pi/4) of its first phase
    // after 0.5 s, and the quadratic-out tween turns that into exactly half of its way.
    EXPECT_NEAR(centerRect->AnchoredPosition().x, 20.0f, 1e-3f);

    // The reversal starts from the stopped values; the reveal's completion never comes, so the
    // buttons stay off until the reversal's own.
    Sample(ReversalRows(), 1.0f, stood);
}

TEST_F(StatisticsReveal, AReversalStoppedByARevealStartsTheStatisticsFromClosedAndTheRestFromWhereTheyStood)
{
    Open({"Tea", "Coffee", 10, 20}, 1.0f);
    flow->GiveAnswer(true);
    Seconds(2.0 + Frame);
    screen->StatisticsHide();
    Seconds(0.5);
    const float boundary = centerRect->AnchoredPosition().x;
    const float topAlpha = topText->Alpha();
    ASSERT_GT(boundary, 0.0f);
    ASSERT_LT(boundary, 40.0f);

    screen->StaticticsShow(flow->CurrentRound());
    EXPECT_FLOAT_EQ(leftStatText->Alpha(), 0.0f);
    EXPECT_FLOAT_EQ(rightStatText->Alpha(), 0.0f);
    EXPECT_FLOAT_EQ(leftStatTextRect->AnchoredPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(rightStatTextRect->AnchoredPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(leftStatRect->OffsetMax().y, -40.0f);
    EXPECT_FLOAT_EQ(rightStatRect->OffsetMin().y, 40.0f);
    EXPECT_FLOAT_EQ(centerRect->AnchoredPosition().x, boundary) << "the boundary stays where it stood";
    EXPECT_FLOAT_EQ(topText->Alpha(), topAlpha);
    Sample(RevealRows(+40.0f, true), 1.0f);
}

} // namespace
