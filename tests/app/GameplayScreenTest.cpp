// The gameplay screen as the scene layout builds it: every element the screen animates exists
// under its field's name, rests where the reveal starts from, carries its message key, and every
// control reaches the operation it stands for.
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiInput.h"
#include "game/Localization/LocalizationService.h"
#include "game/Localization/UILocalization.h"
#include "game/Settings/Settings.h"
#include "tests/app/GameplaySceneFixture.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

using app_tests::GameplayScene;
using engine::Button;
using engine::CanvasGroup;
using engine::Image;
using engine::Label;
using engine::LayoutRect;

namespace {

// Lays out the real gameplay screen on a headless engine and checks it at rest, in two languages,
// and through a pack played by taps. Objects are looked up by path below the screen, and a tap
// goes to the centre of its control through the UI input, so anything lying on top takes it as it
// would for a player. Time moves only when a test advances it, which is why the tests wait between
// taps for the animations to finish. The votes of the played rounds go to a local server.
class GameplayLayout : public ::testing::Test
{
protected:
    // A missing object or component fails the test with its path and returns null. These are
    // expectations and not assertions, so a caller that dereferences the result at once would
    // crash after the message.
    template <class T> T* Get(const std::string& path)
    {
        engine::SceneObject* object = scene.set.gameplay->Object().Find(path);
        EXPECT_NE(object, nullptr) << "GameplayInterface/" << path;
        T* component = object ? object->GetComponent<T>() : nullptr;
        EXPECT_NE(component, nullptr) << "GameplayInterface/" << path;
        return component;
    }
    engine::TapResult Tap(const std::string& path)
    {
        return engine::UiInput::Tap(scene.run.Scene(), scene.CentreOf(path));
    }

    // Must be declared before the scene: members are initialised in this order, and the scene's
    // initialiser asks the server for its address. It is also destroyed after the scene.
    testing_support::LoopbackServer server;
    GameplayScene scene{server.BaseUrl()};
};

TEST_F(GameplayLayout, EveryElementIsNamedAfterItsFieldAndRestsInTheClosedLayout)
{
    ASSERT_NE(scene.set.gameplay, nullptr);
    ASSERT_NE(scene.set.header, nullptr);
    EXPECT_EQ(scene.set.gameplay->Object().Name(), "GameplayInterface");
    EXPECT_EQ(scene.set.header->Object().Name(), "HeaderPreview");
    EXPECT_EQ(scene.set.gameplay->Results(), scene.set.header);
    EXPECT_EQ(scene.set.gameplay->GetGameplay(), scene.set.gameplayFlow);

    // Exactly one handler is wanted: with none the button is dead, and with two a single tap would
    // act twice.
    for (const char* button : {"TopButton", "BotButton", "SkipButton", "BackButton",
                               "HeaderPreview/CollectButton", "HeaderPreview/CollectAdsButton"})
        EXPECT_EQ(Get<Button>(button)->ClickHandlerCount(), 1u) << button;
    // The result is dropped because Get itself checks that the label exists.
    for (const char* label :
         {"TopText", "BotText", "HeaderPreview/TextCompHeader", "HeaderPreview/TextCompDescription"})
        Get<Label>(label);
    EXPECT_FLOAT_EQ(Get<CanvasGroup>("TopIndicator")->Alpha(), 0.0f);
    EXPECT_FLOAT_EQ(Get<CanvasGroup>("BotIndicator")->Alpha(), 0.0f);
    Get<Image>("CenterRect/CenterIcon");
    Get<Image>("CenterRect/CenterFrame");
    Get<Image>("CenterRect/CenterFill");

    // The panels meet at the middle of the screen, where the centre disc sits.
    const auto* left = Get<LayoutRect>("LeftRect");
    const auto* right = Get<LayoutRect>("RightRect");
    const auto* center = Get<LayoutRect>("CenterRect");
    EXPECT_FLOAT_EQ(left->OffsetMax().x, 0.0f);
    EXPECT_FLOAT_EQ(right->OffsetMin().x, 0.0f);
    EXPECT_FLOAT_EQ(center->AnchoredPosition().x, 0.0f);
    // The display is 1080 wide, so the inner edges of both panels and the centre of the disc all
    // fall on 540.
    EXPECT_FLOAT_EQ(left->CanvasRect().Max().x, 540.0f);
    EXPECT_FLOAT_EQ(right->CanvasRect().Min().x, 540.0f);
    EXPECT_FLOAT_EQ(center->CanvasRect().Center().x, 540.0f);
    EXPECT_FLOAT_EQ(center->CanvasRect().Center().y, left->CanvasRect().Center().y);

    EXPECT_FLOAT_EQ(Get<LayoutRect>("LeftRect/LeftBaseRect")->OffsetMin().y, 0.0f);
    EXPECT_FLOAT_EQ(Get<LayoutRect>("RightRect/RightBaseRect")->OffsetMax().y, 0.0f);
    // The two sides mirror each other: the left one is offset by -40 at its upper bound, the right
    // one by +40 at its lower bound.
    EXPECT_FLOAT_EQ(Get<LayoutRect>("LeftRect/LeftStatRect")->OffsetMax().y, -40.0f);
    EXPECT_FLOAT_EQ(Get<LayoutRect>("RightRect/RightStatRect")->OffsetMin().y, 40.0f);
    for (const char* side : {"Left", "Right"}) {
        // For "Left" this gives "LeftRect/LeftStatRect/LeftStatGroup/". The next line cuts off the
        // final slash to look up the group itself.
        const std::string stat = std::string(side) + "Rect/" + side + "StatRect/" + side + "StatGroup/";
        Get<CanvasGroup>(stat.substr(0, stat.size() - 1));
        EXPECT_FLOAT_EQ(Get<LayoutRect>(stat + side + "StatTextRect")->AnchoredPosition().x, 0.0f) << side;
        // At rest the statistics are transparent and the base text is opaque, so nothing of the
        // split can be read before an answer.
        EXPECT_FLOAT_EQ(Get<Label>(stat + side + "StatTextRect/" + side + "StatText")->Alpha(), 0.0f) << side;
        const std::string base = std::string(side) + "Rect/" + side + "BaseRect/" + side + "BaseText";
        EXPECT_FLOAT_EQ(Get<Label>(base)->Alpha(), 1.0f) << side;
    }

    // Both the screen and its banner start hidden.
    for (const CanvasGroup* group : {scene.set.gameplay->Group(), scene.set.header->Group()}) {
        // All three are checked because an invisible group could still swallow taps meant for the
        // screen below it.
        EXPECT_FLOAT_EQ(group->Alpha(), 0.0f);
        EXPECT_FALSE(group->Interactable());
        EXPECT_FALSE(group->BlocksInput());
    }
}

TEST_F(GameplayLayout, EveryFixedLabelShowsItsKeysTextInTheCurrentLanguage)
{
    std::vector<UILocalization*> bound;
    scene.set.gameplay->Object().Walk([&](engine::SceneObject& o) {
        if (auto* l = o.GetComponent<UILocalization>())
            bound.push_back(l);
    });
    // Without a lower bound the loop below would pass on an empty list, for instance if the labels
    // had lost their key binding.
    ASSERT_GE(bound.size(), 9u);
    for (UILocalization* l : bound) {
        const std::string& text = l->Object().GetComponent<Label>()->Text();
        EXPECT_FALSE(text.empty()) << l->Key();
        EXPECT_EQ(text.find("[ERROR KEY"), std::string::npos) << l->Key();
    }
    EXPECT_EQ(Get<Label>("SkipButton/Caption")->Text(), "Skip");
    // No frame runs between the switch and the reads, so the bound labels have to change within
    // the call itself.
    LocalizationService::Instance()->SetLocalization("Russian");
    EXPECT_EQ(Get<Label>("SkipButton/Caption")->Text(), "Пропустить");
    EXPECT_EQ(Get<Label>("BackButton/Caption")->Text(), "Назад");
    EXPECT_EQ(Get<Label>("TopIndicator/Caption")->Text(), "Твой выбор");
}

TEST_F(GameplayLayout, TheControlsPlayAPackAndCollectItsReward)
{
    Quillmere::Library::Library& pack = scene.Pack("L-first");
    // Starting from zero lets the reward be checked as the whole balance at the end.
    Quillmere::Settings::Settings::SetCoins(0);
    scene.set.gameplay->Show(&pack, false);
    scene.run.Advance(2.1);
    EXPECT_EQ(Get<Label>("TopText")->Text(), "Tea");
    EXPECT_EQ(Get<Label>("BotText")->Text(), "Coffee");
    EXPECT_EQ(Get<Image>("CenterRect/CenterIcon")->Picture(), "Icons/Packs/first");

    ASSERT_TRUE(Tap("TopButton").Clicked());
    EXPECT_TRUE(pack.Rounds()[0]->WasAnsweredA()) << "the top card is answer A";
    scene.run.Advance(2.1);
    ASSERT_TRUE(Tap("SkipButton").Clicked());
    // Skip, pressed after round 0 was answered, moves on to round 1 and does not pass over it.
    EXPECT_EQ(scene.set.gameplayFlow->CurrentRound(), pack.Rounds()[1].get());
    scene.run.Advance(2.1);
    ASSERT_TRUE(Tap("BotButton").Clicked());
    // On its own this would also hold for a round nobody answered, so the next line checks that an
    // answer was stored.
    EXPECT_FALSE(pack.Rounds()[1]->WasAnsweredA());
    EXPECT_TRUE(pack.Rounds()[1]->IsAnswered());
    scene.run.Advance(2.1);
    ASSERT_TRUE(Tap("BotButton").Clicked());
    scene.run.Advance(2.1);
    ASSERT_TRUE(Tap("TopButton").Clicked());
    scene.run.Advance(2.1);
    ASSERT_TRUE(Tap("TopButton").Clicked());
    scene.run.Advance(0.6);
    EXPECT_FLOAT_EQ(scene.set.header->Group()->Alpha(), 1.0f) << "every round answered";
    EXPECT_NE(Tap("SkipButton").outcome, engine::TapResult::Outcome::Clicked) << "under the banner";

    ASSERT_TRUE(Tap("HeaderPreview/CollectButton").Clicked());
    // The balance was zero, so these 25 coins are the pack's reward, paid once. Collecting also
    // ends the pack, as the cleared library shows.
    EXPECT_EQ(Quillmere::Settings::Settings::Coins(), 25);
    EXPECT_EQ(scene.set.gameplayFlow->CurrentLibrary(), nullptr);
}

TEST_F(GameplayLayout, BackLeavesForThePackListButLiesBehindTheResultsBanner)
{
    Quillmere::Library::Library& pack = scene.Pack("L-first");
    scene.set.gameplay->Show(&pack, false);
    scene.run.Advance(2.1);
    // HitTest asks what a tap would press without pressing it; a real tap here would leave the
    // pack before the banner is ever shown.
    EXPECT_TRUE(engine::UiInput::HitTest(scene.run.Scene(), scene.CentreOf("BackButton")).Clicked());
    // The banner takes every tap while it is up: leaving through Back would drop the reward.
    scene.set.gameplay->ShowResults(&pack);
    scene.run.Advance(0.6);
    EXPECT_FALSE(Tap("BackButton").Clicked());
    // If the tap had reached Back, the current library would be null by now.
    EXPECT_EQ(scene.set.gameplayFlow->CurrentLibrary(), &pack);
    scene.set.header->Close();
    // No time passes after Close, so the banner must let taps through at once and not only when
    // its fade has ended.
    ASSERT_TRUE(Tap("BackButton").Clicked());
    EXPECT_EQ(scene.set.gameplayFlow->CurrentLibrary(), nullptr);
}

} // namespace
