// Buying a pack in the whole game, as the player sees it through the frames.
#include "tests/app/WholeGameFixture.h"

#include <gtest/gtest.h>

using app_tests::WholeGame;
using Quillmere::Settings::Settings;

namespace {

// The first locked pack with a price, or null.
Quillmere::Library::Library* PackForSale(WholeGame& game)
{
    for (const auto& pack : game.Catalogue().Libraries())
        if (!pack->Unlocked() && pack->Requirements().Coins() > 0)
            return pack.get();
    return nullptr;
}

TEST(Purchase, NoControlShowsThroughTheDialogueWhileThePreviewFadesOut)
{
    WholeGame game;
    Quillmere::Library::Library* pack = PackForSale(game);
    ASSERT_NE(pack, nullptr);
    Settings::SetCoins(pack->Requirements().Coins());
    game.OpenPackList();
    game.OpenPreview(pack->ID());
    // Cancelling the dialogue brings the actions back.
    game.Press("PreviewInterface/Actions/Buy");
    game.Press("PreviewInterface/BuyDialogueGroup/Cancel");
    EXPECT_TRUE(game.Clickable("PreviewInterface/Actions/Buy"));
    game.Press("PreviewInterface/Actions/Buy");
    game.Press("PreviewInterface/BuyDialogueGroup/Confirm");
    // From the purchase to the start of the pack: the counter's animation, then the fade-out.
    int frames = 0;
    while (game.Alpha("PreviewInterface") > 0.0f && frames < 600) {
        for (const char* control : {"PreviewInterface/Actions/Buy", "PreviewInterface/Actions/Ads",
                                    "PreviewInterface/Actions/Close"})
            ASSERT_FLOAT_EQ(game.Alpha(control), 0.0f) << control << " shows through, frame " << frames;
        game.Run(WholeGame::Frame);
        ++frames;
    }
    EXPECT_GT(frames, 60) << "the purchase runs its animation";
    EXPECT_TRUE(pack->Unlocked());
}

} // namespace
