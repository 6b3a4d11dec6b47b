/*
 * Checks how raw form bodies become votes and library names, or a refusal with a reason. The
 * parsers take the body and an error string: an empty result means refusal, and the string then
 * holds the reason. Tables pin exact results for chosen bodies, while a seeded mutation loop
 * checks general rules on bodies nobody wrote by hand.
 */
#include "server/Requests.h"
#include "server/FormBody.h"
#include "server/Validation.h"

#include <gtest/gtest.h>

#include <random>

namespace stats {
namespace {

TEST(VoteRequest, ReadsTheFieldsInAnyOrderAndIgnoresOthers)
{
    struct Case
    {
        std::string body;
        VoteRequest expected;
    };
    // A plus sign in the body decodes to a space and %2B to a literal plus, so "L+a" is read as "L
    // a" and "%D0%B0%2B" ends in "+". The last row shows that an ID of exactly MaxIdBytes is still
    // accepted.
    const Case cases[] = {
        {"L_ID=L-food&R_ID=R-food-001&was_Answered_A=1", {{"L-food", "R-food-001"}, true}},
        {"was_Answered_A=0&R_ID=R-2&L_ID=L-1", {{"L-1", "R-2"}, false}},
        {"L_ID=L+a&R_ID=R%20b&was_Answered_A=0&app=1.2", {{"L a", "R b"}, false}},
        // What the game's client sends for Cyrillic IDs: every byte percent-encoded.
        {"L_ID=%D0%9F&R_ID=%D0%B0%2B&was_Answered_A=1", {{"\xD0\x9F", "\xD0\xB0+"}, true}},
        {"L_ID=" + std::string(MaxIdBytes, 'x') + "&R_ID=r&was_Answered_A=1",
         {{std::string(MaxIdBytes, 'x'), "r"}, true}},
    };
    for (const Case& c : cases) {
        std::string error;
        auto vote = ParseVoteRequest(c.body, error);
        ASSERT_TRUE(vote) << c.body << ": " << error;
        EXPECT_EQ(vote->key, c.expected.key) << c.body;
        EXPECT_EQ(vote->answeredA, c.expected.answeredA) << c.body;
    }
}

TEST(VoteRequest, ReportsTheFirstProblemInFieldOrder)
{
    // Some rows hold several faults to pin which one is reported: in the second both IDs are empty
    // and the answer is 7, yet the reason names L_ID. A repeated field is refused even when both
    // values agree.
    const std::pair<const char*, const char*> cases[] = {
        {"", "missing field L_ID"},
        {"L_ID=&R_ID=&was_Answered_A=7", "L_ID must not be empty"},
        {"L_ID=a&R_ID=%FF&was_Answered_A=7", "R_ID is not valid UTF-8"},
        {"L_ID=a&R_ID=b&was_Answered_A=7", "was_Answered_A must be \"0\" or \"1\""},
        {"L_ID=a&R_ID=b&R_ID=b&was_Answered_A=1", "field R_ID appears more than once"},
        {"L_ID=a%&R_ID=b&was_Answered_A=1", "malformed percent-encoding in the form body"},
    };
    for (const auto& [body, reason] : cases) {
        std::string error;
        EXPECT_FALSE(ParseVoteRequest(body, error)) << body;
        EXPECT_EQ(error, reason) << body;
    }
}

TEST(LibrariesRequest, ReadsTheJsonField)
{
    std::string error;
    auto libraries = ParseLibrariesRequest(
        FormBody::Encode({{"json", R"([{"L_ID":"L-a","name_en":"Food","name_ru":"Еда"}])"}}), error);
    ASSERT_TRUE(libraries) << error;
    EXPECT_EQ(*libraries, (std::vector<LibraryNames>{{"L-a", "Food", "Еда"}}));
    // Both copies decode to the same empty array, so the refusal comes from the repetition and not
    // from a conflict.
    EXPECT_FALSE(ParseLibrariesRequest("json=%5B%5D&json=%5B%5D", error));
    EXPECT_EQ(error, "field json appears more than once");
}

// Mutated bodies: whatever the parser accepts must meet every rule, and must read back the same
// after being encoded again; whatever it refuses comes with a one-line reason.
TEST(VoteRequest, MutatedBodiesNeverYieldAVoteThatBreaksTheRules)
{
    const std::string seeds[] = {
        "L_ID=L-food&R_ID=R-food-001&was_Answered_A=1",
        "L_ID=%D0%9F%D1%80&R_ID=%F0%9F%98%80&was_Answered_A=0",
        "R_ID=r&L_ID=l&was_Answered_A=1&x=%25",
    };
    // Separators, percent and plus signs hit the form syntax, and the high bytes hit the UTF-8
    // check: \x80 cannot start a character, and \xC0 and \xFF occur in no valid text. The x after
    // \xF4 also ends that escape; a hex digit there would be read as part of it.
    const std::string alphabet = "=&%+01LRID_A\x80\xC0\xFF\xED\xF4xX9";
    // The fixed seed gives the same bodies on each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string body = seeds[random() % std::size(seeds)];
        int edits = 1 + static_cast<int>(random() % 4);
        // The empty check protects the modulo by body.size() below from dividing by zero.
        for (int e = 0; e < edits && !body.empty(); ++e) {
            size_t at = random() % body.size();
            char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
            case 0:
                body[at] = c;
                break;
            case 1:
                body.insert(body.begin() + static_cast<ptrdiff_t>(at), c);
                break;
            default:
                body.erase(at, 1);
                break;
            }
        }
        std::string error;
        auto vote = ParseVoteRequest(body, error);
        if (!vote) {
            EXPECT_FALSE(error.empty()) << body;
            EXPECT_EQ(error.find('\n'), std::string::npos) << body;
            continue;
        }
        ++accepted;
        for (const std::string* id : {&vote->key.libraryId, &vote->key.roundId}) {
            EXPECT_FALSE(id->empty()) << body;
            EXPECT_LE(id->size(), MaxIdBytes) << body;
            EXPECT_TRUE(IsValidUtf8(*id)) << body;
        }
        // Encoding may differ from the mutated body in field order, extra fields and escapes, so
        // the votes are compared and not the texts.
        std::string again = FormBody::Encode({{"L_ID", vote->key.libraryId},
                                              {"R_ID", vote->key.roundId},
                                              {"was_Answered_A", vote->answeredA ? "1" : "0"}});
        auto reread = ParseVoteRequest(again, error);
        ASSERT_TRUE(reread) << body;
        EXPECT_EQ(reread->key, vote->key);
        EXPECT_EQ(reread->answeredA, vote->answeredA);
    }
    // Without this, a parser that refused every body would pass the loop.
    EXPECT_GT(accepted, 0) << "the mutations should leave some bodies valid";
}

} // namespace
} // namespace stats
