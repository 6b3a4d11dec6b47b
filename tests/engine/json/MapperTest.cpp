/*
 * Writes records to JSON text and reads them back, checking the exact output, the defaults that
 * survive a read and the problems it reports. A record lists its fields in a MapFields template,
 * and both ToJson and FromJson work from that one list. Reading has two levels of failure: text
 * that holds no single object clears ok and sets error, while a bad field or array element leaves
 * ok true and adds an entry to problems.
 */
#include "engine/json/Mapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Travels as its number, so Fancy is written as 3; the gap after 0 tells the value apart from a
// position in the list.
enum class Kind : int32_t
{
    Plain = 0,
    Fancy = 3
};

struct Inner
{
    std::string id = "R-";
    int32_t count = 0;
    // The order of the Field calls is the order of the keys in the output.
    template <class V> void MapFields(V& v)
    {
        v.Field("id", id);
        v.Field("count", count);
    }
};

struct Outer
{
    std::string name = "default";
    bool flag = false;
    float ratio = 1.0f;
    Kind kind = Kind::Plain;
    std::vector<Inner> items;
    std::optional<std::vector<Inner>> maybe;
    std::shared_ptr<Inner> shared;
    template <class V> void MapFields(V& v)
    {
        v.Field("name", name);
        v.Field("flag", flag);
        v.Field("ratio", ratio);
        v.Field("kind", kind);
        v.Field("items", items);
        v.Field("maybe", maybe);
        v.Field("shared", shared);
    }
};

} // namespace

using engine::json::FromJson;
using engine::json::ToJson;

TEST(Mapper, WritesFieldsInDeclarationOrderWithoutWhiteSpace)
{
    Outer o;
    o.name = "q\"\\ Привет";
    o.flag = true;
    o.ratio = 0.5f;
    o.kind = Kind::Fancy;
    o.items = {{"a", 1}, {"b", -2}};
    o.shared = std::make_shared<Inner>(Inner{"s", 7});
    EXPECT_EQ(ToJson(o),
              R"({"name":"q\"\\ Привет","flag":true,"ratio":0.5,"kind":3,"items":[{"id":"a","count":1},)"
              R"({"id":"b","count":-2}],"maybe":null,"shared":{"id":"s","count":7}})");
}

TEST(Mapper, IndentedTextReadsBackTheSame)
{
    Outer o;
    o.items = {{"x", 5}};
    // An engaged but empty vector must come back as such: it is written as an array, whereas an
    // empty optional is written as null.
    o.maybe = std::vector<Inner>{};
    std::string pretty = ToJson(o, true);
    EXPECT_NE(pretty.find('\n'), std::string::npos);
    Outer back;
    ASSERT_TRUE(FromJson(pretty, back).Clean());
    EXPECT_EQ(ToJson(back), ToJson(o));
}

TEST(Mapper, ReadingIgnoresUnknownKeysAndKeepsDefaultsOfAbsentOnes)
{
    Outer o;
    auto r = FromJson(R"({"flag":true,"extra":{"deep":[1,2]},"items":[{"id":"z"}]})", o);
    EXPECT_TRUE(r.Clean());
    EXPECT_EQ(o.name, "default");
    EXPECT_TRUE(o.flag);
    ASSERT_EQ(o.items.size(), 1u);
    EXPECT_EQ(o.items[0].id, "z");
    EXPECT_EQ(o.items[0].count, 0);
    EXPECT_FALSE(o.maybe.has_value());
}

TEST(Mapper, ParseFailuresLeaveTheRecordUntouched)
{
    // Valid JSON fails too when its root is not an object, as does an object with text after it,
    // such as {}{.
    for (const char* text :
         {"", "not json", "{\"name\":", "[1,2]", "\"just a string\"", "42", "null", "{}{"}) {
        Outer o;
        o.name = "kept";
        auto r = FromJson(text, o);
        EXPECT_FALSE(r.ok) << text;
        EXPECT_FALSE(r.error.empty()) << text;
        EXPECT_EQ(o.name, "kept") << text;
    }
}

TEST(Mapper, FieldsOfTheWrongTypeKeepTheirDefaultsAndAreReported)
{
    struct Case
    {
        const char* text;
        const char* problem;
    };
    // The counts lie one past each end of int32_t, and 2.0 is refused although its value is whole.
    const Case cases[] = {
        {R"({"name":5})", "name"},
        {R"({"flag":"yes"})", "flag"},
        {R"({"kind":1.5})", "kind"},
        {R"({"items":{}})", "items"},
        {R"({"items":[{"id":"a","count":"3"}]})", "items[0].count"},
        {R"({"items":[{"id":"a","count":2147483648}]})", "items[0].count"},
        {R"({"items":[{"id":"a","count":-2147483649}]})", "items[0].count"},
        {R"({"items":[{"id":"a","count":2.0}]})", "items[0].count"},
        {R"({"shared":[]})", "shared"},
    };
    for (const auto& c : cases) {
        Outer o;
        auto r = FromJson(c.text, o);
        EXPECT_TRUE(r.ok) << c.text;
        ASSERT_EQ(r.problems.size(), 1u) << c.text;
        // Searching from position 0 makes this a prefix test, so the message may go on after the
        // path.
        EXPECT_EQ(r.problems[0].rfind(c.problem, 0), 0u) << r.problems[0];
        EXPECT_EQ(o.name, "default");
        EXPECT_FALSE(o.flag);
    }
}

TEST(Mapper, ArrayElementsOfTheWrongShapeAreDroppedTheRestKept)
{
    Outer o;
    auto r = FromJson(R"({"items":[{"id":"a"},7,"x",null,{"id":"b"}]})", o);
    EXPECT_EQ(r.problems.size(), 3u);
    // The three bad elements leave no gaps, so "b" moves from index 4 to index 1.
    ASSERT_EQ(o.items.size(), 2u);
    EXPECT_EQ(o.items[1].id, "b");
}

TEST(Mapper, Int32BoundsAreAccepted)
{
    Outer o;
    ASSERT_TRUE(FromJson(R"({"items":[{"count":2147483647},{"count":-2147483648}]})", o).Clean());
    EXPECT_EQ(o.items[0].count, INT32_MAX);
    EXPECT_EQ(o.items[1].count, INT32_MIN);
}

TEST(Mapper, InvalidUtf8IsReplacedWhenWritingInsteadOfFailing)
{
    Inner i;
    // Split in two because a hex escape runs on through every hex digit, and b is one.
    i.id = std::string("a\xff"
                       "b");
    std::string text = ToJson(i);
    Inner back;
    EXPECT_TRUE(FromJson(text, back).Clean());
    EXPECT_EQ(back.id.front(), 'a');
    EXPECT_EQ(back.id.back(), 'b');
}
