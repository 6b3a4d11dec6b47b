// Screenshots are written by the game's own encoder; what it writes must read back, through the
// image library the tests use, as the very pixels it was given.
#include "engine/render/sdl/PngEncoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using engine::PngEncoder;

// Pixels as the renderer keeps them (0xAARRGGBB), `pitch` bytes a row (the slack left untouched).
struct Picture
{
    int width = 0, height = 0, pitch = 0;
    std::vector<std::uint8_t> bytes;
    std::uint32_t& At(int x, int y) { return reinterpret_cast<std::uint32_t*>(bytes.data() + y * pitch)[x]; }
};

Picture Make(int width, int height, int slack, const char* kind)
{
    Picture p{width, height, width * 4 + slack, {}};
    p.bytes.assign(static_cast<std::size_t>(p.pitch) * height, 0xEE);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::string k = kind;
            std::uint32_t v = k == "noise"  ? static_cast<std::uint32_t>(random())
                              : k == "flat" ? 0xFF2A2440u
                                            // Bands that step down the rows and across: every
                                            // byte of a row differs from the row above.
                                            : (0xFFu - static_cast<std::uint32_t>(y % 200)) << 24 |
                                                  static_cast<std::uint32_t>((x + y) & 0xFF) << 16 |
                                                  static_cast<std::uint32_t>((3 * y) & 0xFF) << 8 |
                                                  static_cast<std::uint32_t>((255 - x) & 0xFF);
            p.At(x, y) = v;
        }
    return p;
}

TEST(PngEncoder, WhatItWritesReadsBackAsTheSamePixels)
{
    struct Case
    {
        int width, height, slack;
        const char* kind;
    };
    const Case cases[] = {
        {1, 1, 0, "noise"},     {3, 2, 4, "noise"},     {540, 960, 0, "flat"},
        {541, 97, 12, "bands"}, {257, 300, 0, "noise"},
    };
    for (const Case& c : cases) {
        Picture picture = Make(c.width, c.height, c.slack, c.kind);
        std::string png;
        ASSERT_TRUE(PngEncoder::Encode(picture.bytes.data(), c.width, c.height, picture.pitch, png))
            << c.width;
        SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
        SDL_Surface* loaded = IMG_LoadPNG_RW(rw);
        SDL_RWclose(rw);
        ASSERT_NE(loaded, nullptr) << c.width << "x" << c.height << ": " << IMG_GetError();
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(argb, nullptr);
        EXPECT_EQ(argb->w, c.width);
        EXPECT_EQ(argb->h, c.height);
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                wrong +=
                    reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                           y * argb->pitch)[x] != picture.At(x, y);
        EXPECT_EQ(wrong, 0) << c.width << "x" << c.height << " " << c.kind;
        SDL_FreeSurface(argb);
    }
}

TEST(PngEncoder, AFlatFrameIsSmall)
{
    // The speed is bought with size; a flat screen must still come out a fraction of its pixels.
    Picture picture = Make(540, 960, 0, "flat");
    std::string png;
    ASSERT_TRUE(PngEncoder::Encode(picture.bytes.data(), 540, 960, picture.pitch, png));
    EXPECT_LT(png.size(), 540u * 960u * 4u / 100u);
}

TEST(PngEncoder, RefusesWhatIsNotAPicture)
{
    std::vector<std::uint8_t> pixels(64, 0);
    struct Case
    {
        const void* pixels;
        int width, height, pitch;
    };
    const Case cases[] = {
        {nullptr, 2, 2, 8},        {pixels.data(), 0, 2, 8}, {pixels.data(), 2, 0, 8},
        {pixels.data(), -1, 2, 8}, {pixels.data(), 4, 2, 8}, // a row shorter than its pixels
    };
    for (const Case& c : cases) {
        std::string png = "left over";
        EXPECT_FALSE(PngEncoder::Encode(c.pixels, c.width, c.height, c.pitch, png))
            << c.width << "x" << c.height;
        EXPECT_TRUE(png.empty());
    }
}

} // namespace
