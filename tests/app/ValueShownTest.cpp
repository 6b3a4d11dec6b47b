// What things are worth, shown where the player decides: prices on the locked rows, rounds,
// progress and reward in the preview, the coins each reward control pays, the sounds and the
// counter that celebrate coins changing hands, and an advertisement that could not load.
#include "engine/audio/RecordingAudioBackend.h"
#include "game/Localization/CountText.h"
#include "tests/app/WholeGameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using app_tests::WholeGame;
using Quillmere::Library::Library;
using Quillmere::Settings::Settings;

namespace {

// A missing object counts as not shown. The null and active tests must come before Alpha, which
// throws when the path finds nothing. Alpha also lays out the canvases and yields 0 for an object
// the walk does not visit, so a mistyped path satisfies an EXPECT_FALSE.
bool Shows(WholeGame& game, const std::string& path)
{
    engine::SceneObject* object = game.Find(path);
    return object && object->ActiveInHierarchy() && game.Alpha(path) > 0.0f;
}

// Counts the recorded plays whose clip name matches exactly. With a backend that is not the
// recording one the cast gives null and the count is 0, so callers pair a zero before the action
// with a one after it.
int Plays(WholeGame& game, const std::string& clip)
{
    auto* audio =
        dynamic_cast<engine::RecordingAudioBackend*>(game.Session().Engine().Service<engine::AudioBackend>());
    int count = 0;
    if (audio)
        for (const auto& play : audio->Plays())
            count += play.clip == clip ? 1 : 0;
    return count;
}

TEST(ValueShown, LockedRowsShowTheirPriceBesideTheCoinAndTheAdvertisementMark)
{
    WholeGame game;
    game.OpenPackList();
    int priced = 0;
    for (const auto& pack : game.Catalogue().Libraries()) {
        if (pack->Unlocked())
            continue;
        SCOPED_TRACE(pack->ID());
        const std::string row = "Pack_" + pack->ID();
        // Price and advertisement are independent: a row may carry both marks, and a price of 0
        // must hide the coin.
        const int32_t price = pack->Requirements().Coins();
        EXPECT_EQ(game.Find(row + "/IconCoin")->ActiveInHierarchy(), price > 0);
        EXPECT_EQ(game.Find(row + "/IconAds")->ActiveInHierarchy(), pack->Requirements().Ads());
        if (price > 0) {
            EXPECT_EQ(game.Text(row + "/TextPrice"), CountText::Number(price, LanguageId::English));
            ++priced;
        }
    }
    // Without this the test would pass having compared no price text at all, for instance if every
    // locked pack asked for an advertisement alone.
    EXPECT_GT(priced, 0);
}

// Opens the same pack's preview three times: untouched, partly answered and finished. The expected
// numbers come from the pack itself, so a pack of 12 rounds must read "12 questions" and later "5
// of 12".
TEST(ValueShown, ThePreviewTellsRoundsProgressAndRewardAndWhatAFinishedPackOffers)
{
    WholeGame game;
    Library& pack = *game.UnlockedPacks().front();
    const std::string total = std::to_string(pack.Rounds().size());
    const std::string reward = std::to_string(pack.Reward().Coins());
    game.OpenPackList();

    game.OpenPreview(pack.ID());
    std::string details = game.Text("PreviewInterface/Details");
    EXPECT_NE(details.find(total + " questions"), std::string::npos) << details;
    EXPECT_NE(details.find(reward + " coins"), std::string::npos) << details;
    game.Press("PreviewInterface/Actions/Close");
    // OpenPreview waits for full alpha, so the old preview is faded out first; otherwise that wait
    // could be met by the previous opening.
    game.RunUntil([&] { return game.Alpha("PreviewInterface") <= 0.0f; });

    // Needs a pack of more than five rounds: fewer would index past the end, and exactly five
    // would already be finished.
    for (size_t i = 0; i < 5; ++i)
        pack.Rounds()[i]->SetIsAnswered(true);
    game.OpenPreview(pack.ID());
    details = game.Text("PreviewInterface/Details");
    EXPECT_NE(details.find("5 of " + total), std::string::npos) << details;
    game.Press("PreviewInterface/Actions/Close");
    game.RunUntil([&] { return game.Alpha("PreviewInterface") <= 0.0f; });

    for (const auto& round : pack.Rounds())
        round->SetIsAnswered(true);
    game.OpenPreview(pack.ID());
    details = game.Text("PreviewInterface/Details");
    EXPECT_NE(details.find("Complete"), std::string::npos) << details;
    EXPECT_NE(details.find("Start plays the pack again"), std::string::npos) << details;
    EXPECT_TRUE(game.RunUntil([&] { return game.Clickable("PreviewInterface/Actions/Start"); }, 2.0));
}

// FinishPack plays the last round through to the results, where both captions must contain the
// pack's own amounts. The balance is compared with one read just before collecting, so the test
// does not depend on what a new player starts with.
TEST(ValueShown, TheRewardControlsNameTheirCoinsAndCollectingIsHeardAndCountedUp)
{
    WholeGame game;
    Library& pack = *game.UnlockedPacks().front();
    game.OpenPackList();
    game.FinishPack(pack.ID());
    const std::string coins = std::to_string(pack.Reward().Coins());
    const std::string doubled = std::to_string(pack.Reward().CoinsAds());
    EXPECT_NE(game.Text("HeaderPreview/CollectButton/Caption").find(coins), std::string::npos);
    EXPECT_NE(game.Text("HeaderPreview/CollectAdsButton/Caption").find(doubled), std::string::npos);

    const int32_t before = Settings::Coins();
    EXPECT_EQ(Plays(game, "Sounds/Reward"), 0);
    game.Press("HeaderPreview/CollectButton");
    // Press steps no frames after its tap, so the sound has to come from the tap itself and not
    // from a later frame.
    EXPECT_EQ(Plays(game, "Sounds/Reward"), 1);
    // The list's counter counts up to the new balance rather than jumping to it.
    bool between = false;
    // The condition doubles as a sampler, since RunUntil calls it before every frame. Its result
    // is ignored: a timeout is left to the two checks below.
    game.RunUntil(
        [&] {
            const int shown = std::stoi(game.Text("ValueComponent"));
            // Latches once a value strictly between the balances is seen. Going from 100 to 150, a
            // label reading 120 counts, while 100 and 150 do not.
            between = between || (shown > before && shown < Settings::Coins());
            return game.Alpha("SelectorInterface") >= 1.0f && shown == Settings::Coins();
        },
        5.0);
    EXPECT_TRUE(between);
    EXPECT_EQ(game.Text("ValueComponent"), std::to_string(before + pack.Reward().Coins()));
}

TEST(ValueShown, APurchaseIsHeard)
{
    WholeGame game;
    Library* forSale = nullptr;
    // The loop runs on, but the !forSale test keeps the first match in catalogue order.
    for (const auto& pack : game.Catalogue().Libraries())
        if (!pack->Unlocked() && pack->Requirements().Coins() > 0 && !forSale)
            forSale = pack.get();
    ASSERT_NE(forSale, nullptr);
    // Exactly the price, the smallest balance that should be enough: a pack costing 300 is bought
    // with 300 coins.
    Settings::SetCoins(forSale->Requirements().Coins());
    game.OpenPackList();
    game.OpenPreview(forSale->ID());
    game.Press("PreviewInterface/Actions/Buy");
    // Buy leads to the confirming dialogue, so the coin sound must wait for Confirm.
    EXPECT_EQ(Plays(game, "Sounds/Coin"), 0);
    game.Press("PreviewInterface/BuyDialogueGroup/Confirm");
    EXPECT_EQ(Plays(game, "Sounds/Coin"), 1);
}

// Each case gets a game of its own, because the advertisement setting is fixed when the session is
// built. The "test" case is the counterpart: an advertisement that is available must not bring up
// the note.
TEST(ValueShown, AnAdvertisementThatCouldNotLoadSaysSo)
{
    struct Case
    {
        const char* ads;
        bool saysSo;
    };
    for (const Case& c : {Case{"fail", true}, Case{"never", true}, Case{"test", false}}) {
        SCOPED_TRACE(c.ads);
        WholeGame::Config config;
        config.ads = c.ads;
        WholeGame game(config);
        Library* byAd = nullptr;
        for (const auto& pack : game.Catalogue().Libraries())
            if (!pack->Unlocked() && pack->Requirements().Ads() && !byAd)
                byAd = pack.get();
        ASSERT_NE(byAd, nullptr);
        game.OpenPackList();
        game.Settle();
        game.Run(1.0); // the test network loads its advertisements
        game.OpenPreview(byAd->ID());
        // Checked before the press, so that the note's later appearance can be put down to it.
        EXPECT_FALSE(Shows(game, "PreviewInterface/AdsUnavailable"));
        game.Press("PreviewInterface/Actions/Ads");
        // Six frames of 1/60 s after a zero-length step; the note may still be fading in, as Shows
        // accepts any alpha above 0.
        game.Run(0.1);
        EXPECT_EQ(Shows(game, "PreviewInterface/AdsUnavailable"), c.saysSo);
    }
}

// Buy, Ads, Buy again checks that each note replaces the other in both directions. The pack must
// offer both routes and cost more than the current balance, so that Buy answers with its caption
// rather than a purchase.
TEST(ValueShown, ThePreviewSaysOneThingAtATimeAndKeepsItClearOfTheDetails)
{
    WholeGame::Config config;
    config.ads = "fail";
    WholeGame game(config);
    Library* both = nullptr;
    for (const auto& pack : game.Catalogue().Libraries())
        if (!pack->Unlocked() && pack->Requirements().Ads() &&
            pack->Requirements().Coins() > Settings::Coins() && !both)
            both = pack.get();
    ASSERT_NE(both, nullptr);
    game.OpenPackList();
    game.OpenPreview(both->ID());

    // The top of the highest note or control stays below the details' first line.
    auto clearOfDetails = [&] {
        // Screen y grows upwards, so the largest Max().y is the highest edge. It stays 0 when none
        // of the three shows, and the check then passes easily.
        float top = 0.0f;
        for (const char* note : {"PreviewInterface/Actions/BuyCaption",
                                 "PreviewInterface/Actions/AdsUnavailable", "PreviewInterface/Actions/Buy"})
            if (Shows(game, note))
                top = std::max(top, game.Get<engine::LayoutRect>(note).ScreenRect().Max().y);
        const engine::Rect details = game.Get<engine::LayoutRect>("PreviewInterface/Details").ScreenRect();
        // One line's height in pixels, taken as 1.3 times the font size: size 40 in a window 960
        // high gives 40 * 1.3 * 960 / 1920 = 26. The 1920 is the canvas height at 9:16, which the
        // default window has; a taller shape would need its own canvas height.
        const float line = game.Get<engine::Label>("PreviewInterface/Details").FontSize() * 1.3f *
                           static_cast<float>(game.Session().DisplayHeight()) / 1920.0f;
        return top <= details.Max().y - line;
    };
    game.Press("PreviewInterface/Actions/Buy");
    game.Run(0.1);
    EXPECT_TRUE(Shows(game, "PreviewInterface/Actions/BuyCaption"));
    EXPECT_TRUE(clearOfDetails());
    game.Press("PreviewInterface/Actions/Ads");
    game.Run(0.1);
    EXPECT_TRUE(Shows(game, "PreviewInterface/Actions/AdsUnavailable"));
    EXPECT_FALSE(Shows(game, "PreviewInterface/Actions/BuyCaption"));
    EXPECT_TRUE(clearOfDetails());
    game.Press("PreviewInterface/Actions/Buy");
    game.Run(0.1);
    EXPECT_TRUE(Shows(game, "PreviewInterface/Actions/BuyCaption"));
    EXPECT_FALSE(Shows(game, "PreviewInterface/Actions/AdsUnavailable"));
    EXPECT_TRUE(clearOfDetails());
}

// Covers both failing settings, each in a different language, then one that loads. After a failure
// the results must stay usable: no coins paid, both controls still pressable, and the plain reward
// intact.
TEST(ValueShown, TheDoubledRewardSaysSoWhenItsAdvertisementCouldNotLoad)
{
    struct Case
    {
        const char* ads;
        const char* language;
        bool saysSo;
        const char* words;
    };
    for (const Case& c : {Case{"fail", "en", true, "could not load"},
                          Case{"never", "ru", true, "не загрузилось"}, Case{"test", "en", false, ""}}) {
        SCOPED_TRACE(std::string(c.ads) + " " + c.language);
        WholeGame::Config config;
        config.ads = c.ads;
        config.language = c.language;
        WholeGame game(config);
        Library& pack = *game.UnlockedPacks().front();
        game.OpenPackList();
        game.Settle();
        // Comes before FinishPack, so loading has had its time by the moment the doubling control
        // is pressed.
        game.Run(1.0); // the test network loads its advertisements
        game.FinishPack(pack.ID());
        EXPECT_FALSE(Shows(game, "HeaderPreview/AdsUnavailable"));
        const int32_t before = Settings::Coins();
        game.Press("HeaderPreview/CollectAdsButton");
        game.Run(0.1);
        EXPECT_EQ(Shows(game, "HeaderPreview/AdsUnavailable"), c.saysSo);
        // The loading case has no note to read or measure, which is why its words are empty.
        if (!c.saysSo)
            continue;
        EXPECT_NE(game.Text("HeaderPreview/AdsUnavailable").find(c.words), std::string::npos)
            << game.Text("HeaderPreview/AdsUnavailable");
        // The note lies on the card, below the doubling control; plain Collect still pays.
        const engine::Rect note = game.Get<engine::LayoutRect>("HeaderPreview/AdsUnavailable").ScreenRect();
        const engine::Rect card = game.Get<engine::LayoutRect>("HeaderPreview/Card").ScreenRect();
        const engine::Rect doubling =
            game.Get<engine::LayoutRect>("HeaderPreview/CollectAdsButton").ScreenRect();
        // With y counted from the foot, below means that the note's top edge is no higher than the
        // control's bottom edge.
        EXPECT_LE(note.Max().y, doubling.Min().y);
        EXPECT_GE(note.Min().y, card.Min().y);
        EXPECT_GE(note.Min().x, card.Min().x);
        EXPECT_LE(note.Max().x, card.Max().x);
        EXPECT_TRUE(game.Clickable("HeaderPreview/CollectAdsButton"));
        EXPECT_TRUE(game.Clickable("HeaderPreview/CollectButton"));
        // The failed attempt must leave the balance alone; from 100 coins with a reward of 50, it
        // stays 100 here and becomes 150 after Collect.
        EXPECT_EQ(Settings::Coins(), before);
        game.Press("HeaderPreview/CollectButton");
        EXPECT_EQ(Settings::Coins(), before + pack.Reward().Coins());
    }
}

} // namespace
