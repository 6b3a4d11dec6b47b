/*
 * Follows the settings record from first start to shutdown: defaults and device language when
 * nothing is stored, restoring after a restart, damaged records, and calls made after the engine
 * has quit. Setters change only the values in memory, and Save writes them out as one record. A
 * restart is played by ending one HeadlessRun and opening another on the same file.
 */
#include "game/Settings/Settings.h"
#include "engine/save/SaveStore.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

using engine::LanguageId;
using Quillmere::Settings::Settings;
using testing_support::HeadlessRun;
using testing_support::TempFolder;

TEST(Settings, FirstStartTakesTheDeviceLanguageAndDefaultsAndWritesNothing)
{
    struct Case
    {
        LanguageId device;
        LanguageId expected;
    };
    // French and Unknown both fall back to English, while Russian and English are taken as they
    // are.
    for (auto c :
         {Case{LanguageId::Russian, LanguageId::Russian}, Case{LanguageId::French, LanguageId::English},
          Case{LanguageId::Unknown, LanguageId::English}, Case{LanguageId::English, LanguageId::English}}) {
        HeadlessRun run(c.device);
        EXPECT_EQ(Settings::Language(), c.expected);
        EXPECT_TRUE(Settings::AudioEnabled());
        EXPECT_TRUE(Settings::AdsEnabled());
        EXPECT_FLOAT_EQ(Settings::AudioVolume(), 1.0f);
        EXPECT_EQ(Settings::Coins(), 25);
        EXPECT_FALSE(run.Store().HasKey("Settings"));
    }
}

TEST(Settings, ASavedRecordIsRestoredWholeAndBeatsTheDeviceLanguage)
{
    TempFolder dir;
    std::string db = dir.File("save.db");
    {
        HeadlessRun run(LanguageId::Russian, db);
        // Zero differs from the default of 25, so a reader that took 0 for "not set" would fail
        // here.
        Settings::SetCoins(0);
        Settings::SetAudioEnabled(false);
        Settings::SetAdsEnabled(false);
        Settings::SetAudioVolume(0.25f);
        Settings::Save();
    }
    // This run's device is English, so Russian can only come from the record, where the first run
    // saved it without any explicit language call.
    HeadlessRun run(LanguageId::English, db);
    EXPECT_EQ(Settings::Language(), LanguageId::Russian);
    EXPECT_EQ(Settings::Coins(), 0) << "a saved balance of 0 stays 0";
    EXPECT_FALSE(Settings::AudioEnabled());
    EXPECT_FALSE(Settings::AdsEnabled());
    EXPECT_FLOAT_EQ(Settings::AudioVolume(), 0.25f);
}

TEST(Settings, ChangesWithoutSaveAreLostAtTheNextStart)
{
    TempFolder dir;
    std::string db = dir.File("save.db");
    {
        HeadlessRun run(LanguageId::English, db);
        Settings::SetCoins(100);
        Settings::Save();
        // Set after Save, so 500 exists only in memory, and ending the run must not write it.
        Settings::SetCoins(500);
    }
    HeadlessRun run(LanguageId::English, db);
    EXPECT_EQ(Settings::Coins(), 100);
}

TEST(Settings, ARecordWithAFieldOfTheWrongTypeKeepsThatFieldsDefault)
{
    TempFolder dir;
    std::string db = dir.File("save.db");
    {
        // The store is opened directly and released at the end of this scope, before the run below
        // opens the same file.
        auto store = engine::SaveStore::OpenFile(db);
        // Only AudioEnabled has a wrong type: it keeps its default of true while the language and
        // the 70 coins are still read, and the log gets one line about the record.
        store->SaveText("Settings", R"({"Language":30,"AudioEnabled":"off","Coins":70})");
    }
    HeadlessRun run(LanguageId::English, db);
    EXPECT_EQ(Settings::Language(), LanguageId::Russian);
    EXPECT_TRUE(Settings::AudioEnabled());
    EXPECT_EQ(Settings::Coins(), 70);
    EXPECT_EQ(run.Log().CountContaining("'Settings'"), 1);
}

TEST(Settings, AnUnreadableRecordCountsAsNoneAndIsKeptOnDiskUntilTheNextSave)
{
    TempFolder dir;
    std::string db = dir.File("save.db");
    {
        auto store = engine::SaveStore::OpenFile(db);
        store->SaveText("Settings", "\x01garbage");
    }
    HeadlessRun run(LanguageId::Russian, db);
    EXPECT_EQ(Settings::Language(), LanguageId::Russian);
    EXPECT_EQ(Settings::Coins(), 25);
    EXPECT_EQ(run.Log().CountContaining("'Settings'"), 1);
    EXPECT_EQ(run.Store().LoadText("Settings"), "\x01garbage");
}

TEST(Settings, AfterShutdownReadsGiveDefaultsAndWritesStickNowhere)
{
    HeadlessRun run(LanguageId::Russian);
    Settings::SetCoins(90);
    // Quit ends the engine while the run object lives on, so its store can still be asked
    // afterwards what was written.
    run.Engine().Quit();
    EXPECT_EQ(Settings::Coins(), 25);
    Settings::SetCoins(1000);
    EXPECT_EQ(Settings::Coins(), 25);
    Settings::Save();
    EXPECT_FALSE(run.Store().HasKey("Settings"));
}
