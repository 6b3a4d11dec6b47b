// The votes of a get-rounds answer as they stream in: kept per round of the catalogue, the last
// record of a round winning, and everything else counted but not kept.
#include "game/Web/WorldVotes.h"
#include "game/Web/JsonHelper.h"
#include "tests/game/Web/WebTestCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Quillmere::Web::JsonHelper;
using Quillmere::Web::WebStatObj;
using Quillmere::Web::WorldVotes;

namespace {

// "a" rounds b, c (and a second b); "dup" round r; a second "dup" rounds r, s.
std::unique_ptr<Quillmere::Library::Database> Catalogue()
{
    // Empty names make a pack's ID its English name and leave out the Russian one. The repeated
    // IDs matter: the cases below expect a single result for the doubled round b, and only the
    // rounds of the first "dup" to be found.
    return web_tests::MakeCatalogue(
        {{"a", {"b", "c", "b"}, "", ""}, {"dup", {"r"}, "", ""}, {"dup", {"r", "s"}, "", ""}});
}

// The IDs are pasted in unescaped, so they must hold no quote or backslash. The two counts are not
// compared, which lets a case build an impossible record such as a total of 3 with 5 votes for A.
std::string Item(const std::string& pack, const std::string& round, int total, int a)
{
    return R"({"L_ID":")" + pack + R"(","R_ID":")" + round + R"(","votes_total":)" + std::to_string(total) +
           R"(,"votes_A":)" + std::to_string(a) + "}";
}

} // namespace

TEST(WorldVotes, KeepsTheLastCountsOfEachKnownRoundAndCountsTheRest)
{
    struct Case
    {
        const char* what;
        std::string body;
        std::vector<WebStatObj> final;
        // These count records, not rounds: the records c, b, c give 3 matched but two final
        // entries. The range check wins over the lookup, so zzz/q with -1 votes is a problem and
        // not an unknown.
        size_t matched, unknown, problems;
        std::string firstProblem;
    };
    // In the case with two Items arrays the first holds a match and a problem (the 7), yet 1
    // matched and 0 problems are expected: the second array clears the counters along with the
    // votes. The first problem is kept when more follow, so Items[0] is the one named out of
    // three.
    const std::vector<Case> cases = {
        {"one record", "{\"Items\":[" + Item("a", "b", 5, 2) + "]}", {{"a", "b", 5, 2}}, 1, 0, 0, ""},
        {"the last record of a round wins, in catalogue order",
         "{\"Items\":[" + Item("a", "c", 9, 1) + "," + Item("a", "b", 5, 2) + "," + Item("a", "c", 4, 4) +
             "]}",
         {{"a", "b", 5, 2}, {"a", "c", 4, 4}},
         3,
         0,
         0,
         ""},
        {"unknown packs and rounds, and other cases of the IDs",
         "{\"Items\":[" + Item("zzz", "b", 5, 2) + "," + Item("a", "zzz", 5, 2) + "," + Item("A", "b", 5, 2) +
             "," + Item("", "", 5, 2) + ",{}]}",
         {},
         0,
         5,
         0,
         ""},
        {"only the first pack of an ID is reachable",
         "{\"Items\":[" + Item("dup", "r", 10, 4) + "," + Item("dup", "s", 10, 4) + "]}",
         {{"dup", "r", 10, 4}},
         1,
         1,
         0,
         ""},
        {"counts outside 0 <= votes_A <= votes_total are problems, known round or not",
         "{\"Items\":[" + Item("a", "b", 3, 5) + "," + Item("zzz", "q", 5, -1) + "," + Item("a", "c", 0, 0) +
             "]}",
         {{"a", "c", 0, 0}},
         1,
         0,
         2,
         "a/b: votes_A 5 is outside 0 to votes_total 3"},
        {"items that are no record",
         "{\"Items\":[1,\"x\"," + Item("a", "b", 5, 2) + R"(,{"votes_A":"many"}]})",
         {{"a", "b", 5, 2}},
         1,
         0,
         3,
         "Items[0]: expected an object, found number"},
        {"a later Items replaces the earlier",
         "{\"Items\":[" + Item("a", "b", 5, 2) + ",7],\"Items\":[" + Item("a", "c", 6, 1) + "]}",
         {{"a", "c", 6, 1}},
         1,
         0,
         0,
         ""},
        {"an ID of any length is cut short where a problem names it",
         "{\"Items\":[" + Item(std::string(1000, 'x'), "b", 1, 2) + "]}",
         {},
         0,
         0,
         1,
         std::string(64, 'x') + ".../b: votes_A 2 is outside 0 to votes_total 1"},
    };
    auto db = Catalogue();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorldVotes votes(*db);
        std::string error;
        // Bad records do not fail the parse: it must return true for these bodies too and leave
        // the faults to the counters.
        ASSERT_TRUE(JsonHelper::FromJson<WebStatObj>(c.body, votes, error)) << error;
        EXPECT_EQ(votes.Final(), c.final);
        EXPECT_EQ(votes.Matched(), c.matched);
        EXPECT_EQ(votes.Unknown(), c.unknown);
        EXPECT_EQ(votes.Problems(), c.problems);
        EXPECT_EQ(votes.FirstProblem(), c.firstProblem);
    }
}

// However many records stream past, what is kept is one slot per round of the catalogue.
TEST(WorldVotes, AHundredThousandRecordsOfOtherPacksLeaveNothingBehind)
{
    auto db = Catalogue();
    std::string body = "{\"Items\":[";
    // Each generated record ends in a comma and the known one closes the array, which keeps the
    // JSON valid. The catalogue has no pack L-0 to L-99999, so 100001 records split into 100000
    // unknown and 1 matched.
    for (int i = 0; i < 100000; ++i)
        body += Item("L-" + std::to_string(i), "R-" + std::to_string(i), 5, 2) + ",";
    body += Item("a", "b", 8, 3) + "]}";
    WorldVotes votes(*db);
    std::string error;
    ASSERT_TRUE(JsonHelper::FromJson<WebStatObj>(body, votes, error)) << error;
    EXPECT_EQ(votes.Unknown(), 100000u);
    EXPECT_EQ(votes.Matched(), 1u);
    EXPECT_EQ(votes.Final(), (std::vector<WebStatObj>{{"a", "b", 8, 3}}));
}
