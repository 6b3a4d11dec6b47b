/*
 * Breaks runs of text into positioned lines in three stages. Tokenise cuts the runs into words,
 * spaces and breaks; Build measures each piece and decides where a line ends; LineBuilder gathers
 * the pieces of the current line and turns them into segments when the line is finished. Pieces
 * carry the index of their run throughout, and that index leads to the face and its metrics. The
 * widths used for breaking are sums over pieces, while the final widths come from measuring each
 * segment as a whole.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>

namespace engine {

namespace {

enum class TokenKind
{
    Word,
    Space,
    Break
};

// Text of one run and one kind, either all spaces or all word. The width stays 0 until Build
// measures it.
struct Piece
{
    int run = 0;
    std::string text;
    int width = 0;
    bool space = false;
};

struct Token
{
    TokenKind kind = TokenKind::Word;
    int run = 0;
    std::vector<Piece> pieces;
    int width = 0;
};

std::size_t Utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead >> 5) == 0x6)
        return 2;
    if ((lead >> 4) == 0xE)
        return 3;
    if ((lead >> 3) == 0x1E)
        return 4;
    return 1; // a stray continuation byte: step over it alone
}

// Cuts the runs into words, runs of spaces and breaks. A word may span several runs (a word with
// one colour per letter is one word), so its pieces keep their runs.
std::vector<Token> Tokenise(const std::vector<TextLayout::RunInput>& runs)
{
    std::vector<Token> tokens;
    auto append = [&](TokenKind kind, int run, std::string_view text) {
        // Text of the same kind joins the last token even across runs: "ab" in run 0 and "c" in
        // run 1 make one word with two pieces. A break starts a new token each time, so "\n\n"
        // stays two breaks, and it has no pieces.
        if (tokens.empty() || tokens.back().kind != kind || kind == TokenKind::Break)
            tokens.push_back(Token{kind, run, {}, 0});
        Token& token = tokens.back();
        if (kind == TokenKind::Break)
            return;
        if (token.pieces.empty() || token.pieces.back().run != run)
            token.pieces.push_back(Piece{run, {}, 0, kind == TokenKind::Space});
        token.pieces.back().text.append(text);
    };
    for (std::size_t r = 0; r < runs.size(); ++r) {
        std::string_view text = runs[r].text;
        int run = static_cast<int>(r);
        for (std::size_t i = 0; i < text.size();) {
            char c = text[i];
            // The '\r' of a "\r\n" is skipped and the '\n' then makes the break; a '\r' without it
            // is a break itself.
            if (c == '\r') {
                if (i + 1 < text.size() && text[i + 1] == '\n') {
                    ++i;
                    continue;
                }
                append(TokenKind::Break, run, {});
                ++i;
            } else if (c == '\n') {
                append(TokenKind::Break, run, {});
                ++i;
            } else if (c == ' ' || c == '\t') {
                append(TokenKind::Space, run, " ");
                ++i;
            } else {
                // The length comes from the lead byte, so it is cut to what is left when the text
                // ends inside a character.
                std::size_t len =
                    std::min(Utf8SequenceLength(static_cast<unsigned char>(c)), text.size() - i);
                append(TokenKind::Word, run, text.substr(i, len));
                i += len;
            }
        }
    }
    return tokens;
}

// Holds one open line. Add appends to it, and Finish closes it, writes it to the caller's list and
// starts the next one below. The runs, the measurer and the list are held by reference and must
// outlive the builder.
class LineBuilder
{
public:
    LineBuilder(const std::vector<TextLayout::RunInput>& runs, TextMeasurer& measurer,
                std::vector<TextLayout::Line>& lines)
        : m_Runs(runs), m_Measurer(measurer), m_Lines(lines)
    {
        m_Metrics.reserve(runs.size());
        for (const auto& run : runs)
            m_Metrics.push_back(measurer.FaceMetrics(run.face));
    }

    int X() const { return m_X; }
    // Build wraps only when this is true, so leading spaces alone do not cause a line of their own
    // before a word.
    bool HasWord() const
    {
        return std::any_of(m_Pieces.begin(), m_Pieces.end(), [](const Piece& p) { return !p.space; });
    }
    bool Empty() const { return m_Pieces.empty(); }

    void Add(const Piece& piece)
    {
        if (!m_Pieces.empty() && m_Pieces.back().run == piece.run && m_Pieces.back().space == piece.space) {
            m_Pieces.back().text += piece.text;
            m_Pieces.back().width += piece.width;
        } else {
            m_Pieces.push_back(piece);
        }
        m_X += piece.width;
    }

    // Closes the current line; an empty line takes its height from `run`.
    void Finish(int run)
    {
        // Spaces in front of a wrap were added to the line being closed, so this keeps them out of
        // its width. m_X is not corrected, as it is reset below.
        while (!m_Pieces.empty() && m_Pieces.back().space)
            m_Pieces.pop_back();
        TextLayout::Line line;
        line.y = m_Y;
        int ascent = 0;
        int height = 0;
        auto take = [&](int r) {
            const TextMeasurer::Metrics& m = m_Metrics[static_cast<std::size_t>(r)];
            ascent = std::max(ascent, m.ascent);
            height = std::max({height, m.lineSkip, m.height});
        };
        // A line of nothing but spaces is empty by now too. The clamp keeps the index inside the
        // metrics, which hold one entry per run.
        if (m_Pieces.empty())
            take(std::clamp(run, 0, static_cast<int>(m_Runs.size()) - 1));
        for (const Piece& p : m_Pieces)
            take(p.run);
        // Neighbouring pieces of one run become one segment, measured as a whole so that its
        // width matches the texture it is drawn from (kerning included).
        int x = 0;
        for (std::size_t i = 0; i < m_Pieces.size();) {
            TextLayout::Segment segment;
            segment.run = m_Pieces[i].run;
            for (; i < m_Pieces.size() && m_Pieces[i].run == segment.run; ++i)
                segment.text += m_Pieces[i].text;
            const auto& face = m_Runs[static_cast<std::size_t>(segment.run)].face;
            segment.x = x;
            segment.width = m_Measurer.Width(face, segment.text);
            // The tallest ascent sets the baseline. With ascents of 20 and 12 the smaller text
            // starts 20 - 12 = 8 pixels down, and both baselines meet at 20.
            segment.y = ascent - m_Metrics[static_cast<std::size_t>(segment.run)].ascent;
            x += segment.width;
            // A segment of spaces alone draws nothing and is left out, but x has already moved
            // past it, so the text after it keeps its place.
            if (segment.text.find_first_not_of(' ') != std::string::npos)
                line.segments.push_back(std::move(segment));
        }
        line.width = x;
        line.height = height;
        m_Y += height;
        m_Lines.push_back(std::move(line));
        m_Pieces.clear();
        m_X = 0;
    }

private:
    const std::vector<TextLayout::RunInput>& m_Runs;
    TextMeasurer& m_Measurer;
    std::vector<TextLayout::Line>& m_Lines;
    std::vector<TextMeasurer::Metrics> m_Metrics;
    std::vector<Piece> m_Pieces;
    int m_X = 0;
    int m_Y = 0;
};

} // namespace

TextLayout TextLayout::Build(const std::vector<RunInput>& runs, int maxWidth, bool wrap,
                             TextMeasurer& measurer)
{
    TextLayout layout;
    for (const auto& run : runs)
        layout.m_Faces.push_back(run.face);
    std::vector<Token> tokens = Tokenise(runs);
    // Without any text there are no lines and both sizes stay 0. This also means that LineBuilder
    // gets at least one run.
    if (tokens.empty())
        return layout;
    // Words are measured before any line is built, because the wrap test needs the width of the
    // whole word, across all its pieces.
    for (Token& token : tokens)
        for (Piece& piece : token.pieces) {
            piece.width = measurer.Width(runs[static_cast<std::size_t>(piece.run)].face, piece.text);
            token.width += piece.width;
        }

    const int limit = wrap ? std::max(maxWidth, 1) : NoLimit;
    LineBuilder line(runs, measurer, layout.m_Lines);
    bool afterWrap = false;
    int lastRun = 0;
    for (const Token& token : tokens) {
        lastRun = token.run;
        switch (token.kind) {
        case TokenKind::Break:
            line.Finish(token.run);
            afterWrap = false;
            break;
        case TokenKind::Space:
            if (afterWrap && line.Empty())
                break;
            for (const Piece& p : token.pieces)
                line.Add(p);
            break;
        case TokenKind::Word:
            // A word token has at least one piece, as Tokenise creates it together with its first
            // character.
            lastRun = token.pieces.back().run;
            // With a limit of 100 and the line at 70, a word of 40 would reach 110, so the line is
            // closed and the word starts the next one at 0. A word that ends exactly at the limit
            // stays.
            if (limit != NoLimit && line.HasWord() && line.X() + token.width > limit) {
                line.Finish(token.run);
                afterWrap = true;
            }
            if (limit != NoLimit && line.X() + token.width > limit) {
                // The word alone is wider than a line: cut it between characters.
                for (const Piece& p : token.pieces) {
                    const FontFace& face = runs[static_cast<std::size_t>(p.run)].face;
                    for (std::size_t i = 0; i < p.text.size();) {
                        std::size_t len = std::min(Utf8SequenceLength(static_cast<unsigned char>(p.text[i])),
                                                   p.text.size() - i);
                        Piece ch{p.run, p.text.substr(i, len), 0, false};
                        ch.width = measurer.Width(face, ch.text);
                        // With a limit of 100 and characters of 30, three fit at 90 and the fourth
                        // starts a new line. HasWord lets a character wider than the limit stand
                        // alone instead of leaving an empty line before it.
                        if (line.HasWord() && line.X() + ch.width > limit) {
                            line.Finish(p.run);
                            afterWrap = true;
                        }
                        line.Add(ch);
                        i += len;
                    }
                }
            } else {
                for (const Piece& p : token.pieces)
                    line.Add(p);
            }
            break;
        }
    }
    // The last line is still open here. After a final '\n' it is empty, so "a\n" gives two lines,
    // the second as high as the face of the run that held the break.
    line.Finish(lastRun);

    for (const Line& l : layout.m_Lines) {
        layout.m_Width = std::max(layout.m_Width, l.width);
        layout.m_Height = l.y + l.height;
    }
    return layout;
}

} // namespace engine
