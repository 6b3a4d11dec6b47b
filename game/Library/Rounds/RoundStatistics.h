#pragma once

#include <cstdint>
#include <string>

namespace Quillmere::Library::Rounds {

// The player's state in one round and the vote counts of its two answers. The unit of progress:
// pack storage saves it, the round flow marks it, the statistics client fills in world counts.
class RoundStatistics
{
public:
    RoundStatistics() = default;
    explicit RoundStatistics(std::string id) : m_ID(std::move(id)) {}

    const std::string& ID() const { return m_ID; }
    void SetID(std::string id) { m_ID = std::move(id); }
    bool IsAnswered() const { return m_IsAnswered; }
    void SetIsAnswered(bool value) { m_IsAnswered = value; }
    bool WasAnsweredA() const { return m_WasAnsweredA; }
    void SetWasAnsweredA(bool value) { m_WasAnsweredA = value; }
    int32_t Votes_A() const { return m_Votes_A; }
    void SetVotes_A(int32_t value) { m_Votes_A = value; }
    int32_t Votes_B() const { return m_Votes_B; }
    void SetVotes_B(int32_t value) { m_Votes_B = value; }

    // Counts a service could have sent: neither below zero, and their total an int32 (the service
    // sends the total and A's part of it).
    static bool CountsInRange(int32_t votesA, int32_t votesB)
    {
        return votesA >= 0 && votesB >= 0 && static_cast<int64_t>(votesA) + votesB <= INT32_MAX;
    }

    template <class V> void MapFields(V& v)
    {
        v.Field("ID", m_ID);
        v.Field("IsAnswered", m_IsAnswered);
        v.Field("WasAnsweredA", m_WasAnsweredA);
        v.Field("Votes_A", m_Votes_A);
        v.Field("Votes_B", m_Votes_B);
    }

    bool operator==(const RoundStatistics&) const = default;

private:
    std::string m_ID = "R-";
    bool m_IsAnswered = false;
    bool m_WasAnsweredA = false;
    int32_t m_Votes_A = 0;
    int32_t m_Votes_B = 0;
};

} // namespace Quillmere::Library::Rounds
