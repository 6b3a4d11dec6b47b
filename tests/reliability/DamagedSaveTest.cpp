// The game started on a save folder that a crash, a disk, another program or the player has
// damaged: it starts, says in the log what it did, and never deletes the player's file.
#include "engine/core/Log.h"
#include "engine/save/SaveStore.h"
#include "game/Library/ContentLoader.h"
#include "game/Library/Database.h"
#include "game/RateApp/RateApp.h"
#include "game/Settings/Settings.h"
#include "game/Web/WebController.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::LogLevel;
using Quillmere::Library::Database;
using Quillmere::Library::Library;
using testing_support::HeadlessRun;
using testing_support::TempFolder;

namespace {

// Must stay above g_Catalogue, whose initial value is built from it: globals of one source file
// are initialised in the order they are defined.
const std::string kFixtureContent = std::string(DUALMIND_TEST_DATA) + "/content/good";
// The catalogue the runs load. A run as another user reads a copy that user can reach: the
// repository may lie in a folder only its owner can enter.
std::string g_Catalogue = kFixtureContent + "/catalogue.json";

// Binary mode keeps the bytes exact for the comparisons below. A file that cannot be opened reads
// as an empty string, not as an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // Replaces the whole content. The temporary stream closes at the end of the statement, so the
    // bytes are written out before the caller goes on.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string RandomBytes(size_t n, unsigned seed)
{
    // The generator's sequence is fixed by the standard for a given seed, so a failing run can be
    // repeated with the same damage.
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(random());
    return bytes;
}

// What a started game shows of the save: answered rounds per pack, coins, the rate counter.
struct Shown
{
    std::map<std::string, int> answered;
    int32_t coins = 0;
    int32_t rateCount = 0;
    bool rateDone = false;
    std::vector<engine::LogCapture::Line> log;
    bool persistent = false;
};

// Starts the game on the save file as a run does: the store, the catalogue restored from it, the
// settings and the rate prompt's counters. The statistics service is out of reach.
Shown StartGame(const std::string& saveFile, const std::function<void(Database&)>& play = {})
{
    // Set before the run begins and cleared after it ends, so that the dead address does not leak
    // into other tests of the process.
    Quillmere::Web::WebController::SetServiceBaseLinkOverride(
        "http://127.0.0.1:" + std::to_string(testing_support::LoopbackServer::UnusedPort()));
    Shown shown;
    {
        HeadlessRun run(engine::LanguageId::English, saveFile);
        auto content = Quillmere::Library::ContentLoader::LoadCatalogue(g_Catalogue);
        content.database->Load();
        // Coins and rate counter are read before `play`, the answered counts after it. A start
        // with Play on a fresh save therefore shows 25 coins although 7 are saved, but already
        // shows its two answers in L-first.
        shown.coins = Quillmere::Settings::Settings::Coins();
        auto* rate = Quillmere::RateApp::RateApp::Instance();
        shown.rateCount = rate->CountCurrent();
        shown.rateDone = rate->RateDone();
        if (play)
            play(*content.database);
        for (const auto& pack : content.database->Libraries())
            shown.answered[pack->ID()] = pack->RoundsNumberAnswered();
        // Copied out while the run still exists; the block then ends the run, so a caller can open
        // or damage the file once this function returns.
        shown.log = run.Log().Lines();
        shown.persistent = run.Store().IsPersistent();
    }
    Quillmere::Web::WebController::SetServiceBaseLinkOverride({});
    return shown;
}

// A save with progress: two rounds of the first pack and one of the second answered, coins spent,
// the rate counter advanced.
void Play(Database& database)
{
    // Leaves L-first at 2, L-second at 1 and other packs at 0, and writes a record for the
    // untouched packs too. The tests compare against these numbers, together with 7 coins and a
    // rate count of 3.
    for (const auto& pack : database.Libraries()) {
        int answer = pack->ID() == "L-first" ? 2 : pack->ID() == "L-second" ? 1 : 0;
        for (int i = 0; i < answer; ++i)
            pack->Rounds()[static_cast<size_t>(i)]->SetIsAnswered(true);
        pack->Save();
    }
    Quillmere::Settings::Settings::SetCoins(7);
    Quillmere::Settings::Settings::Save();
    // Adds to whatever count was loaded, so 3 is reached only from a fresh save. No save call
    // follows: the later runs rely on Increment storing the count itself.
    for (int i = 0; i < 3; ++i)
        Quillmere::RateApp::RateApp::Increment();
}

int Count(const std::vector<engine::LogCapture::Line>& log, LogLevel level)
{
    return static_cast<int>(
        std::count_if(log.begin(), log.end(), [&](const auto& l) { return l.level == level; }));
}

std::vector<fs::path> CorruptCopies(const std::string& folder)
{
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(folder)) {
        std::string name = e.path().filename().string();
        // A database moved aside may bring its SQLite side files along; skipping them makes one
        // moved save count as one copy.
        if (name.find(".corrupt-") != std::string::npos && !name.ends_with("-wal") && !name.ends_with("-shm"))
            found.push_back(e.path());
    }
    return found;
}

// Creates the file when it is missing, which the damage cases rely on after removing the save. A
// failed ASSERT leaves only this helper, not the calling test.
void Exec(const std::string& file, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Runs `body` in a child process as an ordinary user, for whom file permissions hold (they do not
// for root, which these tests may run as). The child's exit code is returned; -1 if it died.
// For the runs of one test, a copy of the fixture catalogue that any user can read.
class ReachableCatalogue
{
public:
    ReachableCatalogue()
    {
        // Without a recursive option this copies the files directly in the folder but not the
        // contents of its subfolders.
        fs::copy(kFixtureContent, m_Folder.File("content"));
        // Execute permission alone lets another user pass through to a path it knows, without
        // listing the folder.
        fs::permissions(m_Folder.Path(),
                        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        g_Catalogue = m_Folder.File("content") + "/catalogue.json";
    }
    // Later tests load the fixture itself again. The path is switched back before m_Folder is
    // destroyed, so it does not point into a folder that is gone.
    ~ReachableCatalogue() { g_Catalogue = kFixtureContent + "/catalogue.json"; }
    ReachableCatalogue(const ReachableCatalogue&) = delete;
    ReachableCatalogue& operator=(const ReachableCatalogue&) = delete;

private:
    TempFolder m_Folder;
};

// The child works on a copy of the process, so an EXPECT that fails in it does not reach the
// parent's results. `body` has to report through its return value, which must fit an exit code (0
// to 255); 100 stands for a failed change of user.
int AsOrdinaryUser(const std::string& owned, const std::function<int()>& body)
{
    constexpr uid_t kNobody = 65534;
    bool root = ::geteuid() == 0;
    // The files were made by root. Handing them to the new user makes the owner bits of the modes
    // under test, such as 0500, the ones that apply. Without root the process already is an
    // ordinary user.
    if (root) {
        EXPECT_EQ(::chown(owned.c_str(), kNobody, kNobody), 0);
        for (const auto& e : fs::recursive_directory_iterator(owned))
            EXPECT_EQ(::lchown(e.path().c_str(), kNobody, kNobody), 0);
    }
    pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: once the user ID is given up, the process may no longer change its
        // group.
        if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit code, and -1 keeps it from passing for a success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// Each case plays a save, pads it, damages it and starts the game twice more: once to see defaults
// and the file moved aside, once to see the replacement take new progress.
TEST(DamagedSaveFolder, ADamagedDatabaseIsMovedAsideWithOneErrorAndTheGameStartsAfresh)
{
    struct Case
    {
        const char* name;
        std::function<void(const std::string&)> damage;
    };
    // SQLite's header is the first 100 bytes of the file: a cut at 60 falls inside it, and noise
    // from byte 100 on leaves it whole. The two foreign databases are valid SQLite, so only their
    // tables give them away.
    const Case cases[] = {
        {"truncated inside its header", [](const std::string& p) { fs::resize_file(p, 60); }},
        {"truncated to half", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
        {"truncated by one page", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) - 4096); }},
        {"a database of another program",
         [](const std::string& p) {
             // Without the removal the new table would merely join the real records in the
             // player's save.
             fs::remove(p);
             Exec(p, "CREATE TABLE photos (id INTEGER PRIMARY KEY, data BLOB); INSERT INTO photos VALUES (1, "
                     "x'00ff')");
         }},
        {"a records table of another layout",
         [](const std::string& p) {
             fs::remove(p);
             Exec(p, "CREATE TABLE records (id INTEGER PRIMARY KEY, payload BLOB)");
         }},
        {"random bytes", [](const std::string& p) { WriteFile(p, RandomBytes(20000, 7)); }},
        {"random bytes after a good header",
         [](const std::string& p) {
             std::string bytes = ReadFile(p);
             // Needs a save longer than 100 bytes. The noise is exactly the remaining length, so
             // the file keeps its size and only its content is wrong.
             std::string noise = RandomBytes(bytes.size() - 100, 11);
             bytes.replace(100, noise.size(), noise);
             WriteFile(p, bytes);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        std::string save = dir.File("save.db");
        StartGame(save, Play);
        // Enough records for the file to span several pages.
        {
            // 60 records of 400 characters are 24000 bytes, more than five pages of 4096, so
            // cutting off one page or half the file still leaves something to open.
            auto store = engine::SaveStore::OpenFile(save);
            for (int i = 0; i < 60; ++i)
                store->SaveText("Library_L-old-" + std::to_string(i), std::string(400, 'o'));
        }
        // With a journal left over, damaging the main file alone would not damage the whole save.
        ASSERT_FALSE(fs::exists(save + "-wal")) << "the journal is folded in when the store closes";
        c.damage(save);
        // Taken after the damage: the copy moved aside must equal the damaged file, not the good
        // one.
        std::string players = ReadFile(save);

        Shown shown = StartGame(save);
        EXPECT_TRUE(shown.persistent);
        EXPECT_EQ(shown.answered,
                  (std::map<std::string, int>{{"L-first", 0}, {"L-second", 0}, {"L-third", 0}}));
        // 25 is the starting balance. Seeing the 7 that Play saved would mean that something of
        // the damaged file was still used.
        EXPECT_EQ(shown.coins, 25);
        EXPECT_EQ(shown.rateCount, 0);
        auto copies = CorruptCopies(dir.Path());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadFile(copies[0].string()), players) << "the player's file is kept byte for byte";
        ASSERT_EQ(Count(shown.log, LogLevel::Error), 1);
        for (const auto& line : shown.log)
            if (line.level == LogLevel::Error) {
                EXPECT_NE(line.text.find(save), std::string::npos) << line.text;
                EXPECT_NE(line.text.find(copies[0].string()), std::string::npos) << line.text;
            }

        // The fresh save works from here on.
        Shown again = StartGame(save, Play);
        EXPECT_EQ(Count(again.log, LogLevel::Error), 0);
        // A third start without Play shows that the second one's answers reached the disk and were
        // not just held in memory.
        EXPECT_EQ(StartGame(save).answered.at("L-first"), 2);
    }
}

TEST(DamagedSaveFolder, RecordsOfRandomBytesCountAsAbsentEachWithOneWarningAndTheRestLoads)
{
    TempFolder dir;
    std::string save = dir.File("save.db");
    StartGame(save, Play);
    const std::vector<std::string> damaged{"Library_L-second", "Settings", "RateApp.Count", "RateApp.Done"};
    {
        // Written through the store, so the database stays valid and just these four values are
        // unreadable. Seeds 1 to 4 give each record its own bytes.
        auto store = engine::SaveStore::OpenFile(save);
        unsigned seed = 1;
        for (const auto& key : damaged)
            store->SaveText(key, RandomBytes(300, seed++));
    }
    std::string before = ReadFile(save);

    Shown shown = StartGame(save);
    EXPECT_EQ(Count(shown.log, LogLevel::Error), 0);
    EXPECT_TRUE(CorruptCopies(dir.Path()).empty()) << "a bad record is no reason to move the file";
    EXPECT_EQ(shown.answered.at("L-first"), 2) << "the good record loads";
    EXPECT_EQ(shown.answered.at("L-second"), 0);
    EXPECT_EQ(shown.coins, 25);
    EXPECT_EQ(shown.rateCount, 0);
    EXPECT_FALSE(shown.rateDone);
    for (const auto& key : damaged) {
        int naming = 0;
        // The quotes around the key keep it from matching inside a longer name.
        for (const auto& line : shown.log)
            naming += line.level == LogLevel::Warning && line.text.find("'" + key + "'") != std::string::npos;
        EXPECT_EQ(naming, 1) << key;
    }
    // Together with the single warning found for each key, a total of 4 proves that nothing else
    // was complained about.
    EXPECT_EQ(Count(shown.log, LogLevel::Warning), static_cast<int>(damaged.size()));
}

TEST(DamagedSaveFolder, CountersAtTheEdgeOfTheirRangeStayThere)
{
    TempFolder dir;
    std::string save = dir.File("save.db");
    StartGame(save);
    {
        auto store = engine::SaveStore::OpenFile(save);
        store->SaveInt("RateApp.Count", INT32_MAX);
    }
    // The count shown is read before the increment, so the next check covers loading the limit.
    // Only the reopened store below shows that one more step left it at 2147483647 instead of
    // overflowing.
    Shown shown = StartGame(save, [](Database&) { Quillmere::RateApp::RateApp::Increment(); });
    EXPECT_EQ(shown.rateCount, INT32_MAX);
    auto store = engine::SaveStore::OpenFile(save);
    EXPECT_EQ(store->LoadInt("RateApp.Count"), INT32_MAX);
}

TEST(DamagedSaveFolder, AReadOnlyFolderOrFileShowsTheProgressWithOneErrorAndChangesNothing)
{
    struct Case
    {
        const char* name;
        mode_t folderMode;
        mode_t fileMode;
    };
    // Declared outside the loop because the first start at the end of the test needs the readable
    // copy as well.
    ReachableCatalogue reachable;
    // Mode 0500 lets the owner enter and read the folder but create nothing in it, not even a
    // journal; 0400 forbids writing to the save itself.
    const Case cases[] = {
        {"a read-only folder", 0500, 0600},
        {"a read-only file", 0700, 0400},
        {"a read-only file in a read-only folder", 0500, 0400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        std::string folder = dir.File("data");
        std::string save = folder + "/save.db";
        fs::create_directory(folder);
        StartGame(save, Play);
        ASSERT_FALSE(fs::exists(save + "-wal"));
        std::string players = ReadFile(save);
        ASSERT_EQ(::chmod(save.c_str(), c.fileMode), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);

        int code = AsOrdinaryUser(folder, [&] {
            Shown shown = StartGame(save, [](Database& db) {
                // The player plays on; the answers are kept for the run.
                db.Libraries()[2]->Rounds()[0]->SetIsAnswered(true);
                db.Libraries()[2]->Save();
            });
            // Saving L-third during the run cannot reach the disk either, and must not add a
            // second error to the one from the start.
            if (Count(shown.log, LogLevel::Error) != 1 || Count(shown.log, LogLevel::Warning) != 0)
                return 1;
            if (shown.answered.at("L-first") != 2 || shown.answered.at("L-second") != 1 || shown.coins != 7 ||
                shown.rateCount != 3)
                return 2;
            // The answered count is read after the play, so 1 shows the new answer living in
            // memory.
            if (shown.answered.at("L-third") != 1)
                return 3;
            return 0;
        });
        EXPECT_EQ(code, 0)
            << "1: not exactly one error logged; 2: the saved progress was not shown; 3: the run "
               "could not play on";
        ::chmod(folder.c_str(), 0700);
        // Equal bytes also prove that the answer given to L-third was not written.
        EXPECT_EQ(ReadFile(save), players) << "the player's file is untouched";
        EXPECT_TRUE(CorruptCopies(folder).empty());
        ::chmod(save.c_str(), 0600);
        EXPECT_EQ(StartGame(save).answered.at("L-first"), 2) << "and loads again once writable";
    }

    // A first start in a folder where no save can be created: defaults, one error, no file.
    TempFolder dir;
    std::string folder = dir.File("data");
    fs::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
    int code = AsOrdinaryUser(folder, [&] {
        Shown shown = StartGame(folder + "/save.db");
        return Count(shown.log, LogLevel::Error) == 1 && shown.coins == 25 &&
                       shown.answered.at("L-first") == 0
                   ? 0
                   : 1;
    });
    EXPECT_EQ(code, 0);
    // Checked while the folder is still read-only, so neither a save nor a leftover side file may
    // have appeared.
    EXPECT_TRUE(fs::is_empty(folder));
    ::chmod(folder.c_str(), 0700);
}
