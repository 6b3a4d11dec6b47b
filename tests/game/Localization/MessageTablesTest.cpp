// The shipped message tables, read through the game's own localization service: every key has a
// text in both languages, and every key the code formats takes its values without a warning.
#include "BuildSettings.h"
#include "engine/core/Resources.h"
#include "game/Localization/LanguageLibrary.h"
#include "game/Localization/LocalizationService.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/ShippedResources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using engine::LanguageId;
using engine::LogLevel;
using testing_support::HeadlessRun;

namespace {

using testing_support::ShippedResources;

// One text that the game's code fills in, with sample values and the result expected in each
// language. A null result means the exact wording is not pinned; the test then still checks that
// the values appear and that no brace is left over.
struct Formatted
{
    const char* key;
    // Position matters and differs between keys: "Gameplay.Stats.Left" takes the share first and
    // the count second, while "Gameplay.Stats.Right" takes the count first, so "13", "52" reads as
    // 52% and 13 votes.
    std::vector<std::string> values;
    const char* english;
    const char* russian;
    // The values the Russian text receives, where they differ (the noun forms).
    std::vector<std::string> russianValues = {};
};

// Sample values in the order the screens pass them.
const std::vector<Formatted> kCodeKeys = {
    {"Gameplay.Stats.Left",
     {"48", "12", "votes"},
     "48%\n12 votes",
     "48%\n12 голосов",
     {"48", "12", "голосов"}},
    {"Gameplay.Stats.Right",
     {"13", "52", "votes"},
     "52%\n13 votes",
     "52%\n13 голосов",
     {"13", "52", "голосов"}},
    {"Gameplay.Stats.Left", {"99", "1", "vote"}, "99%\n1 vote", "99%\n1 голос", {"99", "1", "голос"}},
    {"Gameplay.Preview.Package", {}, "Pack", "Набор"},
    {"Gameplay.Preview.Complete", {}, "complete", "пройден"},
    {"Gameplay.Results.Together",
     {"12", "17"},
     "Questions where you sided with the majority: 12 of 17",
     "Твой выбор совпал с мнением большинства: 12 из 17"},
    {"Gameplay.Results.Against",
     {"9", "16"},
     "Questions where you went against the majority: 9 of 16",
     "Твой выбор разошёлся с мнением большинства: 9 из 16"},
    {"Preview.Ads.Cancelled", {}, nullptr, nullptr},
    {"Preview.Buy.Dialogue", {"150"}, "Unlock this pack for 150 coins?", nullptr},
};

} // namespace

TEST(MessageTables, EveryKeyHasATextInBothLanguagesAndLoadsCleanly)
{
    ShippedResources resources;
    HeadlessRun run(LanguageId::English);
    LocalizationService* service = LocalizationService::Instance();
    ASSERT_NE(service, nullptr);
    // The keys are read from the shipped library itself, so a newly added key is checked without
    // touching this test.
    std::vector<std::string> keys = LanguageLibrary::Load(LocalizationService::LocalizationPath).Keys;
    // With an empty or unreadable library the loops below would pass without checking a thing, so
    // a minimum number of keys is required first.
    ASSERT_GE(keys.size(), 9u);
    for (const char* language : {"English", "Russian"}) {
        service->SetLocalization(language);
        for (const auto& key : keys) {
            std::string text = service->GetTextByKey(key);
            // The service accepts an empty text as valid and logs nothing for it, so a translation
            // left blank has to be caught here.
            EXPECT_FALSE(text.empty()) << language << " " << key;
            EXPECT_EQ(text.find("[ERROR KEY"), std::string::npos) << language << " " << key;
        }
        EXPECT_EQ(service->GetTextByKey("Welcome.Title"), "Dualmind");
    }
    // The log is read after both switches, so it covers the loading of both tables. Duplicate keys
    // and short tables are logged as errors, which the lookups above might not reveal.
    EXPECT_TRUE(run.Log().Texts(LogLevel::Error).empty()) << "no duplicate key, no short table";
    EXPECT_TRUE(run.Log().Texts(LogLevel::Warning).empty());
}

TEST(MessageTables, EveryCodeKeyFormatsItsValuesInBothLanguages)
{
    ShippedResources resources;
    HeadlessRun run(LanguageId::Russian);
    LocalizationService* service = LocalizationService::Instance();
    ASSERT_EQ(service->Localization(), "Russian");
    for (const char* language : {"English", "Russian"}) {
        service->SetLocalization(language);
        bool russian = std::string(language) == "Russian";
        for (const auto& c : kCodeKeys) {
            // The Russian values replace the shared ones only where they are given. Rows with
            // plain numbers leave them empty and use the same values in both languages.
            const auto& values = russian && !c.russianValues.empty() ? c.russianValues : c.values;
            std::string text = LocalizationService::Format(service->GetTextByKey(c.key), values);
            const char* expected = russian ? c.russian : c.english;
            if (expected) {
                EXPECT_EQ(text, expected) << language << " " << c.key;
            }
            // This catches a translation that lost a placeholder. Spare values are allowed by the
            // formatter and cause no warning, so a missing number would otherwise go unnoticed in
            // rows without a pinned text.
            for (const auto& value : values)
                EXPECT_NE(text.find(value), std::string::npos)
                    << language << " " << c.key << " drops " << value;
            // When formatting fails the raw text comes back with its placeholders, so a remaining
            // brace means the values did not fit.
            EXPECT_EQ(text.find('{'), std::string::npos) << language << " " << c.key;
        }
    }
    // This text takes a count and an already inflected noun. The caller picks the noun, which is
    // why 17 and 1 are passed with different words below.
    service->SetLocalization("Russian");
    EXPECT_EQ(LocalizationService::Format(service->GetTextByKey("Selection.Description"), {"5", "Вопросов"}),
              "5 Вопросов");
    EXPECT_NE(LocalizationService::Format(service->GetTextByKey("Preview.Buy.Dialogue"), {"150"}).find("150"),
              std::string::npos);
    service->SetLocalization("English");
    EXPECT_EQ(
        LocalizationService::Format(service->GetTextByKey("Selection.Description"), {"17", "questions"}),
        "17 questions");
    EXPECT_EQ(LocalizationService::Format(service->GetTextByKey("Selection.Description"), {"1", "question"}),
              "1 question");
    // One check at the end is enough, because the same run and log served the whole test.
    EXPECT_TRUE(run.Log().Texts(LogLevel::Warning).empty()) << "every text formats with its values";
}
