#include "game/Web/JsonHelper.h"
#include "game/Web/WebStatObj.h"
#include "server/RoundsSnapshot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// The service writes its get_rounds body with its own incremental writer; the game reads it with
// the wire records' mapper. These hold the two to one text: for the same rounds, the body is byte
// for byte what the game's own writer makes of them, and the game reads back every round.
namespace {

using Quillmere::Web::JsonHelper;
using Quillmere::Web::WebStatObj;

struct Case
{
    const char* name;
    std::vector<WebStatObj> rounds;
};

std::vector<Case> Cases()
{
    const int32_t most = std::numeric_limits<int32_t>::max();
    std::vector<WebStatObj> many;
    // More than one block of the body, so that the commas between blocks are covered.
    for (size_t i = 0; i < stats::RoundsSnapshot::BlockSize + 3; ++i)
        many.emplace_back("L-" + std::to_string(i % 7), "R-" + std::to_string(i), static_cast<int32_t>(i * 3),
                          static_cast<int32_t>(i));
    return {
        {"no rounds", {}},
        {"one round", {{"a", "b", 5, 2}}},
        {"quotes, backslashes and control characters",
         {{"q\"b\\s/", std::string("nl\n\t\0end", 8), 1, 1}, {"\x1f\x7f", "R", 0, 0}}},
        {"non-Latin letters", {{"Еда и «напитки»", "🎲", 7, 3}}},
        {"the largest counts the game reads", {{"L", "R", most, most}}},
        {"rounds across blocks", many},
    };
}

} // namespace

TEST(GetRoundsBody, TheServiceWritesExactlyWhatTheGameWritesAndReads)
{
    for (const auto& c : Cases()) {
        stats::RoundsSnapshot snapshot;
        std::vector<stats::RoundIncrement> batch;
        for (const auto& r : c.rounds)
            batch.push_back({{r.L_ID, r.R_ID}, {r.votes_total, r.votes_A}});
        snapshot.Apply(batch);
        const std::string body = snapshot.Body()->Text();

        EXPECT_EQ(body, JsonHelper::ToJson(c.rounds)) << c.name;
        std::string error;
        auto read = JsonHelper::FromJson<WebStatObj>(body, error);
        ASSERT_TRUE(read.has_value()) << c.name << ": " << error;
        EXPECT_TRUE(read->problems.empty()) << c.name;
        EXPECT_EQ(read->records, c.rounds) << c.name;
    }
}
