/*
 * Tests the JSON exchanged with the web side: lists written inside an "Items" wrapper, the text
 * edit that strips this wrapper, and the reader that turns a response into records and a list of
 * problems. A text that cannot be read gives no result and an error, while a bad item costs only
 * itself. The later tests run the reader beside a plain reference built on the record mapper and
 * feed it extremely deep nesting.
 */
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
    // The edit takes off the wrapper's opening text and the closing brace, leaving just the array.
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
    // There is no wrapper here, yet the last character still goes, so the closing bracket is lost.
    // Callers must pass only compact wrapped text.
    EXPECT_EQ(JsonHelper::FixToJson("[1,2]"), "[1,2");
    std::string pretty = JsonHelper::ToJson(std::vector<LibraryObj>{{"a", "b", "c"}}, true);
    EXPECT_NE(pretty.find('\n'), std::string::npos);
    // Indented output does not contain the wrapper's opening in its compact spelling, so only the
    // final brace is removed and the result is not a bare array.
    EXPECT_EQ(JsonHelper::FixToJson(pretty), pretty.substr(0, pretty.size() - 1));
    // Empty input has no last character to drop and must come back empty.
    EXPECT_EQ(JsonHelper::FixToJson(""), "");
}

TEST(JsonHelper, NamesWithQuotesBackslashesAndCyrillicSurviveAStandardReader)
{
    std::vector<LibraryObj> packs{{"L-\"q\"", "Back\\slash \"quoted\"", "Еда и «напитки»"},
                                  {"L-2", "Two", "Два"}};
    // A separate parser reads the result, so an escaping mistake would show up as a parse error or
    // a changed name.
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

    // No key, an empty array, null and a foreign key all mean "no records", and none of them is
    // reported as a problem.
    for (const char* empty : {"{}", R"({"Items":[]})", R"({"Items":null})", R"({"Other":[1]})"}) {
        auto none = JsonHelper::FromJson<WebStatObj>(empty, error);
        ASSERT_TRUE(none) << empty;
        EXPECT_TRUE(none->records.empty()) << empty;
        EXPECT_TRUE(none->problems.empty()) << empty;
    }
    // Missing fields are not an error: the text stays empty and the counts stay 0.
    auto partial = JsonHelper::FromJson<WebStatObj>(R"({"Items":[{"L_ID":"a"}]})", error);
    ASSERT_EQ(partial->records.size(), 1u);
    EXPECT_EQ(partial->records[0], WebStatObj("a", "", 0, 0));
}

TEST(JsonHelper, TextThatIsNotAJsonObjectIsAParseFailure)
{
    // Valid JSON is not enough: "[1,2]" and "42" parse, but their top level is not an object, so
    // they fail just as broken text does.
    for (const char* bad : {"<html>502 Bad Gateway</html>", "", "[1,2]", "{\"Items\":[", "42"}) {
        std::string error;
        EXPECT_FALSE(JsonHelper::FromJson<WebStatObj>(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(JsonHelper, ItemsOfTheWrongShapeAreLeftOutWholeAndDescribed)
{
    std::string error;
    // Four objects each have one bad field: a number as text, a fraction, 2 to the power 32, which
    // is too large for the 32-bit count, and a numeric ID. With the string, the null and the array
    // that makes seven problems and one good record.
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

    // Here the outer object is fine, so the read succeeds with no records and a single problem
    // that names the key.
    auto notArray = JsonHelper::FromJson<WebStatObj>(R"({"Items":{"L_ID":"a"}})", error);
    ASSERT_TRUE(notArray);
    EXPECT_TRUE(notArray->records.empty());
    ASSERT_EQ(notArray->problems.size(), 1u);
    EXPECT_NE(notArray->problems[0].find("Items"), std::string::npos);
}

namespace {

// The reading rules applied the plain way: the whole text parsed into a document by the record
// mapper, then each item mapped on its own. The streaming reader must agree with it on everything.
struct Reference
{
    bool ok = false;
    std::string error;
    std::vector<WebStatObj> records;
    std::vector<std::string> problems;
};

// Keeps the items as an undecoded document so that each can be mapped separately. The optional
// lets the key be absent altogether.
struct RawWrapper
{
    std::optional<engine::json::Json> Items;
    template <class V> void MapFields(V& v) { v.Field("Items", Items); }
};

// Gives the expected answer for one text: a failed parse fills only the error, absent or null
// items give an empty success, and any other value that is not an array gives one problem.
// Otherwise each item ends up in either the records or the problems.
Reference ReadThroughTheMapper(const std::string& text)
{
    Reference out;
    RawWrapper wrapper;
    auto result = engine::json::FromJson(text, wrapper);
    if (!result.ok) {
        out.error = result.error;
        return out;
    }
    out.ok = true;
    if (!wrapper.Items || wrapper.Items->is_null())
        return out;
    if (!wrapper.Items->is_array()) {
        out.problems.push_back(std::string("Items: expected an array, found ") + wrapper.Items->type_name());
        return out;
    }
    size_t index = 0;
    for (const auto& item : *wrapper.Items) {
        WebStatObj record;
        // The index moves on for rejected items too, so the path in a message gives the item's
        // place in the input, not among the accepted records.
        std::vector<std::string> problems =
            engine::json::FromJsonValue(item, record, "Items[" + std::to_string(index++) + "]").problems;
        if (problems.empty()) {
            out.records.push_back(record);
            continue;
        }
        // An item with several bad fields still makes one entry: its messages are joined with ";
        // ", which keeps the number of problems equal to the number of rejected items.
        std::string joined;
        for (const auto& p : problems)
            joined += (joined.empty() ? "" : "; ") + p;
        out.problems.push_back(joined);
    }
    return out;
}

} // namespace

TEST(JsonHelper, TheStreamingReaderAgreesWithTheRecordMapper)
{
    const std::string good = R"({"L_ID":"a","R_ID":"b","votes_total":5,"votes_A":2})";
    // Grouped by what could make the two readers differ: whitespace, an "Items" key nested under
    // another, repeated keys with the bad value first or last, numbers at and beyond the 32-bit
    // limits, a wrong type for the wrapper or its items, top levels that are not objects, cut-off
    // or trailing text, and broken Unicode such as a lone surrogate.
    const std::vector<std::string> texts = {
        R"({"Items":[)" + good + "]}",
        " \n\t{ \"Items\" : [ " + good + " , " + good + " ] } \n",
        R"({"before":{"Items":[1]},"Items":[{"L_ID":"\u0410\"\\","R_ID":"","votes_total":-2147483648,"votes_A":2147483647}]})",
        R"({"Items":[{"votes_A":1,"votes_A":"x"},{"votes_A":"x","votes_A":1},{"L_ID":"a","L_ID":"b"}]})",
        R"({"Items":[{"extra":{"deep":[[[{"votes_A":"x"}]]]},"L_ID":"a","more":[1,{"a":null}]}]})",
        R"({"Items":[{"L_ID":[1],"R_ID":{"x":1},"votes_total":null,"votes_A":true}]})",
        R"({"Items":[{"votes_total":4294967295},{"votes_total":-1},{"votes_total":1.0},{"votes_total":1e2},{"votes_total":-0}]})",
        R"({"Items":[1,"a",null,true,[],[[]],{},{"L_ID":"x"}]})",
        R"({"Items":[],"Items":[)" + good + "]}",
        R"({"Items":[)" + good + R"(],"Items":7})",
        R"({"Items":[)" + good + R"(],"Items":null})",
        R"({"Items":{"Items":[1]}})",
        R"({"Items":"[]"})",
        R"({"Items":false})",
        R"({"items":[)" + good + "]}",
        "{}",
        "[]",
        "[" + good + "]",
        "7",
        "\"text\"",
        "null",
        "true",
        "",
        "   ",
        R"({"Items":[)" + good,
        R"({"Items":[)" + good + "]} trailing",
        R"({"Items":[)" + good + "]}{}",
        R"({"Items":[{"L_ID":"a",}]})",
        R"({"Items":[{"L_ID":"\ud800"}]})",
        std::string("{\"Items\":[{\"L_ID\":\"\xff\"}]}"),
        "<html><body>502 Bad Gateway</body></html>",
    };
    for (const auto& text : texts) {
        Reference expected = ReadThroughTheMapper(text);
        std::string error;
        auto read = JsonHelper::FromJson<WebStatObj>(text, error);
        // Success must match before anything else is compared, because both the records and the
        // error text depend on it.
        ASSERT_EQ(read.has_value(), expected.ok) << text.substr(0, 200) << "\n"
                                                 << error << "\n"
                                                 << expected.error;
        if (!read) {
            // Even the wording of the error must be the same, so a change to either reader's
            // messages shows up here.
            EXPECT_EQ(error, expected.error) << text.substr(0, 200);
            continue;
        }
        EXPECT_EQ(read->records, expected.records) << text.substr(0, 200);
        EXPECT_EQ(read->problems, expected.problems) << text.substr(0, 200);
    }
}

TEST(JsonHelper, DeepNestingIsJudgedLikeAnyOtherValue)
{
    // Nothing in the reader recurses, so depth costs nothing but time; a good item beside a deep
    // one still counts.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const std::string good = R"({"L_ID":"a","R_ID":"b","votes_total":5,"votes_A":2})";
    std::string error;
    // The deep value sits under an unknown key, so it has to be skipped without a problem and
    // without losing the item after it.
    auto aside = JsonHelper::FromJson<WebStatObj>(R"({"x":)" + deep + R"(,"Items":[)" + good + "]}", error);
    ASSERT_TRUE(aside) << error;
    EXPECT_EQ(aside->records, std::vector<WebStatObj>{WebStatObj("a", "b", 5, 2)});
    EXPECT_TRUE(aside->problems.empty());

    // The deep array is item 0, the good object item 1, and item 2 holds the same array as its
    // L_ID. Both misuses are named by their outermost type only, whatever lies inside.
    auto inside = JsonHelper::FromJson<WebStatObj>(
        R"({"Items":[)" + deep + "," + good + R"(,{"L_ID":)" + deep + "}]}", error);
    ASSERT_TRUE(inside) << error;
    EXPECT_EQ(inside->records, std::vector<WebStatObj>{WebStatObj("a", "b", 5, 2)});
    EXPECT_EQ(inside->problems, (std::vector<std::string>{"Items[0]: expected an object, found array",
                                                          "Items[2].L_ID: expected a string, found array"}));

    // These arrays are never closed, so the text as a whole fails instead of giving a partial
    // result.
    EXPECT_FALSE(JsonHelper::FromJson<WebStatObj>(R"({"Items":[)" + std::string(200000, '['), error));
}
