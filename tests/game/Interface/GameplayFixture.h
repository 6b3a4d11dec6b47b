/*
 * Wires a playable gameplay screen out of components and gives tests pointers to its parts, with
 * helpers for time, taps and votes. The constructor prepares the service, builds the screen and
 * then the navigation, which needs the screen's flow and back button, and then takes a step that
 * starts the components. A test makes a pack with MakePack, stores it through Keep and shows it on
 * the screen. Taps go through hit testing to a button, whose connection calls the round flow or,
 * for back, the menu. Settle waits for network answers while the game clock stands still.
 */
#pragma once

// A gameplay screen on a headless run: every element the screen and its results banner animate,
// placed in a small layout with the resting values the statistics reveal expects, the round
// flow, navigation with a bare pack list, the shipped message tables, and a loopback statistics
// service that takes the votes. The clock moves only in frames of 1/64 s, so positions on a
// timeline land exactly where a test says.
#include "BuildSettings.h"
#include "engine/ads/TestAdsNetwork.h"
#include "engine/core/ConnectionList.h"
#include "engine/core/Resources.h"
#include "engine/http/HttpClient.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/UiInput.h"
#include "game/Ads/Ads.h"
#include "game/Gameplay/Gameplay.h"
#include "game/Interface/GameplayInterface.h"
#include "game/Interface/HeaderPreview.h"
#include "game/Interface/MenuInterface.h"
#include "game/Interface/SelectorInterface.h"
#include "game/Library/Library.h"
#include "game/Web/WebController.h"
#include "tests/support/Deadline.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ShippedResources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gameplay_tests {

using Quillmere::Library::Library;
using Quillmere::Library::Rounds::Round;

using testing_support::ShippedResources;

// One round of a test pack: its answers, the world's votes and the player's state.
struct RoundPlan
{
    std::string a = "Tea";
    std::string b = "Coffee";
    int votesA = 10;
    int votesB = 10;
    bool answered = false;
    // Which side was picked; MakePack copies it into the statistics even when `answered` is false.
    bool answeredA = false;
};

// A pack built in code, with a statistics record for every round, saved once as content would be.
inline std::unique_ptr<Library> MakePack(const std::string& id, const std::vector<RoundPlan>& plans,
                                         const std::string& name = "Dogs")
{
    using namespace Quillmere::Library;
    auto pack = std::make_unique<Library>();
    pack->SetID(id);
    pack->SetIcon("Icons/Packs/" + id);
    pack->SetAliases({LibraryAlias(LanguageId::English, name, "A test pack.")});
    pack->Unlock(); // before the rounds exist: unlocking resets them
    std::vector<std::unique_ptr<Rounds::Round>> rounds;
    for (size_t i = 0; i < plans.size(); ++i) {
        const RoundPlan& s = plans[i];
        Rounds::RoundInformation english(LanguageId::English);
        english.SetAnswer_A(Rounds::RoundAnswer(s.a));
        english.SetAnswer_B(Rounds::RoundAnswer(s.b));
        // Ids count from 1, so the first round of L-dogs is L-dogs-R1, and the statistics below
        // take the same id to belong to their round.
        auto round = std::make_unique<Rounds::Round>(id + "-R" + std::to_string(i + 1),
                                                     std::vector<Rounds::RoundInformation>{english});
        auto stats = std::make_shared<Rounds::RoundStatistics>(round->ID());
        stats->SetVotes_A(s.votesA);
        stats->SetVotes_B(s.votesB);
        stats->SetIsAnswered(s.answered);
        stats->SetWasAnsweredA(s.answeredA);
        round->SetStatistics(std::move(stats));
        rounds.push_back(std::move(round));
    }
    // The pack takes over the rounds and the caller the pack; a test that shows it has to keep it
    // alive, which Keep does.
    pack->SetRounds(std::move(rounds));
    pack->Save();
    return pack;
}

class GameplayTest : public ::testing::Test
{
protected:
    static constexpr double Frame = 1.0 / 64.0;

    // With `adsNetwork` the built-in test ad network serves the run, and the ad manager is in the
    // scene from the start.
    explicit GameplayTest(bool adsNetwork = false)
    {
        if (adsNetwork) {
            engine::TestAdsNetwork::Install(run.Engine());
            ads = run.Scene().CreateObject("Ads").AddComponent<Quillmere::Ads::Ads>();
        }
        // The reply and the address are set before anything in the scene can post a vote, so votes
        // go to the loopback server.
        server.Handle(Quillmere::Web::WebController::UpdateRoundPath,
                      testing_support::LoopbackReply::Answer(200, "OK"));
        Quillmere::Web::WebController::SetServiceBaseLinkOverride(server.BaseUrl());
        BuildScreen();
        BuildNavigation();
        // Has to wait until here because BuildScreen creates the flow; without the ad network
        // `ads` stays null and nothing is linked.
        if (ads)
            ads->Rewarded().SetGameplay(flow);
        run.Step(0.0); // starts the components
        // Navigation opens on the title screen by hiding the others; let those fades end.
        Seconds(1.0);
    }

    // Whole frames of 1/64 s.
    void Seconds(double seconds)
    {
        // Rounds to the nearest frame: 0.25 s is 16 frames and 1.0 + Frame is 65. Stepping frame
        // by frame, not in one jump, lets animations and callbacks run as they would in play.
        const int frames = static_cast<int>(std::lround(seconds / Frame));
        for (int i = 0; i < frames; ++i)
            run.Step(Frame);
    }
    // Lets the vote posts reach the service and their answers come back, without moving the
    // game clock.
    void Settle()
    {
        engine::HttpClient& client = engine::HttpClient::Of(run.Engine());
        // A zero-length step lets the engine deal with what has arrived; the deadline ends the
        // loop if an answer never comes.
        for (testing_support::Deadline deadline; client.Pending() > 0 && !deadline.Passed();) {
            client.WaitForActivity(10);
            run.Step(0.0);
        }
        // A failed ASSERT leaves only Settle, not the test that called it, and it needs the
        // function to return void.
        ASSERT_EQ(client.Pending(), 0u) << "a vote post never finished";
    }
    // A tap on the centre of a button, as the player's finger would land.
    engine::TapResult Tap(const engine::Button* button)
    {
        // Goes through the scene's hit testing instead of calling the handler, so a button that is
        // disabled or covered does not count as clicked.
        return engine::UiInput::Tap(run.Scene(), Centre(*button));
    }
    static engine::Vector2 Centre(const engine::Component& c)
    {
        // The component's own object has to carry a LayoutRect, as everything made by Stretch
        // does.
        return c.Object().GetComponent<engine::LayoutRect>()->ScreenRect().Center();
    }
    // The four buttons' interactable flags, top, bottom, skip, back.
    std::vector<bool> Buttons() const
    {
        // Tests compare this with a vector of four equal flags, as the screen locks and frees all
        // four together.
        return {top->Interactable(), bot->Interactable(), skip->Interactable(), back->Interactable()};
    }
    Library& Keep(std::unique_ptr<Library> pack)
    {
        // The vector holds pointers, so the returned reference stays valid when later packs make
        // it grow.
        packs.push_back(std::move(pack));
        return *packs.back();
    }

    // Declared first, so that the HTTP client of the run goes before the server.
    testing_support::LoopbackServer server;
    ShippedResources resources;
    testing_support::HeadlessRun run;
    engine::Canvas& canvas = engine::Canvas::Create(run.Scene(), "Canvas");
    std::vector<std::unique_ptr<Library>> packs;
    // The buttons' handlers, connected for the whole test.
    engine::ConnectionList connections;

    // These pointers own nothing: the scene holds the objects, BuildScreen and BuildNavigation
    // fill them in, and `ads` is set only with the ad network.
    Quillmere::Interface::GameplayInterface* screen = nullptr;
    Quillmere::Interface::HeaderPreview* results = nullptr;
    Quillmere::Gameplay::Gameplay* flow = nullptr;
    Quillmere::Interface::MenuInterface* menu = nullptr;
    Quillmere::Interface::SelectorInterface* selector = nullptr;
    Quillmere::Ads::Ads* ads = nullptr;
    engine::CanvasGroup* screenGroup = nullptr;
    engine::CanvasGroup* selectorGroup = nullptr;

    engine::Label* topText = nullptr;
    engine::Label* botText = nullptr;
    engine::CanvasGroup* topIndicator = nullptr;
    engine::CanvasGroup* botIndicator = nullptr;
    engine::Button* top = nullptr;
    engine::Button* bot = nullptr;
    engine::Button* skip = nullptr;
    engine::Button* back = nullptr;
    engine::LayoutRect* centerRect = nullptr;
    engine::Image* centerIcon = nullptr;

    engine::LayoutRect* leftRect = nullptr;
    engine::LayoutRect* leftBaseRect = nullptr;
    engine::Label* leftBaseText = nullptr;
    engine::LayoutRect* leftStatRect = nullptr;
    engine::CanvasGroup* leftStatGroup = nullptr;
    engine::LayoutRect* leftStatTextRect = nullptr;
    engine::Label* leftStatText = nullptr;
    engine::LayoutRect* rightRect = nullptr;
    engine::LayoutRect* rightBaseRect = nullptr;
    engine::Label* rightBaseText = nullptr;
    engine::LayoutRect* rightStatRect = nullptr;
    engine::CanvasGroup* rightStatGroup = nullptr;
    engine::LayoutRect* rightStatTextRect = nullptr;
    engine::Label* rightStatText = nullptr;

    engine::CanvasGroup* resultsGroup = nullptr;
    engine::Label* header = nullptr;
    engine::Label* description = nullptr;
    engine::Button* collect = nullptr;
    engine::Button* collectAds = nullptr;

private:
    // Anchors are fractions of the parent, so with zero offsets {0, 0.7} to {1, 0.9} is the full
    // width between 70 and 90 percent of the height. Offsets then move the lower left and upper
    // right corners from there.
    static engine::LayoutRect& Stretch(engine::SceneObject& parent, const std::string& name,
                                       engine::Vector2 min, engine::Vector2 max,
                                       engine::Vector2 offsetMin = {}, engine::Vector2 offsetMax = {})
    {
        auto& rect = engine::LayoutRect::Create(parent, name);
        rect.SetAnchors(min, max);
        rect.SetSizeDelta({0.0f, 0.0f});
        rect.SetOffsetMin(offsetMin);
        rect.SetOffsetMax(offsetMax);
        return rect;
    }
    static engine::LayoutRect& Fill(engine::SceneObject& parent, const std::string& name)
    {
        return Stretch(parent, name, {0.0f, 0.0f}, {1.0f, 1.0f});
    }
    static engine::CanvasGroup& Group(engine::SceneObject& object, float alpha, bool interactable,
                                      bool blocks)
    {
        auto* group = object.AddComponent<engine::CanvasGroup>();
        group->SetAlpha(alpha);
        group->SetInteractable(interactable);
        group->SetBlocksInput(blocks);
        return *group;
    }
    static engine::Label& Text(engine::SceneObject& object) { return *object.AddComponent<engine::Label>(); }
    static engine::Button& Button(engine::SceneObject& parent, const std::string& name, engine::Vector2 min,
                                  engine::Vector2 max)
    {
        auto& rect = Stretch(parent, name, min, max);
        auto* image = rect.Object().AddComponent<engine::Image>();
        // The image is what catches the tap for the button.
        image->SetCatchesTaps(true);
        return *rect.Object().AddComponent<engine::Button>();
    }

    // Creation order is tap order: siblings made later lie in front, so the banner covers the
    // answer buttons and the back button, made last, lies over the banner. Moving a block changes
    // which button a tap reaches.
    void BuildScreen()
    {
        using Quillmere::Interface::GameplayInterface;
        engine::SceneObject& root = Fill(canvas.Object(), "GameplayInterface").Object();
        screen = root.AddComponent<GameplayInterface>();
        // Starts hidden and deaf to input, as a screen is before Show opens it.
        screenGroup = &Group(root, 0.0f, false, false);
        screen->SetGroup(screenGroup);

        top = &Button(root, "TopButton", {0.0f, 0.7f}, {1.0f, 0.9f});
        topText = &Text(Fill(root, "TopText").Object());
        topIndicator = &Group(Fill(root, "TopIndicator").Object(), 0.0f, false, false);
        bot = &Button(root, "BotButton", {0.0f, 0.1f}, {1.0f, 0.3f});
        botText = &Text(Fill(root, "BotText").Object());
        botIndicator = &Group(Fill(root, "BotIndicator").Object(), 0.0f, false, false);
        skip = &Button(root, "SkipButton", {0.6f, 0.92f}, {0.9f, 0.98f});

        leftRect = &Stretch(root, "LeftRect", {0.0f, 0.4f}, {0.5f, 0.6f});
        leftBaseRect = &Fill(leftRect->Object(), "LeftBaseRect");
        leftBaseText = &Text(Fill(leftBaseRect->Object(), "LeftBaseText").Object());
        // The left bar's top edge sits StatOpen below the top of its parent; the right one mirrors
        // it with its bottom edge raised by the same amount.
        leftStatRect = &Stretch(leftRect->Object(), "LeftStatRect", {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f},
                                {0.0f, -GameplayInterface::StatOpen});
        leftStatGroup = &Group(Fill(leftStatRect->Object(), "LeftStatGroup").Object(), 0.0f, false, false);
        leftStatTextRect = &Fill(leftStatGroup->Object(), "LeftStatTextRect");
        leftStatText = &Text(Fill(leftStatTextRect->Object(), "LeftStatText").Object());
        // Hidden twice over: group and label each have an alpha of 0, so both must rise before the
        // figure can be seen.
        leftStatText->SetAlpha(0.0f);

        rightRect = &Stretch(root, "RightRect", {0.5f, 0.4f}, {1.0f, 0.6f});
        rightBaseRect = &Fill(rightRect->Object(), "RightBaseRect");
        rightBaseText = &Text(Fill(rightBaseRect->Object(), "RightBaseText").Object());
        rightStatRect = &Stretch(rightRect->Object(), "RightStatRect", {0.0f, 0.0f}, {1.0f, 1.0f},
                                 {0.0f, GameplayInterface::StatOpen}, {0.0f, 0.0f});
        rightStatGroup = &Group(Fill(rightStatRect->Object(), "RightStatGroup").Object(), 0.0f, false, false);
        rightStatTextRect = &Fill(rightStatGroup->Object(), "RightStatTextRect");
        rightStatText = &Text(Fill(rightStatTextRect->Object(), "RightStatText").Object());
        rightStatText->SetAlpha(0.0f);

        centerRect = &engine::LayoutRect::Create(root, "CenterRect");
        centerRect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        centerIcon = root.Find("CenterRect")->AddComponent<engine::Image>();
        // The icon lies in front of the elements made before it, so it is kept from taking taps.
        centerIcon->SetCatchesTaps(false);

        engine::SceneObject& banner = Fill(root, "HeaderPreview").Object();
        results = banner.AddComponent<Quillmere::Interface::HeaderPreview>();
        // The banner fills the screen in front of the answer buttons, so it must not block input
        // while it is hidden.
        resultsGroup = &Group(banner, 0.0f, false, false);
        results->SetGroup(resultsGroup);
        header = &Text(Fill(banner, "TextCompHeader").Object());
        description = &Text(Fill(banner, "TextCompDescription").Object());
        results->SetTextCompHeader(header);
        results->SetTextCompDescription(description);
        // Two colours for the first header line and one for the title make both cases visible: a
        // sequence that alternates and one that repeats a single colour.
        results->SetColSeqHeader({{1, 0, 0, 1}, {1, 1, 1, 1}});
        results->SetColSeqTitle({{0, 0, 1, 1}});
        results->SetColHeaderSub({0.5f, 0.5f, 0.5f, 1.0f});
        collect = &Button(banner, "CollectButton", {0.2f, 0.3f}, {0.8f, 0.4f});
        collectAds = &Button(banner, "CollectAdsButton", {0.2f, 0.15f}, {0.8f, 0.25f});

        // In front of the banner, so the player can leave without collecting.
        back = &Button(root, "BackButton", {0.1f, 0.92f}, {0.4f, 0.98f});

        screen->SetTopText(topText);
        screen->SetTopIndicator(topIndicator);
        screen->SetBotText(botText);
        screen->SetBotIndicator(botIndicator);
        screen->SetTopButton(top);
        screen->SetBotButton(bot);
        screen->SetSkipButton(skip);
        screen->SetBackButton(back);
        screen->SetCenterRect(centerRect);
        screen->SetCenterIcon(centerIcon);
        screen->SetLeftRect(leftRect);
        screen->SetLeftBaseRect(leftBaseRect);
        screen->SetLeftBaseText(leftBaseText);
        screen->SetLeftStatRect(leftStatRect);
        screen->SetLeftStatGroup(leftStatGroup);
        screen->SetLeftStatTextRect(leftStatTextRect);
        screen->SetLeftStatText(leftStatText);
        screen->SetRightRect(rightRect);
        screen->SetRightBaseRect(rightBaseRect);
        screen->SetRightBaseText(rightBaseText);
        screen->SetRightStatRect(rightStatRect);
        screen->SetRightStatGroup(rightStatGroup);
        screen->SetRightStatTextRect(rightStatTextRect);
        screen->SetRightStatText(rightStatText);
        screen->SetResults(results);

        flow = run.Scene().CreateObject("Gameplay").AddComponent<Quillmere::Gameplay::Gameplay>();
        // Screen and flow point at each other: the screen starts rounds through the flow, and the
        // flow drives the screen.
        screen->SetGameplay(flow);
        flow->SetInterface(screen);

        // The top button stands for answer A, so true means A. The lambdas read `flow` when the
        // click comes, not when they are connected.
        connections += top->OnClick().Connect([this] { flow->GiveAnswer(true); });
        connections += bot->OnClick().Connect([this] { flow->GiveAnswer(false); });
        connections += skip->OnClick().Connect([this] { flow->SkipRound(); });
        connections += collect->OnClick().Connect([this] { flow->GiveReward(); });
        connections += collectAds->OnClick().Connect([this] { flow->TryRewardWithAds(); });
    }

    // Runs after BuildScreen, since it hands the screen to the menu and uses `flow` and `back`.
    void BuildNavigation()
    {
        engine::SceneObject& list = Fill(canvas.Object(), "SelectorInterface").Object();
        // Behind the gameplay screen in tap order, as the pack list is in the game's scene.
        list.SetSiblingIndex(0);
        // Gets no entries, only a group to fade, which is enough for tests that leave the gameplay
        // screen.
        selector = list.AddComponent<Quillmere::Interface::SelectorInterface>();
        selectorGroup = &Group(list, 0.0f, false, false);
        selector->SetGroup(selectorGroup);

        menu = run.Scene().CreateObject("MenuInterface").AddComponent<Quillmere::Interface::MenuInterface>();
        menu->SetGameplay(screen);
        menu->SetSelector(selector);
        flow->SetMenuInterface(menu);
        // Leaving goes through the menu, not straight to the flow or the screen's Hide, so a tap
        // on back exercises navigation too.
        connections += back->OnClick().Connect([this] { menu->ShowSelector(); });
    }
};

} // namespace gameplay_tests
