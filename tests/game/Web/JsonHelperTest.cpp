#include "game/Web/JsonHelper.h"
#include "game/Web/LibraryObj.h"
#include "game/Web/WebStatObj.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using Quillmere::Web::JsonHelper;
using Quillmere::Web::LibraryObj;
using Quillmere::Web::WebStatObj;

TEST(JsonHelper, WritesTheCompactWrapperAndFixesItIntoABareArray)
{
    EXPECT_EQ(JsonHelper::ToJson(std::vector<LibraryObj>{}), R"({"Items":[]})");
    EXPECT_EQ(JsonHelper::FixToJson(R"({"Items":[]})"), "[]");
    std::vector<LibraryObj> packs{{"a", "b", "c"}};
    EXPECT_EQ(JsonHelper::ToJson(packs), R"({"Items":[{"L_ID":"a","name_en":"b","name_ru":"c"}]})");
    EXPECT_EQ(JsonHelper::FixToJson(JsonHelper::ToJson(packs)),
              R"([{"L_ID":"a","name_en":"b","name_ru":"c"}])");
    std::vector<WebStatObj> votes{{"a", "b", 5, 2}};
    EXPECT_EQ(JsonHelper::ToJson(votes),
              R"({"Items":[{"L_ID":"a","R_ID":"b","votes_total":5,"votes_A":2}]})");
}

TEST(JsonHelper, FixToJsonAlwaysDropsTheLastCharacter)
{
    EXPECT_EQ(JsonHelper::FixToJson("[1,2]"), "[1,2");
    std::string pretty = JsonHelper::ToJson(std::vector<LibraryObj>{{"a", "b", "c"}}, true);
    EXPECT_NE(pretty.find('\n'), std::string::npos);
    EXPECT_EQ(JsonHelper::FixToJson(pretty), pretty.substr(0, pretty.size() - 1));
    EXPECT_EQ(JsonHelper::FixToJson(""), "");
}

TEST(JsonHelper, NamesWithQuotesBackslashesAndCyrillicSurviveAStandardReader)
{
    std::vector<LibraryObj> packs{{"L-\"q\"", "Back\\slash \"quoted\"", "Еда и «напитки»"},
                                  {"L-2", "Two", "Два"}};
    auto bare = nlohmann::json::parse(JsonHelper::FixToJson(JsonHelper::ToJson(packs)));
    ASSERT_TRUE(bare.is_array());
    ASSERT_EQ(bare.size(), 2u);
    EXPECT_EQ(bare[0]["L_ID"], "L-\"q\"");
    EXPECT_EQ(bare[0]["name_en"], "Back\\slash \"quoted\"");
    EXPECT_EQ(bare[0]["name_ru"], "Еда и «напитки»");
    EXPECT_EQ(bare[1]["name_ru"], "Два");
}

TEST(JsonHelper, ReadsRecordsIgnoringUnknownKeysAndTreatsMissingItemsAsEmpty)
{
    std::string error;
    auto one = JsonHelper::FromJson<WebStatObj>(
        R"({"Items":[{"L_ID":"a","R_ID":"b","votes_total":5,"votes_A":2,"extra":1}]})", error);
    ASSERT_TRUE(one);
    ASSERT_EQ(one->records.size(), 1u);
    EXPECT_EQ(one->records[0], WebStatObj("a", "b", 5, 2));
    EXPECT_TRUE(one->problems.empty());

    for (const char* empty : {"{}", R"({"Items":[]})", R"({"Items":null})", R"({"Other":[1]})"}) {
        auto none = JsonHelper::FromJson<WebStatObj>(empty, error);
        ASSERT_TRUE(none) << empty;
        EXPECT_TRUE(none->records.empty()) << empty;
        EXPECT_TRUE(none->problems.empty()) << empty;
    }
    auto partial = JsonHelper::FromJson<WebStatObj>(R"({"Items":[{"L_ID":"a"}]})", error);
    ASSERT_EQ(partial->records.size(), 1u);
    EXPECT_EQ(partial->records[0], WebStatObj("a", "", 0, 0));
}

TEST(JsonHelper, TextThatIsNotAJsonObjectIsAParseFailure)
{
    for (const char* bad : {"<html>502 Bad Gateway</html>", "", "[1,2]", "{\"Items\":[", "42"}) {
        std::string error;
        EXPECT_FALSE(JsonHelper::FromJson<WebStatObj>(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(JsonHelper, ItemsOfTheWrongShapeAreLeftOutWholeAndDescribed)
{
    std::string error;
    auto r = JsonHelper::FromJson<WebStatObj>(R"({"Items":[
        {"L_ID":"a","R_ID":"1","votes_total":"5","votes_A":2},
        {"L_ID":"a","R_ID":"2","votes_total":5.5,"votes_A":2},
        {"L_ID":"a","R_ID":"3","votes_total":4294967296,"votes_A":2},
        {"L_ID":7,"R_ID":"4","votes_total":5,"votes_A":2},
        "not an object", null, [1],
        {"L_ID":"a","R_ID":"ok","votes_total":9,"votes_A":4}]})",
                                              error);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->records.size(), 1u);
    EXPECT_EQ(r->records[0].R_ID, "ok");
    EXPECT_EQ(r->problems.size(), 7u);

    auto notArray = JsonHelper::FromJson<WebStatObj>(R"({"Items":{"L_ID":"a"}})", error);
    ASSERT_TRUE(notArray);
    EXPECT_TRUE(notArray->records.empty());
    ASSERT_EQ(notArray->problems.size(), 1u);
    EXPECT_NE(notArray->problems[0].find("Items"), std::string::npos);
}
