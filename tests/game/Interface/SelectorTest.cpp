/*
 * Checks the pack list: its order, the marks and texts on each row, and what a tap on a row opens.
 * A test plans packs and calls Show, which clones the hidden template into one row per pack from
 * the state the packs have at that moment. Rows are therefore fetched again after each Show.
 * Destroyed rows leave the list only once a frame has run, so object counts are taken after a
 * step.
 */
#include "tests/game/Interface/MenuFixture.h"

#include <gtest/gtest.h>

namespace menu_tests {
namespace {

using engine::LanguageId;

TEST(Selector, ListsPacksInProgressOrNewThenFinishedThenLockedEachInCatalogueOrder)
{
    MenuScene scene;
    // P3 with 3 of 10 and P4 with 0 of 10 are open, P2 with 10 of 10 and P6 with 0 of 0 are
    // finished, P1 and P5 are locked. Inside each group the catalogue order stays.
    scene.Start({{"P1", false, 100, false},
                 {"P2", true, 0, false, 10, 10},
                 {"P3", true, 0, false, 10, 3},
                 {"P4", true, 0, false, 10, 0},
                 {"P5", false, 50, true},
                 {"P6", true, 0, false, 0, 0}});
    scene.selector->Show();
    EXPECT_EQ(scene.RowNames(),
              (std::vector<std::string>{"Pack_P3", "Pack_P4", "Pack_P2", "Pack_P6", "Pack_P1", "Pack_P5"}))
        << "a pack without rounds counts as finished";
    auto rows = scene.Rows();
    ASSERT_EQ(rows.size(), 6u);
    // Row and catalogue indexes differ: the first row holds P3, which is Pack(2).
    EXPECT_EQ(rows[0]->GetLibrary(), &scene.Pack(2));
    EXPECT_EQ(rows[0]->TextTitle()->Text(), "Name P3");
    EXPECT_EQ(rows[0]->TextDescription()->Text(), "10 questions");
    EXPECT_EQ(rows[3]->TextDescription()->Text(), "0 questions");
    EXPECT_EQ(rows[0]->IconPackage()->Picture(), "Icons/Packs/food");
    for (SelectorItem* row : rows) {
        EXPECT_TRUE(row->Object().Active());
        EXPECT_EQ(&row->Object(), scene.list->Child(row->Object().Name())) << "rows are found by name";
        // A clone that still pointed at the template's labels would write every pack's text into
        // the same hidden object.
        EXPECT_NE(row->TextTitle(), scene.selector->ItemPrefab()->TextTitle())
            << "each row has its own parts";
    }
    EXPECT_FALSE(scene.selector->ItemPrefab()->Object().Active()) << "the template stays hidden";
}

TEST(Selector, MarksFollowTheLockAndCompletionOfEachPack)
{
    struct Case
    {
        const char* what;
        PackPlan pack;
        bool locked, coin, ads, tick;
    };
    // The coin mark needs a price above zero, so both 0 and the -5 of pack D leave it off. The
    // tick needs every round answered: 9 of 10 is not enough.
    const Case cases[] = {
        {"locked, coins only", {"A", false, 150, false}, true, true, false, false},
        {"locked, advertisement only", {"B", false, 0, true}, true, false, true, false},
        {"locked, coins or advertisement", {"C", false, 80, true}, true, true, true, false},
        {"locked, neither", {"D", false, -5, false}, true, false, false, false},
        {"unlocked, new", {"E", true, 150, true, 10, 0}, false, false, false, false},
        {"unlocked, in progress", {"F", true, 0, false, 10, 9}, false, false, false, false},
        {"unlocked, finished", {"G", true, 0, false, 10, 10}, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuScene scene;
        scene.Start({c.pack});
        scene.selector->Show();
        auto rows = scene.Rows();
        ASSERT_EQ(rows.size(), 1u);
        SelectorItem& row = *rows[0];
        EXPECT_EQ(MenuScene::Visible(row.GroupLocked()), c.locked);
        // The coin and advertisement marks sit inside the lock group on the template; what is
        // checked here is each one's own state.
        EXPECT_EQ(row.IconCoin()->Active(), c.coin);
        EXPECT_EQ(row.IconAds()->Active(), c.ads);
        EXPECT_EQ(row.IconTick()->Active(), c.tick);
    }
}

TEST(Selector, ALockedRowLeavesTheTickAsTheTemplateHasIt)
{
    MenuScene scene;
    // The template is changed before Show because rows copy its state when they are cloned. For a
    // locked pack the row does not write the tick, so the copied value remains.
    scene.selector->ItemPrefab()->IconTick()->SetActive(true);
    scene.Start({{"L", false, 10, false}});
    scene.selector->Show();
    EXPECT_TRUE(scene.Rows()[0]->IconTick()->Active());
}

TEST(Selector, EveryShowRebuildsTheListWithOneRowPerPack)
{
    MenuScene scene;
    scene.Start({{"P1", true}, {"P2", false, 10, true}, {"P3", true, 0, false, 5, 5}});
    scene.selector->Show();
    scene.run.Step();
    scene.selector->Show();
    // No frame runs between these two calls, so the first one's rows still await destruction. The
    // names must list the newest rows alone.
    scene.selector->Show(); // twice in one frame: the rows of the first are on their way out
    EXPECT_EQ(scene.RowNames(), (std::vector<std::string>{"Pack_P1", "Pack_P3", "Pack_P2"}));
    // Destruction is finished by the frame step; counting the children before it could still find
    // old rows.
    scene.run.Step();
    size_t objects = 0;
    for (const auto& child : scene.list->Children())
        objects += child->IsAlive() ? 1 : 0;
    EXPECT_EQ(objects, 3u) << "the rows of earlier shows are destroyed";

    // The list follows the packs' state at each show.
    for (const auto& round : scene.Pack(0).Rounds())
        round->SetIsAnswered(true);
    // P1 is now finished and P2 open and new, so P2 moves to the front and P1 joins P3 in the
    // finished group, ahead of it by catalogue order.
    scene.Pack(1).Unlock();
    scene.selector->Show();
    scene.run.Step();
    EXPECT_EQ(scene.RowNames(), (std::vector<std::string>{"Pack_P2", "Pack_P1", "Pack_P3"}));
}

TEST(Selector, ShowScrollsToTheTopAndSetsTheCounterWithoutAnimation)
{
    MenuScene scene;
    scene.Start({{"P1"}});
    Settings::SetCoins(135);
    // Any value away from the top would do; 1 is the top, so the jump from 0.2 is visible.
    scene.scroll->SetValue(0.2f);
    scene.selector->Show();
    EXPECT_FLOAT_EQ(scene.scroll->Value(), 1.0f);
    EXPECT_EQ(scene.coinsValue->Text(), "135");
    EXPECT_EQ(scene.coinsSign->Text(), "+");
    EXPECT_FALSE(scene.coins->Animation().IsActive());
    EXPECT_TRUE(scene.selector->Group()->BlocksInput());
    // Just past the half-second fade-in.
    scene.run.Advance(0.51);
    EXPECT_TRUE(scene.selector->Group()->Interactable());
    EXPECT_FLOAT_EQ(scene.selector->Group()->Alpha(), 1.0f);
}

TEST(Selector, RussianDescriptionsTakeTheNounFormOfTheNumber)
{
    struct Case
    {
        int rounds;
        const char* text;
    };
    // The last digit chooses the form: 1 takes the first, 2 to 4 the second, the rest the third.
    // Numbers ending in 11 to 14 take the third all the same, so 101 and 111 differ, as do 22 and
    // 112.
    const Case cases[] = {
        {0, "0 Вопросов"},     {1, "1 Вопрос"},     {2, "2 Вопроса"},      {3, "3 Вопроса"},
        {4, "4 Вопроса"},      {5, "5 Вопросов"},   {6, "6 Вопросов"},     {7, "7 Вопросов"},
        {8, "8 Вопросов"},     {9, "9 Вопросов"},   {11, "11 Вопросов"},   {12, "12 Вопросов"},
        {13, "13 Вопросов"},   {14, "14 Вопросов"}, {15, "15 Вопросов"},   {16, "16 Вопросов"},
        {17, "17 Вопросов"},   {18, "18 Вопросов"}, {19, "19 Вопросов"},   {20, "20 Вопросов"},
        {21, "21 Вопрос"},     {22, "22 Вопроса"},  {23, "23 Вопроса"},    {25, "25 Вопросов"},
        {34, "34 Вопроса"},    {101, "101 Вопрос"}, {111, "111 Вопросов"}, {112, "112 Вопросов"},
        {113, "113 Вопросов"},
    };
    MenuScene scene(LanguageId::Russian);
    std::vector<PackPlan> plans;
    for (const Case& c : cases)
        plans.push_back({"N" + std::to_string(c.rounds), true, 0, false, c.rounds, 0});
    scene.Start(plans);
    scene.selector->Show();
    // The pack with no rounds is sorted behind the others, so rows do not line up with the cases.
    // Each row is matched through its id, and the count catches a case whose row never turned up.
    size_t checked = 0;
    for (SelectorItem* row : scene.Rows()) {
        const std::string id = row->GetLibrary()->ID();
        for (const Case& c : cases) {
            if (id == "N" + std::to_string(c.rounds)) {
                EXPECT_EQ(row->TextDescription()->Text(), c.text) << c.rounds;
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, std::size(cases)) << "every case has its row";
    // N1 comes first although N0 is planned before it, because a pack without rounds counts as
    // finished.
    EXPECT_EQ(scene.Rows()[0]->TextTitle()->Text(), "Имя N1");
}

TEST(Selector, EnglishDescriptionsSayQuestionForOneAndQuestionsOtherwise)
{
    // 21 is here for contrast: Russian uses the singular form for it, English does not.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "0 questions"}, {1, "1 question"}, {2, "2 questions"}, {21, "21 questions"}};
    MenuScene scene(LanguageId::English);
    std::vector<PackPlan> plans;
    for (const auto& [rounds, text] : cases)
        plans.push_back({"N" + std::to_string(rounds), true, 0, false, rounds, 0});
    scene.Start(plans);
    scene.selector->Show();
    size_t checked = 0;
    for (SelectorItem* row : scene.Rows())
        for (const auto& [rounds, text] : cases)
            if (row->GetLibrary()->ID() == "N" + std::to_string(rounds)) {
                EXPECT_EQ(row->TextDescription()->Text(), text) << rounds;
                ++checked;
            }
    EXPECT_EQ(checked, cases.size());
}

TEST(Selector, ATappedRowOpensThePreviewOfItsPackAndPlaysAButtonSound)
{
    MenuScene scene;
    scene.Start({{"P1"}, {"P2", false, 50, true}});
    scene.selector->Show();
    // Lets the selector's fade-in finish before the row is pressed.
    scene.run.Advance(0.6);
    auto rows = scene.Rows();
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_TRUE(rows[1]->Object().GetComponent<engine::Button>()->Press());
    EXPECT_EQ(scene.preview->GetLibrary(), &scene.Pack(1));
    EXPECT_TRUE(scene.preview->Group()->BlocksInput()) << "the preview opens at once";
    ASSERT_EQ(scene.audio->Plays().size(), 1u);
    const auto& play = scene.audio->Plays()[0];
    // Both the clip and the pitch may vary from tap to tap, so the test accepts either clip and a
    // pitch within 5 percent of normal.
    EXPECT_TRUE(play.clip == "Sounds/Button_1" || play.clip == "Sounds/Button_2") << play.clip;
    EXPECT_GE(play.pitch, 0.95f);
    EXPECT_LE(play.pitch, 1.05f);
    // The click handler belongs to each row; the template must not collect one whenever the list
    // is built.
    EXPECT_EQ(scene.selector->ItemPrefab()->Object().GetComponent<engine::Button>()->ClickHandlerCount(), 0u);
}

TEST(Selector, StartingRestoresThePacksFromTheirSavedRecords)
{
    testing_support::TempFolder dir;
    // Both scenes open this one file, which carries the state from the first to the second.
    const std::string db = dir.File("save.db");
    {
        // The inner block ends the first scene before the second opens the same save file.
        MenuScene scene(LanguageId::English, db);
        scene.Start({{"P1", false, 50, false}});
        scene.Pack(0).Unlock();
        scene.Pack(0).Rounds()[0]->SetIsAnswered(true);
        scene.Pack(0).Save();
    }
    MenuScene scene(LanguageId::English, db);
    std::vector<std::unique_ptr<Library>> packs;
    // The plan describes the pack as locked and unanswered again, so the unlocked state and the
    // one answer found below can only come from the saved record.
    packs.push_back(MakePack({"P1", false, 50, false}));
    scene.database.SetLibraries(std::move(packs));
    scene.run.Step();
    EXPECT_TRUE(scene.Pack(0).Unlocked());
    EXPECT_EQ(scene.Pack(0).RoundsNumberAnswered(), 1);
}

} // namespace
} // namespace menu_tests
