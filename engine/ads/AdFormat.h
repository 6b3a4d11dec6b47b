#pragma once

#include <string_view>

namespace engine {

// The three kinds of advertisement a network serves.
enum class AdFormat
{
    Banner,
    Interstitial,
    Rewarded
};

constexpr std::string_view AdFormatName(AdFormat format)
{
    switch (format) {
    case AdFormat::Banner:
        return "banner";
    case AdFormat::Interstitial:
        return "interstitial";
    case AdFormat::Rewarded:
        return "rewarded";
    }
    return "unknown";
}

} // namespace engine
