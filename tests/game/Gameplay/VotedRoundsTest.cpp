// The record of rounds this player has voted on: kept across runs under its own key, and an
// unreadable record costs only itself.
#include "game/Gameplay/VotedRounds.h"
#include "engine/core/Log.h"
#include "engine/save/SaveStore.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

using engine::LogLevel;
using engine::SaveStore;
using Quillmere::Gameplay::VotedRounds;
using testing_support::TempFolder;

namespace {

TEST(VotedRounds, TheRecordSurvivesARestartOfTheStore)
{
    TempFolder data;
    const std::string file = data.File("save.db");
    {
        // The first store closes at the end of this block, so the second one reads what was
        // written to the file.
        auto store = SaveStore::OpenFile(file);
        VotedRounds voted;
        voted.Load(*store);
        voted.Add(*store, "L-a", "R1");
        voted.Add(*store, "L-b", "R1");
        voted.Add(*store, "L-a", "R2");
        voted.Add(*store, "L-a", "R1"); // a second vote on the same round changes nothing
    }
    auto store = SaveStore::OpenFile(file);
    VotedRounds voted;
    voted.Load(*store);
    // Four calls to Add, but only three different pairs of pack and round.
    EXPECT_EQ(voted.Count(), 3u);
    struct Case
    {
        const char* pack;
        const char* round;
        bool voted;
    };
    // The cases pair a known pack with another pack's round, name an unknown pack, and swap the
    // two IDs; a lookup that ignored which is which would fail on the last.
    for (const Case& c : {Case{"L-a", "R1", true}, Case{"L-a", "R2", true}, Case{"L-b", "R1", true},
                          Case{"L-b", "R2", false}, Case{"L-c", "R1", false}, Case{"R1", "L-a", false}})
        EXPECT_EQ(voted.Contains(c.pack, c.round), c.voted) << c.pack << " " << c.round;
}

TEST(VotedRounds, ADamagedRecordIsKeptAsideLoggedAndLosesNothingElse)
{
    struct Case
    {
        const char* name;
        const char* text;
    };
    for (const Case& c : {Case{"not JSON", "{\"Packs\":[{\"L_ID\":"}, Case{"no array", "{\"Other\":1}"},
                          Case{"not an object", "[1,2]"}}) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so the single log entry expected below belongs to this
        // text.
        engine::LogCapture log;
        auto store = SaveStore::OpenInMemory();
        // Neighbouring records, compared as exact text at the end to show that the recovery and
        // the next vote leave them untouched.
        store->SaveText("Library_L-a", "{\"Unlocked\":true,\"RoundStatistics\":[]}");
        store->SaveText("Settings", "{\"Coins\":40}");
        store->SaveText(VotedRounds::Key, c.text);

        VotedRounds voted;
        voted.Load(*store);
        EXPECT_EQ(voted.Count(), 0u) << "counts as no vote yet";
        EXPECT_EQ(log.CountContaining(VotedRounds::UnreadableKey), 1);
        EXPECT_EQ(store->LoadText(VotedRounds::UnreadableKey), c.text) << "kept for recovery";

        // Add writes under the same key that held the damaged text, and a second object reads it
        // back to show that the record is usable again.
        voted.Add(*store, "L-a", "R1");
        VotedRounds reread;
        reread.Load(*store);
        EXPECT_TRUE(reread.Contains("L-a", "R1")) << "the next vote writes a sound record";
        EXPECT_EQ(store->LoadText("Library_L-a"), "{\"Unlocked\":true,\"RoundStatistics\":[]}");
        EXPECT_EQ(store->LoadText("Settings"), "{\"Coins\":40}");
    }
}

TEST(VotedRounds, NoRecordMeansNoVoteAndNothingLogged)
{
    engine::LogCapture log;
    auto store = SaveStore::OpenInMemory();
    VotedRounds voted;
    // A missing record is the normal state of a new player, so unlike a damaged one it brings no
    // warning, and Load does not create the key.
    voted.Load(*store);
    EXPECT_EQ(voted.Count(), 0u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_FALSE(store->HasKey(VotedRounds::Key)) << "nothing is written before a vote";
}

} // namespace
