#pragma once

#include "game/Library/Rounds/RoundInformation.h"
#include "game/Library/Rounds/RoundStatistics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quillmere::Library::Rounds {

// One two-choice question of a pack: its answers per language and its statistics record.
class Round
{
public:
    // The ID "R-", an English entry followed by a Russian entry without answers, no record.
    Round();
    explicit Round(std::string id, std::vector<RoundInformation> information = DefaultInformation());

    const std::string& ID() const { return m_ID; }
    void SetID(std::string id) { m_ID = std::move(id); }

    // The statistics record, exchanged as a whole; null until the content supplies one.
    const std::shared_ptr<RoundStatistics>& Statistics() const { return m_Statistics; }
    void SetStatistics(std::shared_ptr<RoundStatistics> statistics) { m_Statistics = std::move(statistics); }

    const std::vector<RoundInformation>& AllInformation() const { return m_Information; }
    void SetInformation(std::vector<RoundInformation> information) { m_Information = std::move(information); }

    // The answers of the entry in the current language, else of the first entry. Null when the
    // entry has no such answer (or the round has no entry at all).
    const RoundAnswer* Answer_A() const;
    const RoundAnswer* Answer_B() const;

    // Forwarded to the statistics record. Without one, reads give false / 0 and writes do nothing.
    bool IsAnswered() const;
    void SetIsAnswered(bool value);
    bool WasAnsweredA() const;
    void SetWasAnsweredA(bool value);
    int32_t Votes_A() const;
    void SetVotes_A(int32_t value);
    int32_t Votes_B() const;
    void SetVotes_B(int32_t value);

    // The share of answer A in percent, computed in single precision with ties to even; 0 when
    // there are no votes. B is always 100 minus A.
    int32_t VotesPrecentage_A() const;
    int32_t VotesPrecentage_B() const;

    static int32_t Percentage(int32_t votesA, int32_t votesB);
    static std::vector<RoundInformation> DefaultInformation();

private:
    const RoundInformation* Information() const;

    std::string m_ID = "R-";
    std::vector<RoundInformation> m_Information;
    std::shared_ptr<RoundStatistics> m_Statistics;
};

} // namespace Quillmere::Library::Rounds
