/*
 * Splits marked-up label text into tokens and builds styled runs, plain text or a character count
 * from them. Tokenize alone decides what is a tag, so Parse, PlainText and VisibleLength agree on
 * which characters are visible. Tokens hold byte ranges into the source, not copies, so they are
 * only meaningful together with that text. Parse cuts tag values out at fixed positions without
 * checking them again, and therefore depends on the exact forms MatchOpener accepts.
 */
#include "engine/ui/RichText.h"

#include "engine/ui/Utf8.h"

#include <array>
#include <charconv>
#include <cstdlib>

namespace engine {

namespace {

char Lower(char c)
{
    // Only ASCII letters change; the bytes of multi-byte UTF-8 characters pass through as they
    // are.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case-insensitive match of an ASCII keyword at `pos`.
bool MatchWord(std::string_view text, size_t pos, std::string_view word)
{
    // Only the text is lowered, so `word` has to be given in lower case or it can't match.
    if (pos + word.size() > text.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (Lower(text[pos + i]) != word[i])
            return false;
    return true;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

Color ParseHexColor(std::string_view digits)
{
    // Expects six digits already checked by HexDigit, which returns -1 for anything else. "FF8000"
    // gives 255/255, 128/255 and 0; alpha is fixed at 1.
    auto channel = [&](size_t i) {
        return static_cast<float>(HexDigit(digits[i]) * 16 + HexDigit(digits[i + 1])) / 255.0f;
    };
    return {channel(0), channel(2), channel(4), 1.0f};
}

// The size tag's number: digits with an optional fraction, no sign and no exponent.
bool ParsePercent(std::string_view number, float& value)
{
    if (number.empty())
        return false;
    bool digits = false;
    bool dot = false;
    for (char c : number) {
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !dot)
            dot = true;
        else
            return false;
    }
    // Refuses a lone "."; "5." and ".5" both pass. On failure `value` keeps what the caller put
    // there.
    if (!digits)
        return false;
    // strtof needs a terminating zero, which a view into the middle of the text doesn't have.
    std::string copy(number);
    value = std::strtof(copy.c_str(), nullptr);
    return true;
}

} // namespace

std::string_view RichText::Closer(TagKind kind)
{
    switch (kind) {
    case TagKind::Color:
        return "</color>";
    case TagKind::Size:
        return "</size>";
    case TagKind::Font:
        return "</font>";
    }
    return {};
}

// Tries the three tag forms in turn and writes `kind` only on a match. The returned length covers
// the whole tag, from '<' through '>'.
size_t RichText::MatchOpener(std::string_view text, size_t pos, TagKind& kind)
{
    if (pos + 1 >= text.size() || text[pos] != '<')
        return 0;
    if (text[pos + 1] == '#') {
        // The colour form is always nine bytes: "<#", six digits and '>' at offset 8. The length
        // test comes first so that the reads below stay inside the text.
        if (pos + 9 > text.size() || text[pos + 8] != '>')
            return 0;
        for (size_t i = pos + 2; i < pos + 8; ++i)
            if (HexDigit(text[i]) < 0)
                return 0;
        kind = TagKind::Color;
        return 9;
    }
    if (MatchWord(text, pos + 1, "size=")) {
        // The number starts at offset 6. In "<size=150%>" the '>' is at offset 10, so the number
        // is the 10 - 1 - 6 = 3 characters "150" and the tag is 11 bytes long.
        size_t close = text.find('>', pos + 6);
        if (close == std::string_view::npos || close < pos + 7 || text[close - 1] != '%')
            return 0;
        float value = 0;
        if (!ParsePercent(text.substr(pos + 6, close - 1 - (pos + 6)), value))
            return 0;
        kind = TagKind::Size;
        return close + 1 - pos;
    }
    if (MatchWord(text, pos + 1, "font=\"")) {
        size_t nameStart = pos + 7;
        size_t quote = text.find('"', nameStart);
        // The name can't be empty, and '>' must follow the closing quote directly. For a
        // two-letter name the quote is at offset 9 and the length is 11.
        if (quote == std::string_view::npos || quote == nameStart || quote + 1 >= text.size() ||
            text[quote + 1] != '>')
            return 0;
        // A name never spans a tag boundary or a line.
        for (size_t i = nameStart; i < quote; ++i)
            if (text[i] == '<' || text[i] == '>' || text[i] == '\n')
                return 0;
        kind = TagKind::Font;
        return quote + 2 - pos;
    }
    return 0;
}

size_t RichText::MatchCloser(std::string_view text, size_t pos, TagKind& kind)
{
    static constexpr std::array<std::pair<std::string_view, TagKind>, 3> closers{
        {{"</color>", TagKind::Color}, {"</size>", TagKind::Size}, {"</font>", TagKind::Font}}};
    for (const auto& [word, k] : closers) {
        if (MatchWord(text, pos, word)) {
            kind = k;
            return word.size();
        }
    }
    return 0;
}

std::vector<RichText::Token> RichText::Tokenize(std::string_view text)
{
    std::vector<Token> tokens;
    tokens.reserve(text.size());
    // Counts the open tags of each kind, indexed by the TagKind value; a new kind needs another
    // slot here and an entry in MatchCloser.
    std::array<int, 3> open{0, 0, 0};
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == '<') {
            TagKind kind{};
            if (size_t len = MatchOpener(text, pos, kind)) {
                tokens.push_back({Token::Type::Open, kind, pos, len});
                ++open[static_cast<size_t>(kind)];
                pos += len;
                continue;
            }
            // A closer counts as a tag only while its kind is open. Otherwise its '<' becomes a
            // character below and the rest is scanned on from there, so a stray "</size>" yields
            // seven visible characters.
            if (size_t len = MatchCloser(text, pos, kind); len && open[static_cast<size_t>(kind)] > 0) {
                tokens.push_back({Token::Type::Close, kind, pos, len});
                --open[static_cast<size_t>(kind)];
                pos += len;
                continue;
            }
        }
        size_t len = 0;
        // Decode reports the byte length of the code point in `len`; the loop advances by it and
        // needs it to be at least 1 to finish.
        Utf8::Decode(text, pos, len);
        tokens.push_back({Token::Type::Character, TagKind::Color, pos, len});
        pos += len;
    }
    return tokens;
}

// Keeps a stack of open tags and works out the style only when a character follows a tag, so tags
// with no text between them produce no run.
std::vector<RichText::Run> RichText::Parse(std::string_view text)
{
    struct Open
    {
        TagKind kind;
        Color color;
        float size;
        std::string font;
    };
    std::vector<Open> stack;
    std::vector<Run> runs;

    // Starts from the label's defaults and lets inner tags replace outer ones. Sizes are not
    // multiplied: 50% inside 200% gives 0.5, not 1.
    auto style = [&]() {
        Run run;
        // The innermost tag of each kind decides; walking from the outside in lets later ones win.
        for (const auto& o : stack) {
            switch (o.kind) {
            case TagKind::Color:
                run.color = o.color;
                break;
            case TagKind::Size:
                run.size = o.size;
                break;
            case TagKind::Font:
                run.font = o.font;
                break;
            }
        }
        return run;
    };

    // Starts true so that the first character creates a run; runs.back() below relies on that.
    bool styleChanged = true;
    for (const auto& t : Tokenize(text)) {
        std::string_view piece = text.substr(t.begin, t.length);
        if (t.type == Token::Type::Character) {
            if (styleChanged) {
                Run next = style();
                // In "a<#FF0000></color>b" the style is back to the default at 'b', so both
                // letters share one run.
                if (!runs.empty() && runs.back().color == next.color && runs.back().size == next.size &&
                    runs.back().font == next.font) {
                    // Same style as before the tags that came and went: keep one run.
                } else {
                    runs.push_back(std::move(next));
                }
                styleChanged = false;
            }
            runs.back().text.append(piece);
        } else if (t.type == Token::Type::Open) {
            Open o{t.tag, {}, 1.0f, {}};
            if (t.tag == TagKind::Color) {
                o.color = ParseHexColor(piece.substr(2, 6));
            } else if (t.tag == TagKind::Size) {
                float percent = 100.0f;
                // Drops the 6 bytes of "<size=" and the 2 of "%>". Tokenize has already accepted
                // the number, so the result needs no check.
                ParsePercent(piece.substr(6, piece.size() - 8), percent);
                o.size = percent / 100.0f;
            } else {
                // 7 bytes lead up to the name and 2 follow it, hence 9. The name keeps its case,
                // although the keyword matches in either.
                o.font = std::string(piece.substr(7, piece.size() - 9));
            }
            stack.push_back(std::move(o));
            styleChanged = true;
        } else {
            // The tag to close need not be on top: with a colour opened before a size, "</color>"
            // removes the colour and the size stays in force.
            for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
                if (it->kind == t.tag) {
                    // base() points one element past the reverse iterator, so stepping on first
                    // gives the forward iterator to this same tag.
                    stack.erase(std::next(it).base());
                    break;
                }
            }
            styleChanged = true;
        }
    }
    return runs;
}

std::string RichText::PlainText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const auto& t : Tokenize(text))
        if (t.type == Token::Type::Character)
            out.append(text.substr(t.begin, t.length));
    return out;
}

size_t RichText::VisibleLength(std::string_view text)
{
    // Line breaks and unmatched '<' characters count too, since they are Character tokens.
    size_t count = 0;
    for (const auto& t : Tokenize(text))
        if (t.type == Token::Type::Character)
            ++count;
    return count;
}

} // namespace engine
