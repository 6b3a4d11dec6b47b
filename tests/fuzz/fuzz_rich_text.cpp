// Rich-text markup as labels read it, and the markup Colorator writes around any text.
#include "engine/core/Log.h"
#include "engine/ui/RichText.h"
#include "game/Common/Colorator.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The tokens of a text cover it exactly, in order: nothing skipped, nothing read past its end.
void CheckTokens(std::string_view text)
{
    size_t at = 0;
    for (const auto& token : engine::RichText::Tokenize(text)) {
        // Comparing begin with the running end catches gaps and overlaps alike: over five bytes,
        // tokens 0+3 and 3+2 pass, while 0+3 and 4+1 abort.
        if (token.begin != at || token.length == 0 || token.begin + token.length > text.size())
            std::abort();
        at += token.length;
    }
    // Catches tokens that stop short of the end; an empty text must give no tokens at all.
    if (at != text.size())
        std::abort();
}

void Read(std::string_view text)
{
    CheckTokens(text);
    (void)engine::RichText::Parse(text);
    (void)engine::RichText::PlainText(text);
    (void)engine::RichText::VisibleLength(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        engine::Log::SetStderrEnabled(false);
        return true;
    }();
    (void)quiet;

    // The order of the Consume calls decides which bytes feed which value, so reordering them
    // changes what saved inputs mean.
    FuzzedDataProvider input(data, size);
    auto fontCase = static_cast<FontCase>(input.ConsumeIntegralInRange<int>(0, 2));
    bool quotes = input.ConsumeBool();
    std::vector<engine::Color> colors(input.ConsumeIntegralInRange<size_t>(0, 4));
    for (auto& c : colors)
        c = engine::Color{input.ConsumeFloatingPoint<float>(), input.ConsumeFloatingPoint<float>(),
                          input.ConsumeFloatingPoint<float>(), 1.0f};
    // Any finite float can come out, negative and huge ones included.
    float relativeSize = input.ConsumeFloatingPoint<float>();
    std::string font = input.ConsumeRandomLengthString(64);
    // Must come last, as it leaves nothing for later calls.
    std::string text = input.ConsumeRemainingBytesAsString();

    Read(text);
    Read(Colorator::ColorSequence(text, colors, fontCase, quotes));
    // The list may hold no colours, and front() on an empty vector is undefined, so a default
    // colour is used then.
    Read(Colorator::ColorString(text, colors.empty() ? engine::Color{} : colors.front(), fontCase));
    Read(Colorator::FontSize(text, relativeSize, fontCase));
    Read(Colorator::Font(text, font, fontCase));
    (void)Colorator::SizeText(relativeSize);
    return 0;
}
