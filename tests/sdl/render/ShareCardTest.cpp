// The share card as the desktop saves it: a 1080 × 1080 PNG in the pictures folder, drawn by the
// game's renderer, with each answer's panel in its colour, the pick framed and the world split
// as a bar in proportion, in either palette.
#include "app/ShareCard.h"
#include "app/Palette.h"
#include "engine/render/Renderer.h"
#include "engine/render/sdl/PicturesFolderOffer.h"
#include "tests/support/HeadlessEngine.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using app::ShareCard;
using engine::PictureOffer;

// Owns one surface and frees it when the scope ends, so a fatal assertion that leaves a test early
// does not leak the image.
struct Loaded
{
    SDL_Surface* surface = nullptr;
    ~Loaded()
    {
        if (surface)
            SDL_FreeSurface(surface);
    }
    engine::Pixel At(int x, int y) const
    {
        // The pitch is counted in bytes and may include padding, so a row's stride in pixels is
        // the pitch divided by four. This holds only for the four-byte ARGB layout that Load
        // converts to. Coordinates are not checked here: the caller asserts the picture's size
        // first.
        Uint32 v = static_cast<Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x];
        return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 24)};
    }
};

bool Near(const engine::Pixel& p, engine::Color c)
{
    // Palette colours are floats from 0 to 1 and pixels are bytes. Rounding rather than truncating
    // turns 0.5 into 128 (127.5 rounded).
    auto channel = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    // Each channel may be off by up to 4, which absorbs rounding in blending and conversion. Alpha
    // is not compared.
    return std::abs(p.r - channel(c.r)) <= 4 && std::abs(p.g - channel(c.g)) <= 4 &&
           std::abs(p.b - channel(c.b)) <= 4;
}

std::string Describe(const engine::Pixel& p)
{
    return "rgb(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

// `shareA` is a whole percentage, and B's text takes the rest of the hundred: 80 gives "80%" and
// "20%". The vote counts are fixed wording and do not follow the share.
ShareCard::Content Card(bool pickedA, int shareA, bool safe)
{
    ShareCard::Content content;
    content.title = "Dualmind";
    content.question = "Which would you choose?";
    content.answerA = "Never wait in a queue again";
    content.answerB = "Never be stuck in traffic again";
    content.pickedA = pickedA;
    content.pickCaption = "My pick";
    content.shareA = shareA;
    content.splitA = std::to_string(shareA) + "% · 98 votes";
    content.splitB = std::to_string(100 - shareA) + "% · 120 votes";
    content.worldCaption = "How the world split";
    content.footer = "Everyday Life";
    content.safePalette = safe;
    return content;
}

class ShareCardTest : public ::testing::Test
{
protected:
    // Offers the card through the desktop's offer, with the temporary folder as the home folder.
    PictureOffer::Outcome Save(const ShareCard::Content& content, const std::string& name = "dualmind-R-1")
    {
        // Only the home folder is set, so the pictures land in its "Pictures" subfolder. The
        // second argument of the offer is the data folder, used when Pictures cannot be written.
        engine::PicturesFolder::Environment env;
        env.home = temp.Path();
        engine::PicturesFolderOffer offer(env, temp.File("data"));
        PictureOffer::Outcome outcome;
        // Counts the callbacks. The check comes straight after Offer, so the outcome has to be
        // told before Offer returns. The callback also writes to locals of this method, which are
        // gone afterwards.
        int calls = 0;
        offer.Offer(
            ShareCard::Size, ShareCard::Size, [&](engine::Renderer& r) { ShareCard::Draw(r, content); }, name,
            [&](const PictureOffer::Outcome& o) {
                outcome = o;
                ++calls;
            });
        // A non-fatal check, because the fatal ASSERT macros can only be used in functions
        // returning void.
        EXPECT_EQ(calls, 1) << "the outcome is told once";
        return outcome;
    }
    // Hands the surface back through a parameter, since a method that uses ASSERT must return
    // void.
    void Load(const std::string& file, Loaded& loaded)
    {
        SDL_Surface* raw = IMG_Load(file.c_str());
        ASSERT_NE(raw, nullptr) << IMG_GetError();
        // The decoder chooses its own pixel format for a PNG, so the image is converted to the one
        // layout that At unpacks. The result is a new surface, which is why `raw` is freed at
        // once, before the assertion that could return early.
        loaded.surface = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(raw);
        ASSERT_NE(loaded.surface, nullptr);
    }

    // The home folder and the data folder both lie in here. gtest builds a new fixture for each
    // test, but several saves within one test share the folder.
    testing_support::TempFolder temp;
};

TEST_F(ShareCardTest, TheCardIsASquarePngInThePicturesFolderWithTheAnswersInTheirColours)
{
    struct Case
    {
        bool pickedA;
        int shareA;
        bool safe;
    };
    // The cases cover both picks, shares on either side of the middle, and both palettes.
    for (const Case& c : {Case{true, 45, false}, Case{false, 80, false}, Case{true, 30, true}}) {
        SCOPED_TRACE(std::string(c.pickedA ? "picked A, " : "picked B, ") + std::to_string(c.shareA) + "% A" +
                     (c.safe ? ", safe palette" : ""));
        const PictureOffer::Outcome outcome = Save(Card(c.pickedA, c.shareA, c.safe));
        ASSERT_EQ(outcome.kind, PictureOffer::Outcome::Kind::Saved) << outcome.error;
        // A search for the prefix at position 0 only, meaning "starts with". The full name is not
        // fixed because all three cases save under one name, and the later ones get a suffix such
        // as "-2".
        EXPECT_EQ(outcome.where.rfind(temp.File("Pictures/dualmind-R-1"), 0), 0u) << outcome.where;
        Loaded card;
        Load(outcome.where, card);
        // Fatal, because the probes below read pixels by position without a bounds check.
        ASSERT_EQ(card.surface->w, 1080);
        ASSERT_EQ(card.surface->h, 1080);

        const engine::Color a = c.safe ? app::Palette::SafeA : app::Palette::Coral;
        const engine::Color b = c.safe ? app::Palette::SafeB : app::Palette::Teal;
        // Right of the texts, in the middle of each panel.
        const int right = ShareCard::Size - ShareCard::Inset - 40;
        const engine::Pixel panelA = card.At(right, (ShareCard::PanelA.top + ShareCard::PanelA.bottom) / 2);
        const engine::Pixel panelB = card.At(right, (ShareCard::PanelB.top + ShareCard::PanelB.bottom) / 2);
        EXPECT_TRUE(Near(panelA, a)) << Describe(panelA);
        EXPECT_TRUE(Near(panelB, b)) << Describe(panelB);
        // The pick has a cream frame just outside its panel; the other panel has none.
        const int frameX = ShareCard::Inset - 5;
        // Probed 5 pixels left of the panels' left edge, at half of each panel's height, where the
        // straight side of a frame would run.
        const engine::Pixel frameA = card.At(frameX, (ShareCard::PanelA.top + ShareCard::PanelA.bottom) / 2);
        const engine::Pixel frameB = card.At(frameX, (ShareCard::PanelB.top + ShareCard::PanelB.bottom) / 2);
        // The conditional swaps the two probes, so the same pair of checks serves either pick:
        // cream beside the chosen panel, the night background beside the other.
        EXPECT_TRUE(Near(c.pickedA ? frameA : frameB, app::Palette::Cream));
        EXPECT_TRUE(Near(c.pickedA ? frameB : frameA, app::Palette::Night));
        // The meter: A's colour up to A's share of its width, B's after it (probed near its top
        // edge, clear of the percentages and of the rounded ends).
        const int meterY = ShareCard::Meter.top + 8;
        const float width = ShareCard::Size - 2.0f * ShareCard::Inset;
        // Where A's part should end, in card pixels. With an inset of 90, say, the meter is 900
        // wide, and a share of 45 puts the end at 90 + 405 = 495.
        const int boundary = ShareCard::Inset + static_cast<int>(width * c.shareA / 100.0f);
        // Probing 20 pixels to each side of the boundary keeps the check away from rounding and
        // blended pixels at the seam.
        EXPECT_TRUE(Near(card.At(boundary - 20, meterY), a)) << Describe(card.At(boundary - 20, meterY));
        EXPECT_TRUE(Near(card.At(boundary + 20, meterY), b)) << Describe(card.At(boundary + 20, meterY));
    }
}

// Both saves ask for the same name. The first gets it plain and the second gets "-2", so the
// earlier picture is not overwritten.
TEST_F(ShareCardTest, SavingTheSameRoundAgainMakesANewFile)
{
    const auto first = Save(Card(true, 50, false));
    const auto second = Save(Card(true, 50, false));
    ASSERT_EQ(first.kind, PictureOffer::Outcome::Kind::Saved);
    ASSERT_EQ(second.kind, PictureOffer::Outcome::Kind::Saved);
    EXPECT_EQ(first.where, temp.File("Pictures/dualmind-R-1.png"));
    EXPECT_EQ(second.where, temp.File("Pictures/dualmind-R-1-2.png"));
}

TEST_F(ShareCardTest, APicturesFolderThatCannotBeWrittenFallsBackToTheDataFolderThenFails)
{
    // Pictures is a file here, so no folder can be made there.
    {
        // Opening for writing and closing again leaves an empty file under the folder's name.
        std::FILE* f = std::fopen(temp.File("Pictures").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    // Falling back still counts as Saved; only the path tells the caller that the picture went to
    // the data folder.
    const auto fallback = Save(Card(true, 50, false));
    ASSERT_EQ(fallback.kind, PictureOffer::Outcome::Kind::Saved) << fallback.error;
    EXPECT_EQ(fallback.where, temp.File("data/dualmind-R-1.png"));

    {
        // The second candidate is blocked the same way, while the file named Pictures is still in
        // place, so neither folder can be used.
        std::FILE* f = std::fopen(temp.File("data2").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    engine::PicturesFolder::Environment env;
    env.home = temp.Path();
    // Built by hand because Save always passes "data" as the data folder.
    engine::PicturesFolderOffer offer(env, temp.File("data2"));
    PictureOffer::Outcome outcome;
    offer.Offer(
        64, 64,
        [](engine::Renderer& r) {
            // An empty frame is enough: this case is about where the file goes, not what it shows.
            r.BeginFrame({});
            r.EndFrame();
        },
        "x", [&](const PictureOffer::Outcome& o) { outcome = o; });
    EXPECT_EQ(outcome.kind, PictureOffer::Outcome::Kind::Failed);
    EXPECT_NE(outcome.error.find("data2"), std::string::npos)
        << "the last folder's reason: " << outcome.error;
}

} // namespace
