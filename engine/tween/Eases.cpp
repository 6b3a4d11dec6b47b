/*
 * Turns a tween's progress into its eased share by formula, and converts between an ease and its
 * name. Evaluate answers both ends itself, so the formulas see only values strictly between 0 and
 * 1. The power and bounce families go through small helpers, with some forms made by mirroring
 * another. Name and FromName share one table indexed by the enumerator's value.
 */
#include "engine/tween/Eases.h"

#include <array>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double BackOvershoot = 1.70158;
constexpr double BackInOutOvershoot = BackOvershoot * 1.525;

double Power(double t, int n)
{
    double r = 1.0;
    for (int i = 0; i < n; ++i)
        r *= t;
    return r;
}

double InPower(double t, int n)
{
    return Power(t, n);
}
double OutPower(double t, int n)
{
    return 1.0 - Power(1.0 - t, n);
}
// Two half-size power curves that meet at 0.5. With n = 2, t = 0.25 gives 2 * 0.0625 = 0.125 and t
// = 0.75 gives 1 - 0.25 / 2 = 0.875.
double InOutPower(double t, int n)
{
    return t < 0.5 ? Power(2.0, n - 1) * Power(t, n) : 1.0 - Power(-2.0 * t + 2.0, n) / 2.0;
}

// Four parabolas in a row. As d * d equals n, each arc reaches 1 where the next takes over: at t =
// 1 / d the first gives n / (d * d) = 1, and at 2 / d the second gives 0.25 + 0.75. Changing one
// constant alone breaks these joins.
double OutBounce(double t)
{
    constexpr double n = 7.5625;
    constexpr double d = 2.75;
    if (t < 1.0 / d)
        return n * t * t;
    if (t < 2.0 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

// Must stay in the enumerators' order, as the index is the cast value. A missing entry would still
// compile and leave an empty name at the end.
constexpr std::array<std::string_view, Eases::Count> Names{
    "Linear",    "InSine",     "OutSine",    "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic", "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",     "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InBack",     "OutBack",    "InOutBack", "InElastic", "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce",  "InOutBounce"};

} // namespace

// The header's Apply works out Linear and the In and Out forms of Quad and Cubic itself, so a
// change to one of those here has to be made there too.
double Eases::Evaluate(Ease ease, double t)
{
    // Without exact ends InExpo would start at 2^-10, about 0.001, and a tween would not begin on
    // its start value.
    if (!(t > 0.0))
        return 0.0; // also catches NaN
    if (t >= 1.0)
        return 1.0;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1.0 - std::cos(t * Pi / 2.0);
    case Ease::OutSine:
        return std::sin(t * Pi / 2.0);
    case Ease::InOutSine:
        return -(std::cos(Pi * t) - 1.0) / 2.0;
    case Ease::InQuad:
        return InPower(t, 2);
    case Ease::OutQuad:
        return OutPower(t, 2);
    case Ease::InOutQuad:
        return InOutPower(t, 2);
    case Ease::InCubic:
        return InPower(t, 3);
    case Ease::OutCubic:
        return OutPower(t, 3);
    case Ease::InOutCubic:
        return InOutPower(t, 3);
    case Ease::InQuart:
        return InPower(t, 4);
    case Ease::OutQuart:
        return OutPower(t, 4);
    case Ease::InOutQuart:
        return InOutPower(t, 4);
    case Ease::InQuint:
        return InPower(t, 5);
    case Ease::OutQuint:
        return OutPower(t, 5);
    case Ease::InOutQuint:
        return InOutPower(t, 5);
    case Ease::InExpo:
        return std::pow(2.0, 10.0 * t - 10.0);
    case Ease::OutExpo:
        return 1.0 - std::pow(2.0, -10.0 * t);
    case Ease::InOutExpo:
        return t < 0.5 ? std::pow(2.0, 20.0 * t - 10.0) / 2.0 : (2.0 - std::pow(2.0, -20.0 * t + 10.0)) / 2.0;
    case Ease::InCirc:
        return 1.0 - std::sqrt(1.0 - t * t);
    case Ease::OutCirc:
        return std::sqrt(1.0 - (t - 1.0) * (t - 1.0));
    case Ease::InOutCirc:
        return t < 0.5 ? (1.0 - std::sqrt(1.0 - 4.0 * t * t)) / 2.0
                       : (std::sqrt(1.0 - (-2.0 * t + 2.0) * (-2.0 * t + 2.0)) + 1.0) / 2.0;
    case Ease::InBack:
        return (BackOvershoot + 1.0) * t * t * t - BackOvershoot * t * t;
    case Ease::OutBack: {
        double u = t - 1.0;
        return 1.0 + (BackOvershoot + 1.0) * u * u * u + BackOvershoot * u * u;
    }
    case Ease::InOutBack: {
        constexpr double c = BackInOutOvershoot;
        if (t < 0.5)
            return (4.0 * t * t * ((c + 1.0) * 2.0 * t - c)) / 2.0;
        double u = 2.0 * t - 2.0;
        return (u * u * ((c + 1.0) * u + c) + 2.0) / 2.0;
    }
    case Ease::InElastic:
        return -std::pow(2.0, 10.0 * t - 10.0) * std::sin((t * 10.0 - 10.75) * (2.0 * Pi / 3.0));
    case Ease::OutElastic:
        return std::pow(2.0, -10.0 * t) * std::sin((t * 10.0 - 0.75) * (2.0 * Pi / 3.0)) + 1.0;
    case Ease::InOutElastic: {
        constexpr double c = 2.0 * Pi / 4.5;
        return t < 0.5 ? -(std::pow(2.0, 20.0 * t - 10.0) * std::sin((20.0 * t - 11.125) * c)) / 2.0
                       : (std::pow(2.0, -20.0 * t + 10.0) * std::sin((20.0 * t - 11.125) * c)) / 2.0 + 1.0;
    }
    case Ease::InBounce:
        return 1.0 - OutBounce(1.0 - t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InOutBounce:
        return t < 0.5 ? (1.0 - OutBounce(1.0 - 2.0 * t)) / 2.0 : (1.0 + OutBounce(2.0 * t - 1.0)) / 2.0;
    }
    // Reached only by a value that is no enumerator, which then plays as linear; Name falls back
    // the same way.
    return t;
}

std::string_view Eases::Name(Ease ease)
{
    auto index = static_cast<size_t>(ease);
    return index < Names.size() ? Names[index] : std::string_view{"Linear"};
}

// Needs the exact spelling and case; an unknown name gives nullopt, so the caller picks the
// fallback.
std::optional<Ease> Eases::FromName(std::string_view name)
{
    for (size_t i = 0; i < Names.size(); ++i)
        if (Names[i] == name)
            return static_cast<Ease>(i);
    return std::nullopt;
}

} // namespace engine
