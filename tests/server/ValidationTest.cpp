#include "server/Validation.h"
#include "server/FormBody.h"
#include "server/LibraryList.h"

#include <gtest/gtest.h>

namespace stats {
namespace {

TEST(Utf8, AcceptsWellFormedTextAndRefusesEveryIllFormedKind)
{
    struct Case
    {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"L-everyday", true},
        {"\xD0\x9F\xD1\x80\xD0\xB8", true}, // Cyrillic
        {"\xE2\x82\xAC", true},             // euro sign, three bytes
        {"\xF0\x9F\x98\x80", true},         // emoji, four bytes
        {"\xF4\x8F\xBF\xBF", true},         // U+10FFFF, the last code point
        {std::string("a\0b", 3), true},     // NUL is a character like any other
        {"\xFF", false},                    // never a UTF-8 byte
        {"\x80", false},                    // a continuation byte alone
        {"\xC0\xAF", false},                // overlong '/'
        {"\xE0\x80\xAF", false},            // overlong, three bytes
        {"\xED\xA0\x80", false},            // a surrogate
        {"\xF4\x90\x80\x80", false},        // past U+10FFFF
        {"\xD0", false},                    // truncated at the end
        {"\xE2\x82", false},                // truncated three-byte form
        {"\xE2\x28\xA1", false},            // bad continuation
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidUtf8(c.text), c.valid) << "text of " << c.text.size() << " bytes";
}

TEST(Ids, MustBeNonEmptyShortAndUtf8)
{
    EXPECT_FALSE(CheckId("L_ID", "L-food"));
    EXPECT_FALSE(CheckId("L_ID", std::string(128, 'x')));
    EXPECT_EQ(CheckId("L_ID", ""), "L_ID must not be empty");
    EXPECT_EQ(CheckId("R_ID", std::string(129, 'x')), "R_ID is longer than 128 bytes");
    EXPECT_EQ(CheckId("R_ID", "\xC3"), "R_ID is not valid UTF-8");
    // The limit counts bytes, not letters: 64 two-byte letters fit, 65 do not.
    std::string cyrillic;
    for (int i = 0; i < 64; ++i)
        cyrillic += "\xD0\x96";
    EXPECT_FALSE(CheckId("L_ID", cyrillic));
    EXPECT_TRUE(CheckId("L_ID", cyrillic + "\xD0\x96"));
}

TEST(FormBody, DecodesFieldsInOrder)
{
    std::string error;
    auto form = FormBody::Parse("L_ID=L-a%20b&R_ID=R+1&was_Answered_A=1&&empty=&bare", error);
    ASSERT_TRUE(form) << error;
    std::vector<std::pair<std::string, std::string>> expected = {
        {"L_ID", "L-a b"}, {"R_ID", "R 1"}, {"was_Answered_A", "1"}, {"empty", ""}, {"bare", ""}};
    EXPECT_EQ(form->Fields(), expected);
}

TEST(FormBody, RefusesBrokenPercentEscapes)
{
    for (const char* body : {"L_ID=%", "L_ID=%4", "L_ID=%G1", "L_ID=a%2", "%ZZ=1", "a=%%41"}) {
        std::string error;
        EXPECT_FALSE(FormBody::Parse(body, error)) << body;
        EXPECT_EQ(error, "malformed percent-encoding in the form body") << body;
    }
}

TEST(FormBody, SingleFieldMustAppearExactlyOnce)
{
    std::string error;
    auto form = FormBody::Parse("a=1&b=2&a=3", error);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Single("b", error), "2");
    EXPECT_FALSE(form->Single("a", error));
    EXPECT_EQ(error, "field a appears more than once");
    EXPECT_FALSE(form->Single("c", error));
    EXPECT_EQ(error, "missing field c");
}

TEST(FormBody, EncodeAndParseRoundTripAnyBytes)
{
    std::vector<std::pair<std::string, std::string>> fields = {
        {"json", "[{\"L_ID\":\"a&b=c\",\"name_ru\":\"\xD0\x90 +%\"}]"}, {"x y", std::string("\0\xFF", 2)}};
    std::string error;
    auto form = FormBody::Parse(FormBody::Encode(fields), error);
    ASSERT_TRUE(form) << error;
    EXPECT_EQ(form->Fields(), fields);
}

TEST(FormBody, ContentTypeMustBeTheFormTypeInUtf8)
{
    struct Case
    {
        const char* header;
        bool accepted;
    };
    const Case cases[] = {
        {"application/x-www-form-urlencoded", true},
        {"Application/X-WWW-Form-Urlencoded", true},
        {"application/x-www-form-urlencoded; charset=UTF-8", true},
        {"application/x-www-form-urlencoded;charset=\"utf-8\"", true},
        {"application/x-www-form-urlencoded; charset=windows-1251", false},
        {"", false},
        {"text/plain", false},
        {"multipart/form-data; boundary=x", false},
        {"application/json", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!FormBody::CheckContentType(c.header), c.accepted) << c.header;
}

TEST(LibraryList, ReadsTheBareArrayTheGamePublishes)
{
    std::string error;
    auto list = LibraryList::Parse(
        R"([{"L_ID":"L-a","name_en":"Food \"&\" drink","name_ru":"Еда"},{"L_ID":"L-b","name_en":"","name_ru":"x","extra":"ignored"}])",
        error);
    ASSERT_TRUE(list) << error;
    std::vector<LibraryNames> expected = {{"L-a", "Food \"&\" drink", "Еда"}, {"L-b", "", "x"}};
    EXPECT_EQ(*list, expected);
    EXPECT_TRUE(LibraryList::Parse("[]", error));
}

TEST(LibraryList, RefusesEverythingButAnArrayOfStringObjects)
{
    struct Case
    {
        std::string json;
        std::string reason;
    };
    const Case cases[] = {
        {"", "json is not valid JSON (at byte 1)"},
        {"[{\"L_ID\":\"a\"", "json is not valid JSON (at byte 13)"},
        {"[] []", "json is not valid JSON (at byte 4)"},
        {R"({"Items":[]})", "json must be an array of objects"},
        {R"("L-a")", "json must be an array of objects"},
        {R"(["L-a"])", "json must be an array of objects"},
        {R"([[]])", "json must be an array of objects"},
        {R"([null])", "json must be an array of objects"},
        {R"([{"L_ID":"a","name_en":1,"name_ru":"c"}])", "json item 0: field name_en must be a string"},
        {R"([{"L_ID":"a","name_en":"b","name_ru":null}])", "json item 0: field name_ru must be a string"},
        {R"([{"L_ID":"a","name_en":"b","name_ru":"c","x":{}}])", "json item 0: fields must be strings"},
        {R"([{"L_ID":"a","name_en":"b","name_ru":"c","x":[1]}])", "json item 0: fields must be strings"},
        {R"([{"L_ID":"a","name_en":"b","name_ru":"c"},{"L_ID":"d","name_en":"e"}])",
         "json item 1: missing field name_ru"},
        {R"([{"L_ID":"","name_en":"b","name_ru":"c"}])", "json item 0: L_ID must not be empty"},
        {R"([{"L_ID":"a","L_ID":"b","name_en":"b","name_ru":"c"}])",
         "json item 0: field L_ID appears more than once"},
        {"[{\"L_ID\":\"a\",\"name_en\":\"\xFF\",\"name_ru\":\"c\"}]", "json is not valid JSON (at byte 25)"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(LibraryList::Parse(c.json, error)) << c.json;
        EXPECT_EQ(error, c.reason) << c.json;
    }
}

TEST(LibraryList, RefusesDeepNestingAtTheFirstWrongTokenAndTooManyItems)
{
    std::string error;
    EXPECT_FALSE(LibraryList::Parse(std::string(500000, '['), error));
    EXPECT_EQ(error, "json must be an array of objects");

    std::string item = R"({"L_ID":"a","name_en":"b","name_ru":"c"})";
    std::string many = "[";
    for (size_t i = 0; i < MaxLibrariesPerRequest; ++i)
        many += (i ? "," : "") + item;
    EXPECT_TRUE(LibraryList::Parse(many + "]", error)) << error;
    EXPECT_FALSE(LibraryList::Parse(many + "," + item + "]", error));
    EXPECT_EQ(error, "json holds more than 10000 packs");
}

} // namespace
} // namespace stats
