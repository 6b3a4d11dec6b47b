/*
 * Drives the SQLite-backed store through files on disk: a store writes, is closed by leaving its
 * scope, and a second open of the same path shows what was kept. Failures are provoked by damaged
 * files, a file where a folder should be, triggers that refuse inserts, and a child process killed
 * while saving, with LogCapture counting the messages they bring. Batches are watched through a
 * second, read-only connection, and background commits through a work item the test holds back, so
 * what the store answers can be told apart from what has been committed.
 */
#include "engine/save/SaveStore.h"
#include "engine/core/Jobs.h"
#include "engine/core/Log.h"
#include "tests/support/Deadline.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::SaveStore;
using testing_support::Deadline;
using testing_support::TempFolder;

namespace {

// A record with a string, an integer and a bool. The defaults matter: they are what a field keeps
// when the stored text gives it nothing usable.
struct Sample
{
    std::string id = "none";
    int32_t votes = 0;
    bool answered = false;
    template <class V> void MapFields(V& v)
    {
        // These names are the JSON keys, so the texts that tests write by hand must use the same
        // ones.
        v.Field("id", id);
        v.Field("votes", votes);
        v.Field("answered", answered);
    }
};

// The record of the kill test. The length of pad follows from n, so a value mixed from two saves
// gives itself away, and the default of -1 fails the check for n >= 1 if the field is missing.
struct Written
{
    int32_t n = -1;
    std::string pad;
    template <class V> void MapFields(V& v)
    {
        v.Field("n", n);
        v.Field("pad", pad);
    }
};

// Replaces the whole file. The temporary stream closes at the end of the statement, so the bytes
// are in place before a store opens the path; the parent folder has to exist.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Finds databases that were moved aside. Journal and shared-memory files can carry the same marker
// in their names, so they are left out and one damaged database counts as one copy.
std::vector<fs::path> CorruptCopies(const std::string& folder)
{
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos &&
            e.path().filename().string().find("-wal") == std::string::npos &&
            e.path().filename().string().find("-shm") == std::string::npos)
            found.push_back(e.path());
    return found;
}

} // namespace

TEST(SaveStore, RecordsIntsAndBoolsSurviveReopening)
{
    TempFolder dir;
    std::string path = dir.File("save.db");
    {
        // The inner scope closes this store, so the values checked below must come from the file
        // and not from anything the first store held.
        auto store = SaveStore::OpenFile(path);
        ASSERT_TRUE(store->IsPersistent());
        EXPECT_FALSE(store->HasKey("Library_L-a"));
        EXPECT_TRUE(store->Save("Library_L-a", Sample{"x", 3, true}));
        EXPECT_TRUE(store->SaveInt("RateApp.Count", 17));
        EXPECT_TRUE(store->SaveBool("RateApp.Done", true));
        EXPECT_TRUE(store->Save("Library_L-a", Sample{"y", 4, false})) << "a save replaces";
    }
    auto store = SaveStore::OpenFile(path);
    EXPECT_TRUE(store->HasKey("Library_L-a"));
    Sample s;
    ASSERT_TRUE(store->Load("Library_L-a", s));
    EXPECT_EQ(s.id, "y");
    EXPECT_EQ(s.votes, 4);
    EXPECT_EQ(store->LoadInt("RateApp.Count"), 17);
    EXPECT_TRUE(store->LoadBool("RateApp.Done"));
    EXPECT_EQ(store->LoadInt("missing", -1), -1);
    // The key that was saved twice is listed once.
    EXPECT_EQ(store->Keys(), (std::vector<std::string>{"Library_L-a", "RateApp.Count", "RateApp.Done"}));
}

TEST(SaveStore, KeysAreDataNeverSql)
{
    auto store = SaveStore::OpenInMemory();
    // Pasted into a statement, the quote would end the string and the rest would drop the table.
    // Bound as a value it is just a long key, and two keys at the end show that both rows and the
    // table are there.
    const std::string nasty = "Library_'); DROP TABLE records; --";
    EXPECT_TRUE(store->SaveText(nasty, "{}"));
    EXPECT_TRUE(store->SaveText("other", "{}"));
    EXPECT_TRUE(store->HasKey(nasty));
    EXPECT_EQ(store->Keys().size(), 2u);
}

TEST(SaveStore, TheFileIsOwnerOnlyAndJournaledAhead)
{
    TempFolder dir;
    // Neither of the two folders exists yet, so opening the store has to create the whole path.
    std::string path = dir.File("nested/folder/save.db");
    auto store = SaveStore::OpenFile(path);
    ASSERT_TRUE(store->SaveText("k", "1"));
    struct stat st
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The store must still be open here, because SQLite removes the journal when the last
    // connection closes normally.
    EXPECT_TRUE(fs::exists(path + "-wal")) << "WAL journal in use";
}

TEST(SaveStore, UnreadableRecordsCountAsAbsentWithOneWarningNamingTheKey)
{
    auto store = SaveStore::OpenInMemory();
    // SaveText takes the text as it is, without checking that it is JSON, which lets the test
    // plant records that cannot be read: broken syntax, an array where an object is needed, and a
    // word where a number is needed.
    store->SaveText("Library_L-broken", "{not json");
    store->SaveText("Library_L-array", "[1,2,3]");
    store->SaveText("RateApp.Count", "many");
    LogCapture log;
    Sample s;
    // A value unlike the default shows that a failed Load leaves the caller's object alone instead
    // of resetting it.
    s.id = "untouched";
    EXPECT_FALSE(store->Load("Library_L-broken", s));
    EXPECT_FALSE(store->Load("Library_L-array", s));
    EXPECT_EQ(s.id, "untouched");
    EXPECT_EQ(store->LoadInt("RateApp.Count", 5), 5);
    auto warnings = log.Texts(LogLevel::Warning);
    // This has to stop the test on a mismatch, since the lines below index into the list.
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_NE(warnings[0].find("Library_L-broken"), std::string::npos);
    EXPECT_NE(warnings[1].find("Library_L-array"), std::string::npos);
    EXPECT_NE(warnings[2].find("RateApp.Count"), std::string::npos);
}

TEST(SaveStore, AFieldOfTheWrongTypeKeepsItsDefaultAndTheRestLoads)
{
    auto store = SaveStore::OpenInMemory();
    // Only votes has the wrong type. It stays at 0 while id and answered are taken over, and Load
    // still reports success with a single warning for the record.
    store->SaveText("k", R"({"id":"ok","votes":"seven","answered":true})");
    LogCapture log;
    Sample s;
    ASSERT_TRUE(store->Load("k", s));
    EXPECT_EQ(s.id, "ok");
    EXPECT_EQ(s.votes, 0);
    EXPECT_TRUE(s.answered);
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_NE(log.Texts(LogLevel::Warning)[0].find("'k'"), std::string::npos);
}

// Each case leaves a file the store cannot use. Opening it must yield an empty, working store at
// the same path, with the old bytes kept under another name and one error that tells both paths.
TEST(SaveStore, DamagedFilesAreMovedAsideNeverDeleted)
{
    struct Case
    {
        const char* name;
        std::function<void(const std::string&)> damage;
    };
    const Case cases[] = {
        {"not a database",
         [](const std::string& p) { WriteFile(p, "this is not a database at all, just words"); }},
        {"random bytes",
         [](const std::string& p) {
             // The fixed seed gives the same bytes in each run, so a failure can be repeated.
             std::mt19937 rng(3);
             std::string bytes(9000, '\0');
             for (auto& b : bytes)
                 b = static_cast<char>(rng());
             WriteFile(p, bytes);
         }},
        {"truncated database",
         [](const std::string& p) {
             {
                 // The store must be closed before the cut, so that its journal has been folded
                 // into the main file and the file has its full size.
                 auto store = SaveStore::OpenFile(p);
                 for (int i = 0; i < 400; ++i)
                     store->SaveText("key" + std::to_string(i), std::string(300, 'x'));
             }
             // Half the file is a multiple of half a page, so the extra 100 bytes put the cut
             // inside a page and not on a page boundary.
             fs::resize_file(p, fs::file_size(p) / 2 + 100);
         }},
        {"another schema",
         [](const std::string& p) {
             // This file is a perfectly valid database that merely lacks the store's table, so it
             // shows that being readable by SQLite is not enough to be accepted.
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE photos (id INTEGER, data BLOB)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        std::string path = dir.File("save.db");
        c.damage(path);
        // The bytes are read before the store opens, because opening moves the file away and puts
        // a new one at this path.
        std::string before = ReadFile(path);
        LogCapture log;
        auto store = SaveStore::OpenFile(path);
        ASSERT_TRUE(store->IsPersistent());
        EXPECT_TRUE(store->Keys().empty());
        EXPECT_TRUE(store->SaveText("Settings", "{}"));

        auto copies = CorruptCopies(dir.Path());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadFile(copies[0].string()), before) << "the player's file is kept byte for byte";
        auto errors = log.Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(path), std::string::npos);
        EXPECT_NE(errors[0].find(copies[0].string()), std::string::npos);

        // The store is closed and opened once more to show that the replacement file is accepted
        // as its own: the record is there and no second error appears.
        store.reset();
        LogCapture again;
        auto reopened = SaveStore::OpenFile(path);
        EXPECT_TRUE(reopened->HasKey("Settings"));
        EXPECT_EQ(again.Count(LogLevel::Error), 0);
    }
}

TEST(SaveStore, AFolderThatCannotBeMadeFallsBackToMemoryWithOneError)
{
    // A file standing where the folder should be: no user, root included, can create it.
    TempFolder dir;
    WriteFile(dir.File("blocker"), "player's file");
    LogCapture log;
    auto store = SaveStore::OpenFile(dir.File("blocker/save.db"));
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_TRUE(store->SaveText("Settings", "{}")) << "the run still works, in memory";
    // The single error comes from opening; the save into memory adds none.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(ReadFile(dir.File("blocker")), "player's file");
}

TEST(SaveStore, ManyRecordsAreSavedInOneTransactionAndALaterTextOfAKeyWins)
{
    TempFolder dir;
    const std::string path = dir.File("save.db");
    {
        auto store = SaveStore::OpenFile(path);
        ASSERT_TRUE(store->SaveText("other", "1"));
        // One key appears twice, with 1 vote and then 5, so the order of the list decides what is
        // kept.
        const std::vector<std::pair<std::string, std::string>> records{{"Library_L-a", "{\"votes\":1}"},
                                                                       {"Library_L-b", "{\"votes\":2}"},
                                                                       {"Library_L-a", "{\"votes\":5}"}};
        // Another connection counts the commits that reach the file.
        sqlite3* watcher = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &watcher, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        // SQLite changes data_version on a connection when some other connection has committed,
        // not for its own commits. That is why the watcher needs a connection of its own.
        auto version = [&] {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(watcher, "PRAGMA data_version", -1, &st, nullptr);
            sqlite3_step(st);
            int v = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
            return v;
        };
        int before = version();
        EXPECT_TRUE(store->SaveMany(records));
        EXPECT_EQ(version(), before + 1) << "one commit for all three writes";
        sqlite3_close_v2(watcher);
        // An empty list counts as success, so callers need not test for it first.
        EXPECT_TRUE(store->SaveMany({})) << "nothing to save is no failure";
    }
    auto reopened = SaveStore::OpenFile(path);
    Sample s;
    ASSERT_TRUE(reopened->Load("Library_L-a", s));
    EXPECT_EQ(s.votes, 5);
    ASSERT_TRUE(reopened->Load("Library_L-b", s));
    EXPECT_EQ(s.votes, 2);
    EXPECT_EQ(reopened->LoadText("other"), "1");
}

TEST(SaveStore, ManyRecordsThatCannotAllBeWrittenLeaveNoneOfThemWithOneError)
{
    TempFolder dir;
    const std::string path = dir.File("save.db");
    auto store = SaveStore::OpenFile(path);
    ASSERT_TRUE(store->SaveText("Library_L-a", "old"));
    // A trigger stands in for a disk that refuses the second of three writes.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // ABORT undoes only the refused statement and leaves the transaction open. The first record's
    // "new" would therefore survive unless the store rolled back the transaction itself, which the
    // check for "old" below proves.
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TRIGGER refuse BEFORE INSERT ON records WHEN NEW.key = 'Library_L-b' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close_v2(other);

    LogCapture log;
    EXPECT_FALSE(store->SaveMany({{"Library_L-a", "new"}, {"Library_L-b", "x"}, {"Library_L-c", "y"}}));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(store->LoadText("Library_L-a"), "old") << "the first write is taken back";
    EXPECT_FALSE(store->HasKey("Library_L-b"));
    EXPECT_FALSE(store->HasKey("Library_L-c"));
    // A transaction left open by the failure would get in the way of this next one, so its success
    // shows that the store has cleaned up after itself.
    EXPECT_TRUE(store->SaveMany({{"Library_L-a", "newer"}})) << "the store goes on working";
    EXPECT_EQ(store->LoadText("Library_L-a"), "newer");
}

// A batch held open over many calls: nothing reaches the file before its commit, the store's
// other saves meanwhile join it, and however it ends those saves are kept.
TEST(SaveStore, ABatchCommitsOnceAndHoweverItEndsTheOtherSavesMeanwhileAreKept)
{
    // The ways a batch can end. Close destroys the store with the batch still open, and
    // RefusedRecord lets a failing insert end it.
    enum class End
    {
        Commit,
        Abandon,
        Close,
        RefusedRecord
    };
    const std::pair<End, const char*> ends[] = {{End::Commit, "commit"},
                                                {End::Abandon, "abandon"},
                                                {End::Close, "close"},
                                                {End::RefusedRecord, "refused record"}};
    for (const auto& [end, name] : ends) {
        SCOPED_TRACE(name);
        TempFolder dir;
        const std::string path = dir.File("save.db");
        {
            auto store = SaveStore::OpenFile(path);
            // Saved before the batch opens, so this is the value that has to return whenever the
            // batch does not commit.
            ASSERT_TRUE(store->SaveText("Library_L-a", "old"));
            if (end == End::RefusedRecord) {
                // A trigger stands in for a disk that refuses a write.
                sqlite3* other = nullptr;
                // Only Library_L-c is refused, and only the refused-record case uses that key, so
                // the steps shared by all cases are not affected.
                ASSERT_EQ(sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
                ASSERT_EQ(sqlite3_exec(other,
                                       "CREATE TRIGGER refuse BEFORE INSERT ON records WHEN NEW.key = "
                                       "'Library_L-c' BEGIN SELECT RAISE(ABORT, 'refused'); END",
                                       nullptr, nullptr, nullptr),
                          SQLITE_OK);
                sqlite3_close_v2(other);
            }
            sqlite3* watcher = nullptr;
            ASSERT_EQ(sqlite3_open_v2(path.c_str(), &watcher, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
            // Reads through the watcher, which sees committed data only, and gives an empty string
            // for a missing key. Finalizing the statement ends its read, so the next call can see
            // newer commits. The key is bound without a copy and must stay valid until then.
            auto committed = [&](const char* key) {
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(watcher, "SELECT value FROM records WHERE key = ?1", -1, &st, nullptr);
                sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
                std::string value = sqlite3_step(st) == SQLITE_ROW
                                        ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                                        : "";
                sqlite3_finalize(st);
                return value;
            };

            ASSERT_TRUE(store->BeginBatch());
            EXPECT_FALSE(store->BeginBatch()) << "one batch at a time";
            EXPECT_TRUE(store->AddToBatch("Library_L-a", "batch-a"));
            EXPECT_TRUE(store->AddToBatch("Library_L-b", "batch-b"));
            EXPECT_TRUE(store->SaveText("Coins", "55"));
            // Library_L-b now has a text from the batch and a later one from an ordinary save. The
            // later one must win at once in reads and also remain when the batch is given up.
            EXPECT_TRUE(store->SaveMany({{"Library_L-b", "game-b"}, {"Streak", "3"}}));
            EXPECT_EQ(store->LoadText("Library_L-a"), "batch-a") << "reads see the batch";
            EXPECT_EQ(store->LoadText("Library_L-b"), "game-b") << "the later save wins";
            EXPECT_EQ(committed("Library_L-a"), "old") << "nothing reaches the file before the end";
            EXPECT_EQ(committed("Coins"), "");

            // The capture starts here so that it counts only what the ending itself logs.
            LogCapture log;
            switch (end) {
            case End::Commit:
                EXPECT_TRUE(store->CommitBatch());
                break;
            case End::Abandon:
                store->AbandonBatch();
                break;
            case End::Close:
                store.reset();
                break;
            case End::RefusedRecord:
                // The refused record ends the whole batch, not just this one call, so there is
                // nothing left to commit two lines further down.
                EXPECT_FALSE(store->AddToBatch("Library_L-c", "x"));
                EXPECT_EQ(log.Count(LogLevel::Error), 1);
                EXPECT_FALSE(store->CommitBatch()) << "no batch is open any more";
                break;
            }
            // After Close there is no store to ask; that case is judged by the reopened file
            // alone.
            if (store) {
                EXPECT_FALSE(store->InBatch());
                EXPECT_EQ(store->LoadText("Library_L-a"), end == End::Commit ? "batch-a" : "old");
                EXPECT_TRUE(store->SaveText("after", "1")) << "the store goes on working";
            }
            if (end != End::RefusedRecord) {
                EXPECT_EQ(log.Count(LogLevel::Error), 0);
            }
            sqlite3_close_v2(watcher);
        }
        auto reopened = SaveStore::OpenFile(path);
        // Only Library_L-a was written by the batch alone, so it is "batch-a" after a commit and
        // "old" otherwise. The other three keys were last written by ordinary saves and are the
        // same after each ending.
        EXPECT_EQ(reopened->LoadText("Library_L-a"), end == End::Commit ? "batch-a" : "old");
        EXPECT_EQ(reopened->LoadText("Library_L-b"), "game-b");
        EXPECT_EQ(reopened->LoadText("Coins"), "55");
        EXPECT_EQ(reopened->LoadText("Streak"), "3");
        EXPECT_FALSE(reopened->HasKey("Library_L-c"));
    }
}

// A commit handed to another thread: the store goes on taking saves, answers reads of them at
// once, and writes them after the commit, in order, however the commit comes to its end. The
// commit is held by the test, so what is in flight does not depend on any thread's timing.
TEST(SaveStore, SavesMadeWhileACommitIsInFlightAreKeptAfterItWhateverEndsIt)
{
    enum class End
    {
        RunByItsThread, // the thread it was handed to runs it; the store takes it in later
        ReadOfTheBatch, // a read of a batch record waits for it, running it itself
        NewBatch,       // a new batch waits for it
        WaitedOnAnotherThread,
        Close, // the store closes (the game quits) before the work has started
    };
    const std::pair<End, const char*> ends[] = {{End::RunByItsThread, "run by its thread"},
                                                {End::ReadOfTheBatch, "read of the batch"},
                                                {End::NewBatch, "new batch"},
                                                {End::WaitedOnAnotherThread, "waited for on another thread"},
                                                {End::Close, "close"}};
    for (const auto& [end, name] : ends) {
        SCOPED_TRACE(name);
        TempFolder dir;
        const std::string path = dir.File("save.db");
        {
            auto store = SaveStore::OpenFile(path);
            std::function<void()> held;
            // The runner only keeps the work. Nothing is committed until the test calls held or
            // the store runs the work itself, and held is captured by reference, so it must
            // outlive each commit started here.
            store->SetCommitRunner([&](std::function<void()> work) { held = std::move(work); });
            ASSERT_TRUE(store->SaveText("Library_L-a", "old"));
            EXPECT_FALSE(store->StartCommit()) << "no batch is open";
            ASSERT_TRUE(store->BeginBatch());
            EXPECT_TRUE(store->AddToBatch("Library_L-a", "batch-a"));
            EXPECT_TRUE(store->AddToBatch("Library_L-b", "batch-b"));
            // Saved while the batch is open, so this 1 belongs to the commit that is about to
            // start.
            EXPECT_TRUE(store->SaveText("Coins", "1"));
            ASSERT_TRUE(store->StartCommit());
            ASSERT_TRUE(held);
            EXPECT_TRUE(store->CommitInFlight());
            EXPECT_FALSE(store->InBatch()) << "the batch is closed once its commit has started";
            // The commit's contents are fixed once it has started; a record added now is refused,
            // and Library_L-c must be absent later unless a second batch writes it.
            EXPECT_FALSE(store->AddToBatch("Library_L-c", "late"));

            // The game goes on saving: a newer text of a batch record, a newer one of a save of
            // the batch's time, a new key, and one key twice.
            EXPECT_TRUE(store->SaveText("Library_L-a", "game-a"));
            EXPECT_TRUE(store->SaveText("Coins", "2"));
            // Coins has now gone from 1 in the commit to 2 and then 3, and Streak goes from 3 to 4
            // on the next line. Written after the commit and in this order, they must end as 3 and
            // 4.
            EXPECT_TRUE(store->SaveMany({{"Streak", "3"}, {"Coins", "3"}}));
            EXPECT_TRUE(store->SaveInt("Streak", 4));
            EXPECT_EQ(store->LoadText("Library_L-a"), "game-a");
            EXPECT_EQ(store->LoadText("Coins"), "3");
            EXPECT_EQ(store->LoadInt("Streak"), 4);
            EXPECT_TRUE(store->HasKey("Streak"));
            EXPECT_TRUE(store->CommitInFlight()) << "reads of what was saved meanwhile do not wait";

            LogCapture log;
            switch (end) {
            case End::RunByItsThread:
                // Calling the work here plays the part of the other thread finishing, so the store
                // finds the commit done when it is next asked.
                held();
                EXPECT_FALSE(store->CommitInFlight());
                break;
            case End::ReadOfTheBatch:
                // Library_L-b was not saved again meanwhile, so its answer depends on the commit.
                // No thread is running the work, so a read that merely waited would hang; the
                // store has to run it itself.
                EXPECT_EQ(store->LoadText("Library_L-b"), "batch-b");
                EXPECT_FALSE(store->CommitInFlight());
                held(); // the thread comes to it late: it is done already
                break;
            case End::NewBatch:
                // Opening the second batch first brings the earlier commit to its end, along with
                // the saves waiting behind it. Its record is the reason Library_L-c exists in this
                // case only.
                EXPECT_TRUE(store->BeginBatch());
                EXPECT_TRUE(store->AddToBatch("Library_L-c", "second"));
                EXPECT_TRUE(store->CommitBatch());
                break;
            case End::WaitedOnAnotherThread: {
                // Either the worker or FinishCommit may get to the work first, and the result must
                // be the same both ways. The join is needed because destroying a thread that is
                // still joinable ends the program.
                std::thread worker(held);
                EXPECT_TRUE(store->FinishCommit());
                worker.join();
                break;
            }
            case End::Close:
                // The work has not run at this point, so closing has to carry out the commit and
                // then write the saves made meanwhile; the reopened file shows both.
                store.reset();
                break;
            }
            if (store) {
                EXPECT_FALSE(store->CommitInFlight());
                EXPECT_EQ(store->LoadText("Library_L-a"), "game-a");
                EXPECT_EQ(store->LoadText("Library_L-b"), "batch-b");
            }
            EXPECT_EQ(log.Count(LogLevel::Error), 0);
        }
        auto reopened = SaveStore::OpenFile(path);
        EXPECT_EQ(reopened->LoadText("Library_L-a"), "game-a") << "never written over by the batch";
        EXPECT_EQ(reopened->LoadText("Library_L-b"), "batch-b");
        EXPECT_EQ(reopened->LoadText("Coins"), "3");
        EXPECT_EQ(reopened->LoadText("Streak"), "4");
        EXPECT_EQ(reopened->HasKey("Library_L-c"), end == End::NewBatch);
    }
}

// Without a runner of its own, the commit goes to the run's jobs facility: on a worker with
// threads, at once inline; the run's queue counts it until its outcome is taken in.
TEST(SaveStore, ACommitStartedInARunEndsThroughItsJobsEitherWay)
{
    for (auto mode : {engine::Jobs::Mode::Threads, engine::Jobs::Mode::Inline}) {
        SCOPED_TRACE(mode == engine::Jobs::Mode::Threads ? "threads" : "inline");
        TempFolder dir;
        const std::string path = dir.File("save.db");
        {
            testing_support::HeadlessRun run(engine::LanguageId::English, path);
            // The mode has to be set before the commit starts, since it decides whether the work
            // goes to a worker or runs inside StartCommit.
            engine::Jobs::Of(run.Engine()).SetMode(mode);
            SaveStore& store = run.Store();
            ASSERT_TRUE(store.BeginBatch());
            // Two hundred records of 2000 bytes make a commit of about 400,000 bytes of text.
            for (int i = 0; i < 200; ++i)
                ASSERT_TRUE(store.AddToBatch("Library_L-" + std::to_string(i), std::string(2000, 'x')));
            ASSERT_TRUE(store.StartCommit());
            if (mode == engine::Jobs::Mode::Inline) {
                EXPECT_FALSE(store.CommitInFlight()) << "inline, the commit is done at once";
            }
            // With threads the commit may or may not be finished by now, and the save must be kept
            // in both situations.
            EXPECT_TRUE(store.SaveText("Coins", "9"));
            // Each step lets the run handle what the queue has ready, until it is idle. The
            // deadline turns a completion that never arrives into a failed test instead of a hang.
            for (Deadline deadline; !run.Engine().Queue().Idle();) {
                ASSERT_FALSE(deadline.Passed());
                run.Engine().Queue().WaitUntilReady(100);
                run.Step();
            }
            EXPECT_FALSE(store.CommitInFlight()) << "taken in by the job's completion";
        }
        auto reopened = SaveStore::OpenFile(path);
        // The first and the last record are enough to show that the batch arrived from end to end.
        for (const char* key : {"Library_L-0", "Library_L-199"}) {
            EXPECT_EQ(reopened->LoadText(key), std::string(2000, 'x')) << key;
        }
        EXPECT_EQ(reopened->LoadText("Coins"), "9");
    }
}

// A disk that fills up mid-run fails every save from then on. One error says so when it starts,
// one line when saving works again; a different failure in between is a streak of its own.
TEST(SaveStore, ASaveThatKeepsFailingLogsOnceWhenItStartsAndOnceWhenItEnds)
{
    TempFolder dir;
    const std::string path = dir.File("save.db");
    auto store = SaveStore::OpenFile(path);
    ASSERT_TRUE(store->SaveText("Settings", "{}"));
    // Triggers stand in for the disk: every write is refused with the message of a full disk, or
    // of some other failure.
    auto refuse = [&](const char* message) {
        // The trigger is set from a second connection while the store stays open; SQLite notices
        // the changed schema at the store's next statement.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // The old trigger goes first, so at most one exists and a null message just lets writes
        // through again. The message is pasted between single quotes and so must not contain one.
        std::string sql = "DROP TRIGGER IF EXISTS refuse;";
        if (message)
            sql += std::string("CREATE TRIGGER refuse BEFORE INSERT ON records BEGIN SELECT RAISE(ABORT, '") +
                   message + "'); END;";
        ASSERT_EQ(sqlite3_exec(other, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close_v2(other);
    };

    LogCapture log;
    refuse("database or disk is full");
    // Eighteen rounds: a pack record and the settings per round, one by one and many at once.
    for (int round = 0; round < 18; ++round) {
        // The key changes with each round but the cause does not, and it is the cause that makes a
        // streak: only Library_L-0 is named in the log.
        EXPECT_FALSE(store->SaveText("Library_L-" + std::to_string(round), "{}"));
        EXPECT_FALSE(store->SaveMany({{"Settings", "{}"}, {"RateApp.Count", "1"}}));
    }
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{"Save store: cannot save 'Library_L-0': database or disk is full"});
    EXPECT_EQ(log.Count(LogLevel::Info), 0) << "the streak has not ended";

    refuse(nullptr);
    // Clearing the capture leaves only the recovery line to compare.
    log.Clear();
    EXPECT_TRUE(store->SaveText("Library_L-0", "{}"));
    EXPECT_TRUE(store->SaveText("Library_L-1", "{}"));
    // Eighteen rounds of two calls make 36 attempts, so SaveMany counts as one however many
    // records it holds. The second successful save adds no line, because the streak is already
    // over.
    EXPECT_EQ(log.All(),
              std::vector<std::string>{"Save store: saving works again after 36 failed attempts in a "
                                       "row (database or disk is full)"});

    // Another streak, cut short by a failure of another kind: that one is reported at once.
    log.Clear();
    refuse("database or disk is full");
    EXPECT_FALSE(store->SaveText("a", "1"));
    EXPECT_FALSE(store->SaveText("b", "1"));
    refuse("disk I/O error");
    EXPECT_FALSE(store->SaveText("c", "1"));
    EXPECT_FALSE(store->SaveText("d", "1"));
    refuse(nullptr);
    EXPECT_TRUE(store->SaveText("e", "1"));
    // The failures of a and b make the first streak of 2. When c fails with another message, that
    // streak is closed with its own line before the new error is logged; c and d make the second
    // streak of 2, which e ends.
    EXPECT_EQ(log.All(),
              (std::vector<std::string>{
                  "Save store: cannot save 'a': database or disk is full",
                  "Save store: saving failed otherwise from then on after 2 failed attempts in a row "
                  "(database or disk is full)",
                  "Save store: cannot save 'c': disk I/O error",
                  "Save store: saving works again after 2 failed attempts in a row (disk I/O error)",
              }));
}

// A child saves numbered records and sends one byte after each save returns; the parent kills it
// after a random number of bytes and inspects the file. All fifty rounds use the same file, so
// each child also starts from what the previous kill left behind.
TEST(SaveStore, ASaveKilledAtAnyMomentLeavesAStoreThatOpensWithValuesThatWereWritten)
{
    TempFolder dir;
    std::string path = dir.File("save.db");
    std::mt19937 rng(12345);
    constexpr int kKeys = 5;
    for (int round = 0; round < 50; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child stays in this block until it is killed or leaves through _exit, so it never
        // reaches the parent's checks below.
        if (child == 0) {
            ::close(fds[0]);
            engine::Log::SetStderrEnabled(false);
            auto store = SaveStore::OpenFile(path);
            // Counting restarts at 1 in each round while the file keeps older values. A key can
            // therefore hold a larger n from an earlier round, and the checks below test a value
            // against itself and not against this round's count.
            for (int n = 1;; ++n) {
                // The length runs from 200 to 899 and can be worked out again from n; for n = 12
                // it is 212.
                std::string payload(200 + n % 700, 'p');
                store->SaveText("k" + std::to_string(n % kKeys),
                                "{\"n\":" + std::to_string(n) + ",\"pad\":\"" + payload + "\"}");
                // The byte is sent only after SaveText has returned, so a byte the parent reads
                // means a save that was completed.
                char tick = 1;
                if (::write(fds[1], &tick, 1) != 1)
                    ::_exit(0);
            }
        }
        ::close(fds[1]);
        // Waiting for the child: read a random number of acknowledged saves, then kill it.
        int wanted = std::uniform_int_distribution<int>(1, 400)(rng);
        int acknowledged = 0;
        char buf[64];
        while (acknowledged < wanted) {
            // Asking for no more than what is still wanted keeps the count from running past the
            // target. The child may be further ahead, since its bytes can wait in the pipe.
            ssize_t got =
                ::read(fds[0], buf, std::min<size_t>(sizeof buf, static_cast<size_t>(wanted - acknowledged)));
            // Zero would mean that the child is gone too early. That can be seen only because the
            // parent has closed its own copy of the writing end.
            ASSERT_GT(got, 0);
            acknowledged += static_cast<int>(got);
        }
        ::kill(child, SIGKILL);
        // Waiting makes sure the child is gone, and with it its locks on the database, before the
        // file is opened here.
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(fds[0]);

        LogCapture log;
        auto store = SaveStore::OpenFile(path);
        // Recovering from the journal after a kill is ordinary work for SQLite, so it must neither
        // log an error nor cause the file to be moved aside.
        ASSERT_EQ(log.Count(LogLevel::Error), 0) << "round " << round;
        ASSERT_TRUE(CorruptCopies(dir.Path()).empty());
        for (int k = 0; k < kKeys; ++k) {
            auto text = store->LoadText("k" + std::to_string(k));
            // A key can be missing in the early rounds: a child killed after one save may have
            // written k1 only.
            if (!text)
                continue;
            Written w;
            ASSERT_TRUE(engine::json::FromJson(*text, w).Clean()) << *text;
            // The value must belong to its key: n = 12 is stored under k2, since 12 % 5 is 2. A
            // payload of any other length than n calls for would be a damaged record.
            EXPECT_EQ(w.n % kKeys, k);
            EXPECT_EQ(w.pad, std::string(200 + w.n % 700, 'p'));
            EXPECT_GE(w.n, 1);
        }
        // Every acknowledged save of this run is on disk: the newest ones of each key at least.
        for (int n = std::max(1, acknowledged - kKeys + 1); n <= acknowledged; ++n) {
            // With 12 acknowledged saves, n runs from 8 to 12 and so touches k3, k4, k0, k1 and
            // k2; with 3 it runs from 1 to 3. Only presence is checked, because the child may have
            // overwritten these values before it died.
            auto text = store->LoadText("k" + std::to_string(n % kKeys));
            ASSERT_TRUE(text.has_value());
        }
    }
}
