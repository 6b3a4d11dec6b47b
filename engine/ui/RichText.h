#pragma once

#include "engine/ui/Color.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The inline markup that labels read:
//   <#RRGGBB>text</color>      colour (six hexadecimal digits, either case)
//   <size=NN%>text</size>      size in percent of the label's normal size
//   <font="Name">text</font>   another font, by name
// Tags nest. A closer ends the innermost open tag of its own kind. Anything that is not a
// well-formed tag is text: a '<' that does not begin one, and a closer with nothing of its kind
// open, are shown as they are written. An opener left unclosed lasts to the end of the text.
class RichText
{
public:
    enum class TagKind
    {
        Color,
        Size,
        Font
    };

    // One piece of a marked-up text: a visible character (one code point) or a whole tag.
    struct Token
    {
        enum class Type
        {
            Character,
            Open,
            Close
        };
        Type type = Type::Character;
        TagKind tag = TagKind::Color; // for Open and Close
        size_t begin = 0;             // byte range in the source text
        size_t length = 0;
    };

    // A stretch of visible text in one style.
    struct Run
    {
        std::string text;
        std::optional<Color> color; // none: the label's own colour
        float size = 1.0f;          // relative to the label's font size; the innermost tag wins
        std::string font;           // empty: the label's own font

        friend bool operator==(const Run&, const Run&) = default;
    };

    static std::vector<Token> Tokenize(std::string_view text);
    // Adjacent text of the same style is merged; empty runs are left out.
    static std::vector<Run> Parse(std::string_view text);
    // The visible text without any tag.
    static std::string PlainText(std::string_view text);
    // Number of visible characters (code points).
    static size_t VisibleLength(std::string_view text);

    static std::string_view Closer(TagKind kind);

private:
    // Length of the well-formed opener that starts at `pos`, or 0.
    static size_t MatchOpener(std::string_view text, size_t pos, TagKind& kind);
    static size_t MatchCloser(std::string_view text, size_t pos, TagKind& kind);
};

} // namespace engine
