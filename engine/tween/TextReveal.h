#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The in-between texts of a text tween. Over N steps, N being the longer of the two visible
// lengths, the new text is written from its first character while the old one gives way: after
// k steps the text is the new text's first k characters followed by the old text from its k-th
// character on. Characters are code points and tags are never cut: a cut inside tagged text
// closes the new part's open tags and reopens the old part's, so every step is well-formed
// markup. Step 0 is the old text and step N the new one, both exactly as given.
class TextReveal
{
public:
    TextReveal(std::string from, std::string to);

    size_t Steps() const { return m_Steps; }
    std::string At(size_t step) const;
    // The step for a progress of 0..1 (values outside are clamped).
    size_t StepAt(double progress) const;

private:
    struct Piece
    {
        enum class Type
        {
            Character,
            Open,
            Close
        };
        Type type;
        int tag;
        size_t begin;
        size_t length;
    };
    static std::vector<Piece> Split(std::string_view text, size_t& visible);

    std::string m_From;
    std::string m_To;
    std::vector<Piece> m_FromPieces;
    std::vector<Piece> m_ToPieces;
    size_t m_FromLength = 0;
    size_t m_ToLength = 0;
    size_t m_Steps = 0;
};

} // namespace engine
