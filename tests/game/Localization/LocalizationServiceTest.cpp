#include "engine/core/Resources.h"
#include "game/Localization/LocalizationService.h"
#include "game/Settings/Settings.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using engine::LanguageId;
using engine::LogLevel;
using testing_support::HeadlessRun;
using testing_support::TempFolder;

namespace {

// A resource folder holding one language library and its tables; the real root comes back after.
class MessageTables
{
public:
    MessageTables(const std::string& keys, std::vector<std::pair<std::string, std::string>> tables)
        : m_Previous(engine::Resources::Root())
    {
        std::filesystem::create_directories(m_Dir.Path() + "/Localization/Translations");
        std::ofstream(m_Dir.Path() + "/Localization/LanguageLibrary.json") << keys;
        for (const auto& [name, text] : tables)
            std::ofstream(m_Dir.Path() + "/Localization/Translations/" + name + ".json") << text;
        engine::Resources::SetRoot(m_Dir.Path());
    }
    ~MessageTables() { engine::Resources::SetRoot(m_Previous); }

private:
    TempFolder m_Dir;
    std::string m_Previous;
};

const char* kKeys = R"({"Keys":["Hello","Empty","Stats"]})";
const char* kEnglish = R"({"LanguageName":"English","Messages":["Hello","","{0}% · {1} votes"]})";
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
    service->AddListener([&] { seen.push_back("1:" + service->GetTextByKey("Hello")); });
    int second = service->AddListener([&] { seen.push_back("2:" + service->GetTextByKey("Hello")); });
    service->SetLocalization("Russian");
    EXPECT_EQ(seen, (std::vector<std::string>{"1:Привет", "2:Привет"}));
    service->RemoveListener(second);
    service->SetLocalization("English");
    EXPECT_EQ(seen.back(), "1:Hello");
    EXPECT_EQ(seen.size(), 3u);
}

TEST(LocalizationService, DuplicateKeysKeepTheFirstTextAndLogOneErrorPerExtra)
{
    MessageTables tables(R"({"Keys":["A","B","A","A"]})",
                         {{"English", R"({"LanguageName":"English","Messages":["first","b","second","third"]})"}});
    HeadlessRun run(LanguageId::English);
    LocalizationService* service = LocalizationService::Instance();
    EXPECT_EQ(service->GetTextByKey("A"), "first");
    EXPECT_EQ(run.Log().Texts(LogLevel::Error), (std::vector<std::string>{"Key A already exist", "Key A already exist"}));
}

TEST(LocalizationService, ATableNamedInAnotherCaseIsNotFound)
{
    MessageTables tables(kKeys, {{"english", kEnglish}});
    HeadlessRun run(LanguageId::English);
    EXPECT_EQ(LocalizationService::Instance()->GetTextByKey("Hello"), "[ERROR KEY Hello]");
}

TEST(LocalizationService, AShortTableIsReportedAsBrokenAndServesWhatItHas)
{
    MessageTables tables(kKeys, {{"English", R"({"LanguageName":"English","Messages":["Hello"]})"}});
    HeadlessRun run(LanguageId::English);
    LocalizationService* service = LocalizationService::Instance();
    EXPECT_EQ(service->GetTextByKey("Hello"), "Hello");
    EXPECT_EQ(service->GetTextByKey("Stats"), "[ERROR KEY Stats]");
    auto errors = run.Log().Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("English"), std::string::npos);
    EXPECT_NE(errors[0].find("1 messages for 3 keys"), std::string::npos);
}

TEST(LocalizationService, AfterDestructionThereIsNoServiceAndNoLog)
{
    MessageTables tables(kKeys, {{"English", kEnglish}});
    HeadlessRun run(LanguageId::English);
    LocalizationService::Instance()->Destroy();
    run.Step();
    run.Log().Clear();
    EXPECT_EQ(LocalizationService::Instance(), nullptr);
    EXPECT_TRUE(run.Log().All().empty());
}

TEST(LocalizationFormat, PlaceholdersAndBadTexts)
{
    HeadlessRun run;
    EXPECT_EQ(LocalizationService::Format("{0}% · {1} votes", {"52", "11"}), "52% · 11 votes");
    EXPECT_EQ(LocalizationService::Format("{1} then {0}", {"a", "b"}), "b then a");
    EXPECT_EQ(LocalizationService::Format("no placeholders", {"x"}), "no placeholders");
    run.Log().Clear();
    for (const char* bad : {"{0} and {1}", "{0", "{x}", "}{"}) {
        EXPECT_EQ(LocalizationService::Format(bad, {"only one"}), bad);
    }
    EXPECT_EQ(run.Log().Count(LogLevel::Warning), 4);
}
