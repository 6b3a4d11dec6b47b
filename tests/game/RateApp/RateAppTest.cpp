/*
 * These tests play rounds, open the pack list and watch whether the rate prompt appears. The
 * prompt becomes due once the stored round count reaches its limit of 17, and it returns at each
 * showing until the player rates. Count and rated flag live in a save file, so restarts are
 * imitated by building a second run on the same file after the first has been destroyed. The store
 * page is never really opened, because a recording callback takes the place of the URL opener.
 */
#include "game/RateApp/RateApp.h"
#include "engine/core/Application.h"
#include "engine/save/SaveStore.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutRect.h"
#include "game/Interface/MenuInterface.h"
#include "game/Interface/RateAppInterface.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Quillmere::Interface::MenuInterface;
using Quillmere::Interface::RateAppInterface;
using Quillmere::RateApp::RateApp;
using testing_support::HeadlessRun;
using testing_support::TempFolder;

namespace {

// One run of the game on a data file: the prompt screen (hidden), the rate prompt and the
// navigation, whose ShowSelector is what consults the prompt.
class RateRun
{
public:
    explicit RateRun(const std::string& saveFile) : run(engine::LanguageId::English, saveFile)
    {
        auto& object = run.Scene().CreateObject("RateAppInterface");
        object.AddComponent<engine::LayoutRect>();
        group = object.AddComponent<engine::CanvasGroup>();
        // The prompt screen begins hidden and takes no input, so blocked input later on can only
        // mean that the prompt was shown.
        group->SetAlpha(0.0f);
        group->SetInteractable(false);
        group->SetBlocksInput(false);
        screen = object.AddComponent<RateAppInterface>();
        screen->SetGroup(group);
        rate = RateApp::Instance();
        // The prompt needs its screen before the menu first asks for it, so the two are linked
        // here, ahead of the menu and the first frame.
        rate->SetInterface(screen);
        menu = run.Scene().CreateObject("MenuInterface").AddComponent<MenuInterface>();
        run.Step();
    }
    void Rounds(int count)
    {
        for (int i = 0; i < count; ++i)
            RateApp::Increment();
    }
    // Shows the pack list and says whether the prompt came up with it.
    bool PromptOnShowSelector()
    {
        menu->ShowSelector();
        // The group blocks input as soon as the prompt is shown, so this is read before time moves
        // on. The waits that follow let the showing and hiding run out, so the next call starts
        // from a hidden prompt.
        const bool shown = group->BlocksInput();
        run.Advance(1.2);
        if (shown) {
            screen->Hide(); // dismissed without rating
            run.Advance(0.6);
        }
        return shown;
    }

    HeadlessRun run;
    // These pointers refer to objects owned by the run above and are valid only as long as it
    // lives.
    engine::CanvasGroup* group = nullptr;
    RateAppInterface* screen = nullptr;
    RateApp* rate = nullptr;
    MenuInterface* menu = nullptr;
};

// Collects the addresses the game asks to open. The installed callback holds a pointer to this
// object, so the destructor must remove it, or a later request would write into a destroyed list.
class OpenedUrls
{
public:
    OpenedUrls()
    {
        engine::Application::SetUrlOpener([this](const std::string& url) { urls.push_back(url); });
    }
    ~OpenedUrls() { engine::Application::SetUrlOpener(nullptr); }
    std::vector<std::string> urls;
};

TEST(RateApp, TheCountSurvivesARestartAndThePromptComesAtEveryShowOnceDue)
{
    TempFolder dir;
    const std::string db = dir.File("save.db");
    {
        RateRun first(db);
        EXPECT_EQ(first.rate->CountMax(), 17);
        first.Rounds(10);
        EXPECT_FALSE(first.PromptOnShowSelector());
        EXPECT_EQ(first.run.Store().LoadInt("RateApp.Count"), 10);
    }
    // The first run ended with its block and released the file. The 10 rounds it saved are the
    // starting point here: 6 more make 16, still one short, and the next makes 17.
    RateRun second(db);
    EXPECT_EQ(second.rate->CountCurrent(), 10);
    second.Rounds(6);
    EXPECT_FALSE(second.PromptOnShowSelector()) << "16 rounds are not enough";
    second.Rounds(1);
    EXPECT_TRUE(second.PromptOnShowSelector());
    EXPECT_TRUE(second.PromptOnShowSelector()) << "a dismissed prompt comes back";
    second.Rounds(3);
    // The 17 rounds that made the prompt due plus 3 more give 20, so neither showing nor
    // dismissing the prompt resets the count.
    EXPECT_EQ(second.run.Store().LoadInt("RateApp.Count"), 20)
        << "the count keeps growing until the player rates";
}

TEST(RateApp, RatingOpensTheStorePageOnceAndEndsThePromptingForGood)
{
    TempFolder dir;
    const std::string db = dir.File("save.db");
    OpenedUrls opened;
    {
        RateRun run(db);
        EXPECT_FALSE(run.run.Store().HasKey("RateApp.Done"));
        run.Rounds(17);
        run.menu->ShowSelector();
        // The group becomes interactable only after the prompt has had time to appear, so the
        // check below needs this wait.
        run.run.Advance(0.6);
        ASSERT_TRUE(run.group->Interactable());
        run.rate->SetStorePageLink("https://store.example/app?id=dualmind&ref=prompt");
        run.rate->Rate();
        EXPECT_EQ(opened.urls,
                  (std::vector<std::string>{"https://store.example/app?id=dualmind&ref=prompt"}));
        EXPECT_FALSE(run.group->Interactable()) << "the prompt hides";
        EXPECT_TRUE(run.run.Store().LoadBool("RateApp.Done"));
        run.Rounds(5);
        // Rounds played after rating are no longer counted, so the stored value stays at the 17 it
        // had when the player rated.
        EXPECT_EQ(run.run.Store().LoadInt("RateApp.Count"), 17);
        run.run.Advance(0.6);
        EXPECT_FALSE(run.PromptOnShowSelector());
    }
    // The rated flag has to come back from the file. Even 30 further rounds, well past the limit,
    // neither change the count nor bring up the prompt or the store page.
    RateRun later(db);
    EXPECT_TRUE(later.rate->RateDone());
    later.Rounds(30);
    EXPECT_FALSE(later.PromptOnShowSelector());
    EXPECT_EQ(later.run.Store().LoadInt("RateApp.Count"), 17);
    EXPECT_EQ(opened.urls.size(), 1u);
}

TEST(RateApp, TheDefaultStorePageIsAWebAddress)
{
    HeadlessRun run;
    const std::string& link = RateApp::Instance()->StorePageLink();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check.
    EXPECT_EQ(link.rfind("https://", 0), 0u) << link;
}

} // namespace
