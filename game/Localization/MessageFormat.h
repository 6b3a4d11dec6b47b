#pragma once

#include <string>
#include <string_view>
#include <vector>

// Puts values into a message text. A text holds plain numbered placeholders ({0}, {1}, ...) and
// doubled braces for literal ones, and nothing else: message texts come from translators and
// content files, and a formatter that honours widths, fills or precisions lets one text ask for
// gigabytes. With only plain placeholders the result is never longer than the text plus one value
// per placeholder.
class MessageFormat
{
public:
    struct Result
    {
        bool ok = false;
        // The formatted text; empty when the text was refused.
        std::string text;
        // Why the text was refused, naming the place in it.
        std::string error;
    };

    static Result Apply(std::string_view text, const std::vector<std::string>& values);
};
