#pragma once

#include "game/Common/Language.h"
#include "game/Library/Rounds/RoundAnswer.h"

#include <optional>

namespace Quillmere::Library::Rounds {

// The two answers of a round in one language.
class RoundInformation
{
public:
    explicit RoundInformation(LanguageId language = LanguageId::English) : m_Language(language) {}

    LanguageId Language() const { return m_Language; }
    // Null while the answer is not set.
    const RoundAnswer* Answer_A() const { return m_Answer_A ? &*m_Answer_A : nullptr; }
    void SetAnswer_A(RoundAnswer answer) { m_Answer_A = std::move(answer); }
    const RoundAnswer* Answer_B() const { return m_Answer_B ? &*m_Answer_B : nullptr; }
    void SetAnswer_B(RoundAnswer answer) { m_Answer_B = std::move(answer); }

private:
    LanguageId m_Language;
    std::optional<RoundAnswer> m_Answer_A;
    std::optional<RoundAnswer> m_Answer_B;
};

} // namespace Quillmere::Library::Rounds
