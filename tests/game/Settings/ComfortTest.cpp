/*
 * Exercises the comfort options (text size, palette, motion, two volume levels) through static
 * calls that act on whichever HeadlessRun is alive, so each test creates its run before touching
 * them. The persistence tests open a run on a database file in an inner scope, let it end, then
 * open a second run on the same file and read back what the store kept.
 */
#include "game/Settings/Comfort.h"
#include "engine/save/SaveStore.h"
#include "game/Settings/Settings.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

using engine::LanguageId;
using Quillmere::Settings::Comfort;
using Quillmere::Settings::ComfortValues;
using Quillmere::Settings::Settings;
using testing_support::HeadlessRun;
using testing_support::TempFolder;

TEST(Comfort, ANewPlayerHasTheNormalLookAndFullVolumesAndNothingIsWritten)
{
    HeadlessRun run;
    const ComfortValues values = Comfort::Values();
    EXPECT_EQ(values.TextSize(), 100);
    EXPECT_FALSE(values.SafePalette());
    EXPECT_FALSE(values.ReducedMotion());
    EXPECT_EQ(values.MusicVolume(), 100);
    EXPECT_EQ(values.EffectsVolume(), 100);
    EXPECT_FLOAT_EQ(Comfort::TextScale(), 1.0f);
    EXPECT_FALSE(run.Store().HasKey(Comfort::SaveKey));
}

TEST(Comfort, TheTextSizeCyclesThroughTheThreeSizes)
{
    HeadlessRun run;
    std::vector<int32_t> seen;
    for (int i = 0; i < 4; ++i) {
        // The cycle starts from the default of 100, so the first call gives 125. The third call
        // wraps from 150 to 100, and the fourth shows that the cycle goes round again.
        Comfort::NextTextSize();
        seen.push_back(Comfort::Values().TextSize());
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{125, 150, 100, 125}));
    EXPECT_FLOAT_EQ(Comfort::TextScale(), 1.25f);
}

TEST(Comfort, VolumesMoveInWholeStepsAndStopAtTheEnds)
{
    HeadlessRun run;
    Comfort::StepMusicVolume(+1);
    EXPECT_EQ(Comfort::Values().MusicVolume(), 100) << "no louder than full";
    for (int i = 0; i < 3; ++i)
        Comfort::StepMusicVolume(-1);
    EXPECT_EQ(Comfort::Values().MusicVolume(), 70);
    // Twelve steps of 10 down from 100 would reach -20, so the last two must stop at 0.
    for (int i = 0; i < 12; ++i)
        Comfort::StepEffectsVolume(-1);
    EXPECT_EQ(Comfort::Values().EffectsVolume(), 0) << "no quieter than silence";
    EXPECT_EQ(Comfort::Values().MusicVolume(), 70) << "the two levels are separate";
}

TEST(Comfort, EveryChangeIsSavedAtOnceUnderItsOwnKeyAndTheSettingsRecordIsLeftAlone)
{
    // The folder is declared outside the inner scope so that the file outlives the first run.
    TempFolder dir;
    const std::string db = dir.File("save.db");
    {
        HeadlessRun run(LanguageId::English, db);
        Settings::SetCoins(40);
        Settings::Save();
        const uint32_t before = Comfort::Revision();
        Comfort::SetTextSize(150);
        Comfort::ToggleSafePalette();
        Comfort::ToggleReducedMotion();
        // One call may move several steps: -2 takes 100 to 80. It still counts as one change, so
        // these five calls raise the revision by 5.
        Comfort::StepMusicVolume(-2);
        Comfort::StepEffectsVolume(-5);
        EXPECT_EQ(Comfort::Revision(), before + 5) << "each change is announced";
        // Read while the first run is still open, so a save made at shutdown could not satisfy
        // this check.
        ComfortValues stored;
        ASSERT_TRUE(run.Store().Load(Comfort::SaveKey, stored));
        EXPECT_EQ(stored.EffectsVolume(), 50) << "saved before the call returned";
    }
    HeadlessRun run(LanguageId::English, db);
    const ComfortValues values = Comfort::Values();
    EXPECT_EQ(values.TextSize(), 150);
    EXPECT_TRUE(values.SafePalette());
    EXPECT_TRUE(values.ReducedMotion());
    EXPECT_EQ(values.MusicVolume(), 80);
    EXPECT_EQ(values.EffectsVolume(), 50);
    EXPECT_EQ(Settings::Coins(), 40);
    const std::optional<std::string> settings = run.Store().LoadText(Settings::SaveKey);
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->find("TextSize"), std::string::npos)
        << "the settings record keeps its own fields only";
}

TEST(Comfort, AStoredRecordWithValuesOutOfRangeIsBroughtBackIntoRange)
{
    struct Case
    {
        const char* json;
        int32_t textSize;
        int32_t music;
        int32_t effects;
    };
    // In the first row 140 snaps to 150, 130 is cut to 100 and -20 is raised to 0. In the second,
    // 44 and 46 round to 40 and 50. A missing or wrongly typed field takes its default and leaves
    // the other fields readable.
    const Case cases[] = {
        {R"({"TextSize":140,"MusicVolume":130,"EffectsVolume":-20})", 150, 100, 0},
        {R"({"TextSize":10,"MusicVolume":44,"EffectsVolume":46})", 100, 40, 50},
        {R"({"TextSize":125})", 125, 100, 100},
        {R"({"TextSize":"large","MusicVolume":30})", 100, 30, 100},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        const std::string db = dir.File("save.db");
        {
            HeadlessRun run(LanguageId::English, db);
            // Writing raw text goes round the setters, which would not produce such values.
            run.Store().SaveText(Comfort::SaveKey, c.json);
        }
        HeadlessRun run(LanguageId::English, db);
        const ComfortValues values = Comfort::Values();
        EXPECT_EQ(values.TextSize(), c.textSize) << c.json;
        EXPECT_EQ(values.MusicVolume(), c.music) << c.json;
        EXPECT_EQ(values.EffectsVolume(), c.effects) << c.json;
    }
}
