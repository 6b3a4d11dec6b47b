/*
 * These tests drive the localization service against small message tables written to a temporary
 * folder, and check its text formatting on its own. The service pairs the key list with a
 * language's messages by position, then answers lookups with either the text or a visible marker.
 * The folder must exist before the headless run starts, because the service reads its tables from
 * the current resource root. Problems are judged through the run's captured log, so each test
 * counts only the entries of its own run.
 */
#include "game/Localization/LocalizationService.h"
#include "engine/core/Resources.h"
#include "game/Settings/Settings.h"
#include "tests/game/Localization/MessageTableFolder.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

using engine::LanguageId;
using engine::LogLevel;
using testing_support::HeadlessRun;

namespace {

using MessageTables = localization_tests::MessageTableFolder;

// Keys and messages are matched by index, so the order here must agree with the Messages arrays
// below: "Stats" is third and gets the third text.
const char* kKeys = R"({"Keys":["Hello","Empty","Stats"]})";
const char* kEnglish = R"({"LanguageName":"English","Messages":["Hello","","{0}% · {1} votes"]})";
// LanguageName is "Русский" while the service calls the language "Russian", so the table is found
// by its file name and not by this field.
const char* kRussian = R"({"LanguageName":"Русский","Messages":["Привет","","{0}% · {1} голосов"]})";

} // namespace

TEST(LocalizationService, StartsInTheSettingsLanguageAndLooksKeysUp)
{
    MessageTables tables(kKeys, {{"English", kEnglish}, {"Russian", kRussian}});
    HeadlessRun run(LanguageId::Russian);
    LocalizationService* service = LocalizationService::Instance();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->Localization(), "Russian");
    EXPECT_EQ(service->GetTextByKey("Hello"), "Привет");
    EXPECT_EQ(service->GetTextByKey("Empty"), "") << "an empty text is a text";
    // An empty key has a marker of its own, distinct from the one for an unknown key.
    EXPECT_EQ(service->GetTextByKey(""), "[EMPTY]");
    EXPECT_EQ(service->GetTextByKey("Nope"), "[ERROR KEY Nope]");
    EXPECT_EQ(service->GetTextByKey("hello"), "[ERROR KEY hello]") << "keys are case-sensitive";
    EXPECT_EQ(service->GetTextByKeyWithLocalize("Hello", "x"), "Привет");
}

TEST(LocalizationService, SwitchingCallsEveryListenerOnceAfterTheNewTableIsIn)
{
    MessageTables tables(kKeys, {{"English", kEnglish}, {"Russian", kRussian}});
    HeadlessRun run(LanguageId::English);
    LocalizationService* service = LocalizationService::Instance();
    std::vector<std::string> seen;
    // The listener looks the text up while it is being called, so the recorded string shows which
    // table was loaded at that moment. A call made before the swap would record "1:Hello".
    engine::Connection first = service->OnChangeLocalization().Connect(
        [&] { seen.push_back("1:" + service->GetTextByKey("Hello")); });
    engine::Connection second = service->OnChangeLocalization().Connect(
        [&] { seen.push_back("2:" + service->GetTextByKey("Hello")); });
    service->SetLocalization("Russian");
    EXPECT_EQ(seen, (std::vector<std::string>{"1:Привет", "2:Привет"}));
    second.Disconnect();
    service->SetLocalization("English");
    EXPECT_EQ(seen.back(), "1:Hello");
    // Two calls came from the first switch and one from the second, since the disconnected
    // listener stayed silent.
    EXPECT_EQ(seen.size(), 3u);
}

// "A" stands at positions 0, 2 and 3 and keeps the text from position 0. Each of the two later
// positions logs its own error, and "B" in between is not reported.
TEST(LocalizationService, DuplicateKeysKeepTheFirstTextAndLogOneErrorPerExtra)
{
    MessageTables tables(
        R"({"Keys":["A","B","A","A"]})",
        {{"English", R"({"LanguageName":"English","Messages":["first","b","second","third"]})"}});
    HeadlessRun run(LanguageId::English);
    LocalizationService* service = LocalizationService::Instance();
    EXPECT_EQ(service->GetTextByKey("A"), "first");
    EXPECT_EQ(run.Log().Texts(LogLevel::Error),
              (std::vector<std::string>{"Key A already exist", "Key A already exist"}));
}

TEST(LocalizationService, ATableNamedInAnotherCaseIsNotFound)
{
    // The file is written as english.json but the language is English. A lookup that ignored case
    // would find the table and return "Hello".
    MessageTables tables(kKeys, {{"english", kEnglish}});
    HeadlessRun run(LanguageId::English);
    EXPECT_EQ(LocalizationService::Instance()->GetTextByKey("Hello"), "[ERROR KEY Hello]");
}

// One message for three keys fills only the first key. The two keys left over share a single error
// that gives both totals, rather than one error each.
TEST(LocalizationService, AShortTableIsReportedAsBrokenAndServesWhatItHas)
{
    MessageTables tables(kKeys, {{"English", R"({"LanguageName":"English","Messages":["Hello"]})"}});
    HeadlessRun run(LanguageId::English);
    LocalizationService* service = LocalizationService::Instance();
    EXPECT_EQ(service->GetTextByKey("Hello"), "Hello");
    EXPECT_EQ(service->GetTextByKey("Stats"), "[ERROR KEY Stats]");
    auto errors = run.Log().Texts(LogLevel::Error);
    // The lines below read errors[0], so the test must stop here if nothing was logged.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("English"), std::string::npos);
    EXPECT_NE(errors[0].find("1 messages for 3 keys"), std::string::npos);
}

TEST(LocalizationService, AfterDestructionThereIsNoServiceAndNoLog)
{
    MessageTables tables(kKeys, {{"English", kEnglish}});
    HeadlessRun run(LanguageId::English);
    LocalizationService::Instance()->Destroy();
    // The frame lets the destruction finish before the log is cleared, so what follows checks that
    // asking for a dead service returns null and writes nothing itself.
    run.Step();
    run.Log().Clear();
    EXPECT_EQ(LocalizationService::Instance(), nullptr);
    EXPECT_TRUE(run.Log().All().empty());
}

TEST(LocalizationFormat, PlaceholdersTakeTheirValuesInAnyOrder)
{
    HeadlessRun run;
    EXPECT_EQ(LocalizationService::Format("{0}% · {1} votes", {"52", "11"}), "52% · 11 votes");
    EXPECT_EQ(LocalizationService::Format("{1} then {0}", {"a", "b"}), "b then a");
    EXPECT_EQ(LocalizationService::Format("{0} and {0}", {"x"}), "x and x");
    EXPECT_EQ(LocalizationService::Format("no placeholders", {"x"}), "no placeholders")
        << "spare values are fine";
    // Doubled braces stand for literal ones, so this text needs no values at all.
    EXPECT_EQ(LocalizationService::Format("{{0}} is literal", {}), "{0} is literal");
    // A value that looks like a placeholder must come out untouched; a second formatting pass
    // would fail on it, as there is no value 1.
    EXPECT_EQ(LocalizationService::Format("{0}", {"{1}"}), "{1}") << "values are not formatted again";
    EXPECT_TRUE(run.Log().All().empty());
}

// A text the values do not fit is shown as it stands, with one warning each time.
TEST(LocalizationFormat, AMalformedTextOrTooFewValuesGiveTheRawTextAndOneWarning)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> values;
    };
    const std::vector<Case> cases = {
        {"{0} and {1}", {"only one"}}, // too few values
        {"{0}", {}},                   // none at all
        {"{2}", {"a", "b"}},           // past the end
        {"{0", {"a"}},                 // unclosed
        {"}{", {"a"}},                 // stray closer
        {"{x}", {"a"}},                // a name, not a position
        {"{-1}", {"a"}},               // not a position
        {"{0:d}", {"a"}},              // a number format for a text
        {"{} {0}", {"a", "b"}},        // automatic and manual positions mixed
    };
    for (const Case& c : cases) {
        // A fresh run for each case starts with an empty log, so the count of one warning belongs
        // to this text alone.
        HeadlessRun run;
        EXPECT_EQ(LocalizationService::Format(c.text, c.values), c.text);
        EXPECT_EQ(run.Log().Count(LogLevel::Warning), 1) << c.text;
        EXPECT_EQ(run.Log().CountContaining(c.text), 1) << "the warning names the text";
    }
}
