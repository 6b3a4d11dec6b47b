/*
 * Blends a solid colour or source pixels into a 32-bit ARGB target, row by row. Fill and Copy pick
 * a formula by alpha, then run it through the widest loop there is: eight pixels with AVX2, four
 * with SSE2, one in plain C++, each loop starting where the wider one stopped. The scalar
 * functions, the SSE2 lane functions and their x8 twins give equal results, so a change to one
 * formula has to be made in all its forms; otherwise pixels would differ with the row's width and
 * the processor.
 */
#include "engine/render/sdl/PixelBlend.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The target attribute on the functions below lets them use AVX2 in a build that does not enable
// it as a whole; UseAvx2 then decides at run time.
#define DUALMIND_BLEND_AVX2 1
#include <immintrin.h>
#endif

namespace engine {

namespace {

// Serves both as the alpha byte of an opaque pixel and as the mask that picks out the alpha bits.
constexpr std::uint32_t Opaque = 0xFF000000u;

// One channel of a translucent fill: the distance to the colour times alpha, shifted down by 8 and
// added back, modulo 256 (SDL works on 16-bit lanes and adds bytes, which comes to the same).
inline std::uint32_t FillChannel(std::uint32_t d, std::uint32_t s, std::uint32_t a)
{
    // A fall is negative and wraps: from 200 towards 100 at alpha 128 it is -12800, masked to
    // 52736, divided to 206, and 200 + 206 modulo 256 is 150. Rounding is always downwards, so at
    // alpha 128 a rise of 1 is lost while a fall of 1 is made in full.
    const int moved = (static_cast<int>(s) - static_cast<int>(d)) * static_cast<int>(a);
    return (d + (static_cast<std::uint32_t>(moved) & 0xFFFFu) / 256u) & 0xFFu;
}

inline std::uint32_t FillPixel(std::uint32_t d, std::uint32_t rgb, std::uint32_t a)
{
    return Opaque | FillChannel((d >> 16) & 0xFFu, (rgb >> 16) & 0xFFu, a) << 16 |
           FillChannel((d >> 8) & 0xFFu, (rgb >> 8) & 0xFFu, a) << 8 | FillChannel(d & 0xFFu, rgb & 0xFFu, a);
}

// A modulated copy: the source's alpha scaled by the modulation, its colour premultiplied by that,
// and the rest of the pixel kept in proportion; every division by 255 truncates.
inline std::uint32_t ModulatedPixel(std::uint32_t d, std::uint32_t s, std::uint32_t m)
{
    // With source alpha 128 and modulation 128, `a` is 64 and `keep` 191; a red of 255 over 100
    // becomes 64 + 74 = 138. As `a` and `keep` add up to 255, no channel can carry into the next
    // one.
    const std::uint32_t a = (s >> 24) * m / 255u;
    const std::uint32_t keep = 255u - a;
    std::uint32_t out = (a + keep * (d >> 24) / 255u) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t sc = ((s >> shift) & 0xFFu) * a / 255u;
        out |= (sc + keep * ((d >> shift) & 0xFFu) / 255u) << shift;
    }
    return out;
}

// An unmodulated copy: transparent source pixels leave the pixel, opaque ones replace it, the rest
// weigh source and pixel by alpha and 255 - alpha, each shifted down by 8, saturated.
inline std::uint32_t AlphaPixel(std::uint32_t d, std::uint32_t s)
{
    // Both ends are taken out because dividing by 256 would alter a pixel that must stay exact:
    // 255 * 255 / 256 is 254.
    const std::uint32_t a = s >> 24;
    if (a == 0)
        return d;
    if (a == 255)
        return s;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t sc = (s >> shift) & 0xFFu;
        const std::uint32_t dc = (d >> shift) & 0xFFu;
        // The alpha channel is not multiplied by itself. Source alpha 128 over an opaque pixel
        // gives 127 + 126 = 253.
        const std::uint32_t weight = shift == 24 ? 255u : a;
        out |= std::min(sc * weight / 256u + dc * (255u - a) / 256u, 255u) << shift;
    }
    return out;
}

#if defined(__SSE2__)

// x / 255 for every 16-bit x, exactly.
inline __m128i Div255(__m128i x)
{
    // Taking the high half shifts by 16 and the second shift adds 7, so this is x * 32897 / 2^23.
    // For 65025 the high half is 32640, and 32640 / 128 is 255. The constant does not fit a signed
    // short, but the multiplication reads its bits as unsigned.
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Each pixel's alpha in all four of its 16-bit lanes.
inline __m128i SpreadAlpha(__m128i lanes)
{
    // An unpacked pixel fills four lanes with alpha in the last, so lane 3 is copied across the
    // low half and lane 7 across the high half.
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// Lanes 0–2 of each pixel (blue, green, red) and lane 3 (alpha).
inline __m128i ColourLanes()
{
    // The arguments run from lane 7 down to lane 0, so the zeros are the two alpha lanes.
    return _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
}

// FillChannel for two pixels. The byte-wise add drops the carry just as the mask with 0xFF does
// there. Callers give alpha a weight of 0 and set it to opaque afterwards.
inline __m128i FillLanes(__m128i d, __m128i colour, __m128i alpha)
{
    return _mm_add_epi8(_mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(colour, d), alpha), 8), d);
}

inline __m128i ModulatedLanes(__m128i d, __m128i s, __m128i m)
{
    // The largest product, 255 * 255 = 65025, still fits an unsigned 16-bit lane.
    const __m128i a = Div255(_mm_mullo_epi16(SpreadAlpha(s), m));
    const __m128i colour = ColourLanes();
    // Colour lanes take s * a / 255, while the alpha lane takes `a` itself.
    const __m128i premultiplied =
        _mm_or_si128(_mm_and_si128(Div255(_mm_mullo_epi16(s, a)), colour), _mm_andnot_si128(colour, a));
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return _mm_add_epi16(premultiplied, Div255(_mm_mullo_epi16(keep, d)));
}

// AlphaPixel without its two shortcuts: for alpha 0 and 255 the result here is slightly off, so
// the loops that call it must put the exact pixels back with masks.
inline __m128i AlphaLanes(__m128i d, __m128i s)
{
    const __m128i a = SpreadAlpha(s);
    const __m128i colour = ColourLanes();
    const __m128i weight =
        _mm_or_si128(_mm_and_si128(a, colour), _mm_andnot_si128(colour, _mm_set1_epi16(255)));
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, weight), 8),
                         _mm_srli_epi16(_mm_mullo_epi16(d, keep), 8));
}

#endif

#if defined(DUALMIND_BLEND_AVX2)

// The same lanes eight pixels at a time, on processors that have the instructions (checked once).
bool UseAvx2()
{
    // The static is set on the first call, so asking once per row costs little.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// This and the other x8 functions may run only after UseAvx2 has said yes; elsewhere their
// instructions would fault.
__attribute__((target("avx2"))) inline __m256i Div255x8(__m256i x)
{
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

__attribute__((target("avx2"))) inline __m256i SpreadAlphax8(__m256i lanes)
{
    // AVX2 shuffles within each 128-bit half, which is enough because a half holds two whole
    // pixels.
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(lanes, _MM_SHUFFLE(3, 3, 3, 3)),
                                  _MM_SHUFFLE(3, 3, 3, 3));
}

__attribute__((target("avx2"))) inline __m256i ColourLanesx8()
{
    return _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1);
}

__attribute__((target("avx2"))) inline __m256i FillLanesx8(__m256i d, __m256i colour, __m256i weight)
{
    return _mm256_add_epi8(_mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(colour, d), weight), 8), d);
}

__attribute__((target("avx2"))) inline __m256i ModulatedLanesx8(__m256i d, __m256i s, __m256i m)
{
    const __m256i colour = ColourLanesx8();
    const __m256i a = Div255x8(_mm256_mullo_epi16(SpreadAlphax8(s), m));
    const __m256i premultiplied = _mm256_or_si256(
        _mm256_and_si256(Div255x8(_mm256_mullo_epi16(s, a)), colour), _mm256_andnot_si256(colour, a));
    return _mm256_add_epi16(premultiplied,
                            Div255x8(_mm256_mullo_epi16(_mm256_sub_epi16(_mm256_set1_epi16(255), a), d)));
}

__attribute__((target("avx2"))) inline __m256i AlphaLanesx8(__m256i d, __m256i s)
{
    const __m256i colour = ColourLanesx8();
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i a = SpreadAlphax8(s);
    const __m256i weight = _mm256_or_si256(_mm256_and_si256(a, colour), _mm256_andnot_si256(colour, full));
    return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(s, weight), 8),
                            _mm256_srli_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(full, a)), 8));
}

// Each returns how many pixels of the row it did, a multiple of eight; the rest is left to the
// narrower loops.
__attribute__((target("avx2"))) int FillRowAvx2(std::uint32_t* row, int width, std::uint32_t rgb,
                                                std::uint8_t alpha)
{
    const auto r = static_cast<short>((rgb >> 16) & 0xFFu);
    const auto g = static_cast<short>((rgb >> 8) & 0xFFu);
    const auto b = static_cast<short>(rgb & 0xFFu);
    const auto a = static_cast<short>(alpha);
    const __m256i colour = _mm256_set_epi16(0, r, g, b, 0, r, g, b, 0, r, g, b, 0, r, g, b);
    // A weight of 0 in the alpha lanes keeps the alpha arithmetic out of the way; the store below
    // forces alpha to 255.
    const __m256i weight = _mm256_set_epi16(0, a, a, a, 0, a, a, a, 0, a, a, a, 0, a, a, a);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(Opaque));
    int x = 0;
    // A row of 13 pixels gets 8 here and returns 8; the SSE2 loop then does 4 and the scalar loop
    // 1.
    for (; x + 8 <= width; x += 8) {
        auto* at = reinterpret_cast<__m256i*>(row + x);
        const __m256i d = _mm256_loadu_si256(at);
        // Unpacking works per 128-bit half, so `low` holds pixels 0, 1, 4, 5 and `high` 2, 3, 6,
        // 7. The pack below works per half too and restores the order 0 to 7.
        const __m256i low = FillLanesx8(_mm256_unpacklo_epi8(d, zero), colour, weight);
        const __m256i high = FillLanesx8(_mm256_unpackhi_epi8(d, zero), colour, weight);
        _mm256_storeu_si256(at, _mm256_or_si256(_mm256_packus_epi16(low, high), opaque));
    }
    return x;
}

__attribute__((target("avx2"))) int ModulatedRowAvx2(std::uint32_t* to, const std::uint32_t* from, int width,
                                                     std::uint8_t alpha)
{
    const __m256i m = _mm256_set1_epi16(static_cast<short>(alpha));
    const __m256i zero = _mm256_setzero_si256();
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        auto* at = reinterpret_cast<__m256i*>(to + x);
        const __m256i d = _mm256_loadu_si256(at);
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x));
        // Transparent source pixels need no special case in this formula: `keep` is 255, and d *
        // 255 / 255 is d exactly.
        const __m256i low = ModulatedLanesx8(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(s, zero), m);
        const __m256i high =
            ModulatedLanesx8(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(s, zero), m);
        _mm256_storeu_si256(at, _mm256_packus_epi16(low, high));
    }
    return x;
}

__attribute__((target("avx2"))) int AlphaRowAvx2(std::uint32_t* to, const std::uint32_t* from, int width)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(Opaque));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        auto* at = reinterpret_cast<__m256i*>(to + x);
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x));
        const __m256i sourceAlpha = _mm256_and_si256(s, alphaMask);
        const __m256i clear = _mm256_cmpeq_epi32(sourceAlpha, zero);
        // The mask has one bit per byte, so -1 means that all eight pixels are transparent and the
        // target can stay unread and unwritten.
        if (_mm256_movemask_epi8(clear) == -1)
            continue;
        const __m256i opaque = _mm256_cmpeq_epi32(sourceAlpha, alphaMask);
        const __m256i d = _mm256_loadu_si256(at);
        const __m256i blended =
            _mm256_packus_epi16(AlphaLanesx8(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(s, zero)),
                                AlphaLanesx8(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(s, zero)));
        // First the transparent pixels get the target back, then the store gives the opaque ones
        // the source; only the rest keep the blended value.
        const __m256i kept = _mm256_or_si256(_mm256_and_si256(clear, d), _mm256_andnot_si256(clear, blended));
        _mm256_storeu_si256(at,
                            _mm256_or_si256(_mm256_and_si256(opaque, s), _mm256_andnot_si256(opaque, kept)));
    }
    return x;
}
#endif

} // namespace

// Unlike Copy, this does no clipping: `rect` must already lie inside the target.
void PixelBlend::Fill(const Target& target, const PixelRect& rect, std::uint32_t rgb, std::uint8_t alpha)
{
    if (alpha == 0 || rect.Empty())
        return;
    rgb &= 0xFFFFFFu;
    for (int y = rect.y; y < rect.Bottom(); ++y) {
        // The pitch counts pixels, not bytes. The product is widened before multiplying so that a
        // large target cannot overflow an int.
        std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch + rect.x;
        int x = 0;
        if (alpha == 255) {
#if defined(__SSE2__)
            // Stores through the cache, unlike SDL's rectangle fill: the next call blends over them.
            const __m128i colour = _mm_set1_epi32(static_cast<int>(Opaque | rgb));
            for (; x + 16 <= rect.w; x += 16) {
                auto* at = reinterpret_cast<__m128i*>(row + x);
                _mm_storeu_si128(at, colour);
                _mm_storeu_si128(at + 1, colour);
                _mm_storeu_si128(at + 2, colour);
                _mm_storeu_si128(at + 3, colour);
            }
            for (; x + 4 <= rect.w; x += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), colour);
#endif
            // Finishes the last 0 to 3 pixels, or the whole row in a build without SSE2.
            std::fill(row + x, row + rect.w, Opaque | rgb);
            continue;
        }
#if defined(DUALMIND_BLEND_AVX2)
        if (UseAvx2())
            x = FillRowAvx2(row, rect.w, rgb, alpha);
#endif
#if defined(__SSE2__)
        const short r = static_cast<short>((rgb >> 16) & 0xFFu);
        const short g = static_cast<short>((rgb >> 8) & 0xFFu);
        const short b = static_cast<short>(rgb & 0xFFu);
        const short a = static_cast<short>(alpha);
        const __m128i colour = _mm_set_epi16(0, r, g, b, 0, r, g, b);
        const __m128i weight = _mm_set_epi16(0, a, a, a, 0, a, a, a);
        const __m128i zero = _mm_setzero_si128();
        const __m128i opaque = _mm_set1_epi32(static_cast<int>(Opaque));
        // After the AVX2 loop fewer than eight pixels are left, so this runs at most once; without
        // AVX2 it does the bulk of the row.
        for (; x + 4 <= rect.w; x += 4) {
            auto* at = reinterpret_cast<__m128i*>(row + x);
            const __m128i d = _mm_loadu_si128(at);
            const __m128i low = FillLanes(_mm_unpacklo_epi8(d, zero), colour, weight);
            const __m128i high = FillLanes(_mm_unpackhi_epi8(d, zero), colour, weight);
            _mm_storeu_si128(at, _mm_or_si128(_mm_packus_epi16(low, high), opaque));
        }
#endif
        for (; x < rect.w; ++x)
            row[x] = FillPixel(row[x], rgb, alpha);
    }
}

void PixelBlend::Copy(const Target& target, const PixelRect& clip, const Source& source,
                      const PixelRect& area, int x, int y, std::uint8_t alpha)
{
    if (alpha == 0)
        return;
    // `placed` is in target coordinates. Intersecting with the target as well keeps the writes
    // inside even if the clip reaches beyond it. The source's bounds are not tested, so `area`
    // must lie within them.
    const PixelRect placed = PixelRect{x, y, area.w, area.h}.Intersect(clip).Intersect(
        PixelRect{0, 0, target.width, target.height});
    if (placed.Empty())
        return;
    // Moves the source start by what was clipped off. With area.x 10 placed at x = -5 and cut at
    // 0, reading starts at column 10 + 0 + 5 = 15.
    const int fromX = area.x + placed.x - x;
    const int fromY = area.y + placed.y - y;
    for (int row = 0; row < placed.h; ++row) {
        std::uint32_t* to =
            target.pixels + static_cast<std::ptrdiff_t>(placed.y + row) * target.pitch + placed.x;
        const std::uint32_t* from =
            source.pixels + static_cast<std::ptrdiff_t>(fromY + row) * source.pitch + fromX;
        int i = 0;
#if defined(DUALMIND_BLEND_AVX2)
        // Alpha 255 is not just the end of the modulated range: that formula divides by 255 and
        // the unmodulated one by 256, so they round differently and must not be swapped.
        if (UseAvx2())
            i = alpha < 255 ? ModulatedRowAvx2(to, from, placed.w, alpha) : AlphaRowAvx2(to, from, placed.w);
#endif
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        if (alpha < 255) {
            const __m128i m = _mm_set1_epi16(static_cast<short>(alpha));
            for (; i + 4 <= placed.w; i += 4) {
                auto* at = reinterpret_cast<__m128i*>(to + i);
                const __m128i d = _mm_loadu_si128(at);
                const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
                const __m128i low = ModulatedLanes(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), m);
                const __m128i high =
                    ModulatedLanes(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), m);
                _mm_storeu_si128(at, _mm_packus_epi16(low, high));
            }
        } else {
            const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(Opaque));
            for (; i + 4 <= placed.w; i += 4) {
                auto* at = reinterpret_cast<__m128i*>(to + i);
                const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
                const __m128i sourceAlpha = _mm_and_si128(s, alphaMask);
                const __m128i clear = _mm_cmpeq_epi32(sourceAlpha, zero);
                // Sixteen set bits, one per byte, mean four transparent pixels.
                if (_mm_movemask_epi8(clear) == 0xFFFF)
                    continue;
                const __m128i full = _mm_cmpeq_epi32(sourceAlpha, alphaMask);
                const __m128i d = _mm_loadu_si128(at);
                const __m128i blended =
                    _mm_packus_epi16(AlphaLanes(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero)),
                                     AlphaLanes(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero)));
                // AlphaLanes is inexact at alpha 0 and 255, so these two selections restore what
                // AlphaPixel returns early for.
                const __m128i kept = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, blended));
                _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(full, s), _mm_andnot_si128(full, kept)));
            }
        }
#endif
        // `i` carries on from the vector loops, so no pixel is blended twice.
        if (alpha < 255)
            for (; i < placed.w; ++i)
                to[i] = ModulatedPixel(to[i], from[i], alpha);
        else
            for (; i < placed.w; ++i)
                to[i] = AlphaPixel(to[i], from[i]);
    }
}

} // namespace engine
