// The colour-blind-safe answer colours stay apart for the two common red-green colour
// blindnesses, measured on colours simulated the way a dichromat sees them, and the dark text
// of the panels reads on both.
#include "app/Palette.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using Vec = std::array<double, 3>;
using Matrix = std::array<Vec, 3>;

// Full-severity dichromacy in linear RGB (Machado, Oliveira and Fernandes, 2009).
constexpr Matrix Protanopia{
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
constexpr Matrix Deuteranopia{
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
constexpr Matrix Normal{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

double Linear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Vec Seen(engine::Color c, const Matrix& m)
{
    const Vec in{Linear(c.r), Linear(c.g), Linear(c.b)};
    Vec out{};
    for (int i = 0; i < 3; ++i)
        out[i] = std::clamp(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2], 0.0, 1.0);
    return out;
}

// CIE L*a*b* under D65.
Vec Lab(const Vec& rgb)
{
    const double x = (0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2]) / 0.95047;
    const double y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
    const double z = (0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2]) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

double Difference(engine::Color a, engine::Color b, const Matrix& vision)
{
    const Vec la = Lab(Seen(a, vision));
    const Vec lb = Lab(Seen(b, vision));
    return std::sqrt(std::pow(la[0] - lb[0], 2) + std::pow(la[1] - lb[1], 2) + std::pow(la[2] - lb[2], 2));
}

double Luminance(engine::Color c)
{
    return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}

double Contrast(engine::Color a, engine::Color b)
{
    const double la = Luminance(a) + 0.05;
    const double lb = Luminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

TEST(SafePalette, TheAnswersStayFarApartForProtanopesAndDeuteranopes)
{
    using namespace app::Palette;
    struct Vision
    {
        const char* name;
        const Matrix* matrix;
    };
    // A colour difference of about 2 is just noticeable; 40 is unmistakable at a glance.
    for (const Vision& vision : {Vision{"normal", &Normal}, Vision{"protanopia", &Protanopia},
                                 Vision{"deuteranopia", &Deuteranopia}}) {
        EXPECT_GT(Difference(SafeA, SafeB, *vision.matrix), 60.0) << vision.name;
        EXPECT_GT(Difference(SafeADeep, SafeBDeep, *vision.matrix), 40.0) << vision.name;
        EXPECT_GE(Difference(SafeA, SafeB, *vision.matrix), Difference(Coral, Teal, *vision.matrix))
            << vision.name << ": the safe pair is at least as far apart as the standard one";
    }
}

TEST(SafePalette, ThePanelsTextReadsOnBothSafeAnswerColours)
{
    using namespace app::Palette;
    // The panels write their letters and shares in the night colour; the cards their answers in cream
    // on a dark face, which the palette does not touch.
    EXPECT_GE(Contrast(Night, SafeA), 4.5);
    EXPECT_GE(Contrast(Night, SafeB), 4.5);
}

} // namespace
