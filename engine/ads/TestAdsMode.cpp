/*
 * Converts between a test mode and its command-line word; parsing compares with the names that
 * printing returns, so both directions share one spelling and matching is case-sensitive.
 */
#include "engine/ads/TestAdsMode.h"

namespace engine {

std::optional<TestAdsMode> ParseTestAdsMode(std::string_view text)
{
    // A new mode must join this list as well, or its word will not parse.
    for (TestAdsMode mode : {TestAdsMode::Test, TestAdsMode::Fail, TestAdsMode::Never})
        if (text == TestAdsModeName(mode))
            return mode;
    return std::nullopt;
}

std::string_view TestAdsModeName(TestAdsMode mode)
{
    switch (mode) {
    case TestAdsMode::Test:
        return "test";
    case TestAdsMode::Fail:
        return "fail";
    case TestAdsMode::Never:
        return "never";
    }
    return "test";
}

} // namespace engine
