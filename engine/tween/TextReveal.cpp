#include "engine/tween/TextReveal.h"

#include "engine/ui/RichText.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Removes the innermost open tag of a kind, as a closer of that kind does.
template <class Stack> void CloseInnermost(Stack& open, int tag)
{
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        if (it->first == tag) {
            open.erase(std::next(it).base());
            return;
        }
    }
}
} // namespace

std::vector<TextReveal::Piece> TextReveal::Split(std::string_view text, size_t& visible)
{
    std::vector<Piece> pieces;
    visible = 0;
    for (const auto& t : RichText::Tokenize(text)) {
        Piece p{Piece::Type::Character, static_cast<int>(t.tag), t.begin, t.length};
        if (t.type == RichText::Token::Type::Open)
            p.type = Piece::Type::Open;
        else if (t.type == RichText::Token::Type::Close)
            p.type = Piece::Type::Close;
        else
            ++visible;
        pieces.push_back(p);
    }
    return pieces;
}

TextReveal::TextReveal(std::string from, std::string to) : m_From(std::move(from)), m_To(std::move(to))
{
    m_FromPieces = Split(m_From, m_FromLength);
    m_ToPieces = Split(m_To, m_ToLength);
    m_Steps = std::max(m_FromLength, m_ToLength);
}

size_t TextReveal::StepAt(double progress) const
{
    if (!(progress > 0.0))
        return 0;
    if (progress >= 1.0)
        return m_Steps;
    // The small allowance keeps a progress of exactly k/N from landing on k - 1.
    auto step = static_cast<size_t>(std::floor(progress * static_cast<double>(m_Steps) + 1e-9));
    return std::min(step, m_Steps);
}

std::string TextReveal::At(size_t step) const
{
    if (step == 0)
        return m_From;
    if (step >= m_Steps)
        return m_To;

    std::string out;
    out.reserve(m_From.size() + m_To.size());
    std::vector<std::pair<int, std::string_view>> open;

    // The new text up to and including its step-th character, its open tags then closed.
    if (step >= m_ToLength) {
        out = m_To;
    } else {
        size_t written = 0;
        size_t end = 0;
        bool done = false;
        for (const auto& p : m_ToPieces) {
            if (done) {
                // Closers right after the last written character belong to it; anything else
                // belongs to characters not written yet.
                if (p.type != Piece::Type::Close)
                    break;
                CloseInnermost(open, p.tag);
            } else if (p.type == Piece::Type::Character) {
                done = ++written == step;
            } else if (p.type == Piece::Type::Open) {
                open.emplace_back(p.tag, std::string_view(m_To).substr(p.begin, p.length));
            } else {
                CloseInnermost(open, p.tag);
            }
            end = p.begin + p.length;
        }
        out.append(m_To, 0, end);
        for (auto it = open.rbegin(); it != open.rend(); ++it)
            out.append(RichText::Closer(static_cast<RichText::TagKind>(it->first)));
    }

    // The old text from its step-th character on, with the tags open there reopened.
    if (step < m_FromLength) {
        open.clear();
        size_t seen = 0;
        size_t start = m_From.size();
        for (const auto& p : m_FromPieces) {
            if (p.type == Piece::Type::Character) {
                if (seen == step) {
                    start = p.begin;
                    break;
                }
                ++seen;
            } else if (p.type == Piece::Type::Open) {
                open.emplace_back(p.tag, std::string_view(m_From).substr(p.begin, p.length));
            } else {
                CloseInnermost(open, p.tag);
            }
        }
        for (const auto& [tag, opener] : open)
            out.append(opener);
        out.append(m_From, start, std::string::npos);
    }
    return out;
}

} // namespace engine
