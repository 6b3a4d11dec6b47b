#include "engine/render/sdl/PixelBlend.h"
#include "engine/render/sdl/SdlHandles.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

using namespace engine;

namespace {

// What SDL's own software renderer draws is the reference: its blitters are what the offscreen
// renderer's pixels were before fills and copies were blended in place, and what a software window
// draws still. A table of source, destination and alpha values is drawn by both and compared word
// for word.
class PixelBlendTest : public ::testing::Test
{
protected:
    static constexpr int Side = 256;
    // The target is wider than the sources and the copies are placed off its corner, so that rows
    // start unaligned and end in a remainder narrower than a vector.
    static constexpr int TargetWidth = Side + 7;
    static constexpr int TargetHeight = Side + 3;
    static constexpr int OffsetX = 3;
    static constexpr int OffsetY = 2;

    template <class Pattern> static SurfaceHandle Surface(int w, int h, Uint32 format, const Pattern& pattern)
    {
        SurfaceHandle s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                Row(*s, y)[x] = pattern(x, y);
        return s;
    }
    static std::uint32_t* Row(SDL_Surface& s, int y)
    {
        return reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(s.pixels) + y * s.pitch);
    }
    static PixelBlend::Target Target(SDL_Surface& s) { return {Row(s, 0), s.pitch / 4, s.w, s.h}; }

    // A texture of the source's own format, as the renderer makes its fill tiles and its text and
    // corner textures.
    static SDL_Texture* TextureOf(SDL_Renderer* renderer, SDL_Surface& source)
    {
        SDL_Texture* texture =
            SDL_CreateTexture(renderer, source.format->format, SDL_TEXTUREACCESS_STATIC, source.w, source.h);
        SDL_UpdateTexture(texture, nullptr, source.pixels, source.pitch);
        return texture;
    }

    // Draws `source` with SDL's software renderer onto a copy of `under` at `alpha`, inside `clip`.
    static SurfaceHandle SdlDraws(SDL_Surface& under, SDL_Surface& source, SDL_BlendMode mode, Uint8 alpha,
                                  const SDL_Rect& clip)
    {
        SurfaceHandle out(SDL_DuplicateSurface(&under));
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(out.get());
        SDL_Texture* texture = TextureOf(renderer, source);
        SDL_SetTextureBlendMode(texture, mode);
        SDL_SetTextureAlphaMod(texture, alpha);
        SDL_RenderSetClipRect(renderer, &clip);
        const SDL_Rect dest{OffsetX, OffsetY, source.w, source.h};
        SDL_RenderCopy(renderer, texture, nullptr, &dest);
        SDL_RenderFlush(renderer);
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        return out;
    }

    // The source copied in columns of every width up to two vectors and more, so that pixels meet
    // both the vector loop and the one for a row's remainder.
    static void CopyInPieces(SDL_Surface& under, const PixelRect& clip, SDL_Surface& source, Uint8 alpha)
    {
        constexpr int Widths[] = {1, 2, 3, 5, 7, 13, 64};
        const PixelBlend::Source from{Row(source, 0), source.pitch / 4, source.w, source.h};
        for (int x = 0, piece = alpha; x < source.w; x += Widths[piece++ % 7]) {
            const int w = std::min(Widths[piece % 7], source.w - x);
            PixelBlend::Copy(Target(under), clip, from, PixelRect{x, 0, w, source.h}, OffsetX + x, OffsetY,
                             alpha);
        }
    }

    // The first differing pixel, described; empty when every pixel is the same.
    static std::string FirstDifference(SDL_Surface& expected, SDL_Surface& actual, const std::string& what)
    {
        for (int y = 0; y < expected.h; ++y) {
            if (std::memcmp(Row(expected, y), Row(actual, y), static_cast<std::size_t>(expected.w) * 4) == 0)
                continue;
            for (int x = 0; x < expected.w; ++x)
                if (Row(expected, y)[x] != Row(actual, y)[x]) {
                    char line[160];
                    std::snprintf(line, sizeof line, "%s: at (%d, %d) SDL draws %08x, PixelBlend %08x",
                                  what.c_str(), x, y, Row(expected, y)[x], Row(actual, y)[x]);
                    return line;
                }
        }
        return {};
    }

    // Channels that run through every value across the table, the destination's against the
    // source's, and differently in each pass.
    static auto Under(int pass)
    {
        return [pass](int x, int y) {
            const std::uint32_t a = static_cast<std::uint32_t>(x * 3 + y + pass * 89) & 0xFFu;
            const std::uint32_t r = static_cast<std::uint32_t>(x + pass * 37) & 0xFFu;
            const std::uint32_t g = static_cast<std::uint32_t>(255 - x + pass * 11) & 0xFFu;
            const std::uint32_t b = static_cast<std::uint32_t>(x ^ (y + pass)) & 0xFFu;
            return a << 24 | r << 16 | g << 8 | b;
        };
    }
};

TEST_F(PixelBlendTest, TranslucentFillsAreSdlsBlendOfAnOpaqueColourAtEveryAlpha)
{
    // A fill is one colour; each row here has its own, so that every colour value meets every
    // destination value. SDL blends an opaque tile of it at a surface alpha.
    auto colour = [](int y) {
        const auto v = static_cast<std::uint32_t>(y);
        return (v << 16) | ((255u - v) << 8) | ((v * 7u) & 0xFFu);
    };
    SurfaceHandle tiles =
        Surface(Side, Side, SDL_PIXELFORMAT_RGB888, [&](int, int y) { return 0xFF000000u | colour(y); });
    const SDL_Rect clip{0, 0, TargetWidth - 1, TargetHeight};
    for (int alpha = 1; alpha <= 255; ++alpha) {
        SurfaceHandle under = Surface(TargetWidth, TargetHeight, SDL_PIXELFORMAT_ARGB8888, Under(alpha));
        SurfaceHandle expected =
            SdlDraws(*under, *tiles, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND,
                     static_cast<Uint8>(alpha), clip);
        // Each row in pieces of every width up to two vectors and more, so that pixels meet both the
        // vector loop and the one for a row's remainder.
        constexpr int Widths[] = {1, 2, 3, 5, 7, 13};
        for (int y = 0; y < Side; ++y)
            for (int x = 0, piece = y; x < Side; x += Widths[piece++ % 6]) {
                const PixelRect part = PixelRect{OffsetX + x, OffsetY + y, Widths[piece % 6], 1}
                                           .Intersect(PixelRect{OffsetX, OffsetY, Side, Side})
                                           .Intersect(PixelRect{clip.x, clip.y, clip.w, clip.h});
                PixelBlend::Fill(Target(*under), part, colour(y), static_cast<std::uint8_t>(alpha));
            }
        const std::string difference =
            FirstDifference(*expected, *under, "fill at alpha " + std::to_string(alpha));
        ASSERT_TRUE(difference.empty()) << difference;
    }
}

TEST_F(PixelBlendTest, CopiesAreSdlsBlendOfTheirOwnAlphaTimesTheModulationAtEveryAlpha)
{
    // Source alpha across, colour down: every pair of them, over a destination that changes with the
    // modulation. 255 is the unmodulated blend, which SDL does by another formula.
    SurfaceHandle source = Surface(Side, Side, SDL_PIXELFORMAT_ARGB8888, [](int x, int y) {
        const auto a = static_cast<std::uint32_t>(x);
        const auto v = static_cast<std::uint32_t>(y);
        return a << 24 | v << 16 | (255u - v) << 8 | ((v * 5u + a) & 0xFFu);
    });
    const SDL_Rect clip{1, 0, TargetWidth - 2, TargetHeight - 1};
    const PixelRect clipped{clip.x, clip.y, clip.w, clip.h};
    for (int alpha = 1; alpha <= 255; ++alpha) {
        SurfaceHandle under = Surface(TargetWidth, TargetHeight, SDL_PIXELFORMAT_ARGB8888, Under(alpha));
        SurfaceHandle expected =
            SdlDraws(*under, *source, SDL_BLENDMODE_BLEND, static_cast<Uint8>(alpha), clip);
        CopyInPieces(*under, clipped, *source, static_cast<Uint8>(alpha));
        const std::string difference =
            FirstDifference(*expected, *under, "copy at alpha " + std::to_string(alpha));
        ASSERT_TRUE(difference.empty()) << difference;
    }
}

TEST_F(PixelBlendTest, UnmodulatedCopiesMatchOverManyDestinations)
{
    // Without a modulation SDL skips clear pixels, copies opaque ones and blends the rest: each pass
    // puts other destination values under the same source pixels.
    SurfaceHandle source = Surface(Side, Side, SDL_PIXELFORMAT_ARGB8888, [](int x, int y) {
        const auto a = static_cast<std::uint32_t>(x);
        const auto v = static_cast<std::uint32_t>(y);
        return a << 24 | ((v * 3u) & 0xFFu) << 16 | v << 8 | (255u - v);
    });
    const SDL_Rect clip{0, 1, TargetWidth, TargetHeight - 2};
    for (int pass = 0; pass < 64; ++pass) {
        SurfaceHandle under =
            Surface(TargetWidth, TargetHeight, SDL_PIXELFORMAT_ARGB8888, Under(pass * 4 + 1));
        SurfaceHandle expected = SdlDraws(*under, *source, SDL_BLENDMODE_BLEND, 255, clip);
        CopyInPieces(*under, PixelRect{clip.x, clip.y, clip.w, clip.h}, *source, 255);
        const std::string difference = FirstDifference(*expected, *under, "pass " + std::to_string(pass));
        ASSERT_TRUE(difference.empty()) << difference;
    }
}

TEST_F(PixelBlendTest, APartOfTheSourceLandsWhereSdlPutsItAndNothingOutsideTheClipChanges)
{
    // A corner is a quarter of its disc: a source area away from the origin, placed partly off the
    // target and cut by a clip.
    SurfaceHandle source = Surface(Side, Side, SDL_PIXELFORMAT_ARGB8888, [](int x, int y) {
        return static_cast<std::uint32_t>((x * 9 + y) & 0xFF) << 24 | static_cast<std::uint32_t>(x) << 16 |
               static_cast<std::uint32_t>(y) << 8 | 0x40u;
    });
    const PixelBlend::Source from{Row(*source, 0), source->pitch / 4, source->w, source->h};
    struct Case
    {
        PixelRect area;
        int x, y;
        SDL_Rect clip;
        Uint8 alpha;
    };
    const Case cases[] = {
        {{128, 0, 128, 128}, -20, 10, {0, 0, TargetWidth, TargetHeight}, 200},
        {{0, 128, 128, 128}, 200, 190, {5, 5, 230, 240}, 77},
        {{64, 64, 61, 33}, 17, 250, {0, 0, TargetWidth, TargetHeight}, 255},
        {{10, 20, 100, 100}, 40, 40, {60, 50, 3, 90}, 128},
    };
    for (const Case& c : cases) {
        SurfaceHandle under = Surface(TargetWidth, TargetHeight, SDL_PIXELFORMAT_ARGB8888, Under(5));
        SurfaceHandle expected(SDL_DuplicateSurface(under.get()));
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(expected.get());
        SDL_Texture* texture = TextureOf(renderer, *source);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(texture, c.alpha);
        SDL_RenderSetClipRect(renderer, &c.clip);
        const SDL_Rect sourceRect{c.area.x, c.area.y, c.area.w, c.area.h};
        const SDL_Rect dest{c.x, c.y, c.area.w, c.area.h};
        SDL_RenderCopy(renderer, texture, &sourceRect, &dest);
        SDL_RenderFlush(renderer);
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        PixelBlend::Copy(Target(*under), PixelRect{c.clip.x, c.clip.y, c.clip.w, c.clip.h}, from, c.area, c.x,
                         c.y, c.alpha);
        const std::string difference = FirstDifference(*expected, *under, "area at " + std::to_string(c.x));
        EXPECT_TRUE(difference.empty()) << difference;
    }
}

} // namespace
