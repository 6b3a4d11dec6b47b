#pragma once

#include <optional>
#include <string_view>

namespace engine {

// How the built-in test network behaves, chosen on the command line with --ads test|fail|never.
enum class TestAdsMode
{
    // Initialisation completes and every load succeeds.
    Test,
    // Initialisation completes and every load fails.
    Fail,
    // Initialisation never completes, so nothing ever loads.
    Never
};

// "test", "fail" or "never"; anything else gives nothing.
std::optional<TestAdsMode> ParseTestAdsMode(std::string_view text);
std::string_view TestAdsModeName(TestAdsMode mode);

} // namespace engine
