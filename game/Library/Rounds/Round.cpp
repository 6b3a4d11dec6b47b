#include "game/Library/Rounds/Round.h"

#include "game/Settings/Settings.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace Quillmere::Library::Rounds {

std::vector<RoundInformation> Round::DefaultInformation()
{
    return {RoundInformation(LanguageId::English), RoundInformation(LanguageId::Russian)};
}

Round::Round() : m_Information(DefaultInformation()) {}

Round::Round(std::string id, std::vector<RoundInformation> information)
    : m_ID(std::move(id)), m_Information(std::move(information))
{
}

const RoundInformation* Round::Information() const
{
    if (m_Information.empty())
        return nullptr;
    LanguageId current = Settings::Settings::Language();
    for (const auto& entry : m_Information)
        if (entry.Language() == current)
            return &entry;
    return &m_Information.front();
}

const RoundAnswer* Round::Answer_A() const
{
    const RoundInformation* info = Information();
    return info ? info->Answer_A() : nullptr;
}

const RoundAnswer* Round::Answer_B() const
{
    const RoundInformation* info = Information();
    return info ? info->Answer_B() : nullptr;
}

bool Round::IsAnswered() const
{
    return m_Statistics && m_Statistics->IsAnswered();
}
void Round::SetIsAnswered(bool value)
{
    if (m_Statistics)
        m_Statistics->SetIsAnswered(value);
}
bool Round::WasAnsweredA() const
{
    return m_Statistics && m_Statistics->WasAnsweredA();
}
void Round::SetWasAnsweredA(bool value)
{
    if (m_Statistics)
        m_Statistics->SetWasAnsweredA(value);
}
int32_t Round::Votes_A() const
{
    return m_Statistics ? m_Statistics->Votes_A() : 0;
}
void Round::SetVotes_A(int32_t value)
{
    if (m_Statistics)
        m_Statistics->SetVotes_A(value);
}
int32_t Round::Votes_B() const
{
    return m_Statistics ? m_Statistics->Votes_B() : 0;
}
void Round::SetVotes_B(int32_t value)
{
    if (m_Statistics)
        m_Statistics->SetVotes_B(value);
}

int32_t Round::Percentage(int32_t votesA, int32_t votesB)
{
    // The sum is an int32 that wraps like the counts' own type would; computed in 64 bits first
    // so that the wrap is defined.
    auto sum = static_cast<int32_t>(
        static_cast<uint32_t>(static_cast<int64_t>(votesA) + static_cast<int64_t>(votesB)));
    // Every step in single precision: the ties (1 of 200 is exactly 0.5 %) depend on it.
    volatile float a = static_cast<float>(votesA);
    volatile float total = static_cast<float>(sum);
    volatile float quotient = a / total;
    volatile float product = quotient * 100.0f;
    float p = product;
    if (std::isnan(p))
        return 0;
    // An inconsistent record can give a zero sum with votes on one side: the share is then
    // infinite. It saturates instead of overflowing the integer.
    if (p >= 2147483647.0f)
        return std::numeric_limits<int32_t>::max();
    if (p <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    // nearbyint rounds in the current mode, which is to-nearest with ties to even.
    return static_cast<int32_t>(std::nearbyint(p));
}

int32_t Round::VotesPrecentage_A() const
{
    return Percentage(Votes_A(), Votes_B());
}

int32_t Round::VotesPrecentage_B() const
{
    // Written so that A's minimum value cannot overflow.
    int64_t b = 100 - static_cast<int64_t>(VotesPrecentage_A());
    if (b > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(b);
}

} // namespace Quillmere::Library::Rounds
