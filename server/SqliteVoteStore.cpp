/*
 * Keeps vote totals per round and pack names in one SQLite database. Open does the setup in a
 * fixed order: check the schema version, set the journal mode, create the tables, prepare the
 * statements and note which file was opened. AddVotes and UpsertLibraries then take the mutex,
 * confirm that the path still leads to that file and store the whole batch in one transaction or
 * none of it. The load methods step their statements under the same mutex, which has to keep
 * threads apart because the connection is opened without SQLite's own locking.
 */
#include "server/SqliteVoteStore.h"

#include <sqlite3.h>

#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace stats {

namespace {

// Kept in the database's user_version, which is 0 in a new file. Open refuses a file with a higher
// number.
constexpr int SqliteSchemaVersion = 1;

// Every statement is prepared once; values only ever travel as bound parameters.
constexpr const char* SqliteSchemaSql = R"sql(
CREATE TABLE IF NOT EXISTS rounds (
    id          INTEGER PRIMARY KEY,
    l_id        TEXT    NOT NULL,
    r_id        TEXT    NOT NULL,
    votes_total INTEGER NOT NULL DEFAULT 0,
    votes_a     INTEGER NOT NULL DEFAULT 0,
    UNIQUE (l_id, r_id)
);
CREATE TABLE IF NOT EXISTS libraries (
    l_id    TEXT PRIMARY KEY,
    name_en TEXT NOT NULL,
    name_ru TEXT NOT NULL
);
)sql";

// Adds to the stored counts; excluded is the row that could not be inserted. A round with 10
// votes, 6 of them for A, plus a batch of 3 with 1 for A becomes 13 with 7.
constexpr const char* AddVotesSql =
    "INSERT INTO rounds (l_id, r_id, votes_total, votes_a) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (l_id, r_id) DO UPDATE SET votes_total = votes_total + excluded.votes_total, "
    "votes_a = votes_a + excluded.votes_a";
constexpr const char* UpsertLibrarySql =
    "INSERT INTO libraries (l_id, name_en, name_ru) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (l_id) DO UPDATE SET name_en = excluded.name_en, name_ru = excluded.name_ru";
constexpr const char* LoadRoundsSql = "SELECT l_id, r_id, votes_total, votes_a FROM rounds ORDER BY id";
constexpr const char* LoadLibrariesSql = "SELECT l_id, name_en, name_ru FROM libraries ORDER BY l_id";

std::string ColumnText(sqlite3_stmt* st, int column)
{
    // IDs may hold any valid UTF-8, NUL included, so the length comes from SQLite, not strlen.
    const auto* text = sqlite3_column_text(st, column);
    // Must follow sqlite3_column_text, which may convert the value to UTF-8 and so change its
    // length. A NULL column becomes an empty string.
    int bytes = sqlite3_column_bytes(st, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes))
                : std::string();
}

int BindText(sqlite3_stmt* st, int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's buffer need not outlive
    // the bind.
    return sqlite3_bind_text64(st, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

} // namespace

// Owns the connection and its statements. The statements are finalized before the connection
// closes, and finalizing a null one does nothing, so a Db that Open gave up on halfway is
// destroyed the same way.
struct SqliteVoteStore::Db
{
    sqlite3* handle = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* addVotes = nullptr;
    sqlite3_stmt* upsertLibrary = nullptr;
    sqlite3_stmt* loadRounds = nullptr;
    sqlite3_stmt* loadLibraries = nullptr;

    ~Db()
    {
        for (sqlite3_stmt* st : {begin, commit, rollback, addVotes, upsertLibrary, loadRounds, loadLibraries})
            sqlite3_finalize(st);
        if (handle)
            sqlite3_close_v2(handle);
    }

    // Describes the latest failure on this connection, so it has to be read before another SQLite
    // call, such as a rollback, replaces it.
    std::string Error() const { return handle ? sqlite3_errmsg(handle) : "no database"; }

    bool Prepare(const char* sql, sqlite3_stmt*& out)
    {
        return sqlite3_prepare_v3(handle, sql, -1, SQLITE_PREPARE_PERSISTENT, &out, nullptr) == SQLITE_OK;
    }

    // Runs a statement that returns no rows and resets it for the next use.
    bool Run(sqlite3_stmt* st)
    {
        // The code is saved first because the reset must also follow a failure, or the statement
        // could not be bound again.
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return rc == SQLITE_DONE;
    }

    // Runs `body` inside one immediate transaction; on failure everything is rolled back.
    template <class Body> StoreResult Transaction(Body&& body)
    {
        // BEGIN IMMEDIATE takes the write lock here, so a conflict with another process fails,
        // after the busy timeout, before a row is touched. Transactions do not nest: a BEGIN
        // inside `body` would fail.
        if (!Run(begin))
            return StoreResult::Failure("cannot start a transaction: " + Error());
        std::string why;
        if (!body(why)) {
            Run(rollback);
            return StoreResult::Failure(why);
        }
        if (!Run(commit)) {
            std::string error = "cannot commit: " + Error();
            // A failed COMMIT may leave the transaction open; it must not swallow the next batch.
            if (!sqlite3_get_autocommit(handle))
                Run(rollback);
            return StoreResult::Failure(error);
        }
        return {};
    }
};

SqliteVoteStore::~SqliteVoteStore() = default;

std::unique_ptr<SqliteVoteStore> SqliteVoteStore::Open(const std::string& path, std::string& error)
{
    std::unique_ptr<SqliteVoteStore> store(new SqliteVoteStore());
    store->m_Path = path;
    store->m_Db = std::make_unique<Db>();
    Db& db = *store->m_Db;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    // SQLite usually hands back a handle even when opening fails; it carries the message, and Db's
    // destructor closes it.
    if (sqlite3_open_v2(path.c_str(), &db.handle, flags, nullptr) != SQLITE_OK) {
        error = "cannot open database " + path + ": " + db.Error();
        return nullptr;
    }
    sqlite3_extended_result_codes(db.handle, 1);
    // Another process (a backup, an operator's shell) may hold a lock for a moment.
    sqlite3_busy_timeout(db.handle, 5000);

    auto exec = [&](const char* sql) {
        return sqlite3_exec(db.handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    auto fail = [&](const std::string& what) {
        error = what + " (" + path + "): " + db.Error();
        return nullptr;
    };

    // Opening does not read the file yet, so this first read exposes a file that is not a
    // database. It comes before the setup below, so a newer schema is refused before its tables or
    // settings are changed.
    sqlite3_stmt* version = nullptr;
    if (sqlite3_prepare_v2(db.handle, "PRAGMA user_version", -1, &version, nullptr) != SQLITE_OK)
        return fail("not a readable database");
    int found = sqlite3_step(version) == SQLITE_ROW ? sqlite3_column_int(version, 0) : -1;
    sqlite3_finalize(version);
    if (found < 0)
        return fail("not a readable database");
    if (found > SqliteSchemaVersion) {
        error = "database " + path + " was written by a newer version of the service (schema " +
                std::to_string(found) + ")";
        return nullptr;
    }

    // WAL lets readers (a backup, the sqlite3 shell) work beside the writer; FULL
    // makes every commit durable before the vote is acknowledged.
    if (!exec("PRAGMA journal_mode = WAL") || !exec("PRAGMA synchronous = FULL"))
        return fail("cannot set the journal mode");
    if (!exec(SqliteSchemaSql))
        return fail("cannot create the tables");
    // Recorded only after the tables exist: if the process stops in between, the file still says 0
    // and the next Open repeats the creation, which IF NOT EXISTS makes harmless.
    if (found < SqliteSchemaVersion &&
        !exec(("PRAGMA user_version = " + std::to_string(SqliteSchemaVersion)).c_str()))
        return fail("cannot record the schema version");

    // Preparing looks up the tables, so it has to come after their creation.
    if (!db.Prepare("BEGIN IMMEDIATE", db.begin) || !db.Prepare("COMMIT", db.commit) ||
        !db.Prepare("ROLLBACK", db.rollback) || !db.Prepare(AddVotesSql, db.addVotes) ||
        !db.Prepare(UpsertLibrarySql, db.upsertLibrary) || !db.Prepare(LoadRoundsSql, db.loadRounds) ||
        !db.Prepare(LoadLibrariesSql, db.loadLibraries))
        return fail("cannot prepare the statements");
    struct stat info
    {
    };
    // Device and inode identify the file itself rather than its name; CheckLocked compares them
    // before each batch is written.
    if (::stat(path.c_str(), &info) != 0)
        return fail("cannot find the database file");
    store->m_Device = info.st_dev;
    store->m_Inode = info.st_ino;
    return store;
}

std::string SqliteVoteStore::Describe() const
{
    return "sqlite " + m_Path;
}

// Counts committed batches of votes and of pack names; failed and empty ones do not count.
uint64_t SqliteVoteStore::Transactions() const
{
    std::lock_guard lock(m_Mutex);
    return m_Transactions;
}

// The caller must hold m_Mutex. An open file stays usable after its name is deleted or given to
// another file, so without this test writes could go on succeeding in a file that the path no
// longer reaches.
StoreResult SqliteVoteStore::CheckLocked() const
{
    struct stat info
    {
    };
    if (::stat(m_Path.c_str(), &info) != 0)
        return StoreResult::Failure("the database file " + m_Path + " was removed");
    if (info.st_dev != m_Device || info.st_ino != m_Inode)
        return StoreResult::Failure("the database file " + m_Path + " was replaced");
    if (::access(m_Path.c_str(), W_OK) != 0)
        return StoreResult::Failure("the database file " + m_Path + " is not writable");
    return {};
}

StoreResult SqliteVoteStore::Check()
{
    std::lock_guard lock(m_Mutex);
    return CheckLocked();
}

// Replaces the content of `out`. After a failure it holds the rows read up to then, so it is
// complete only on success.
StoreResult SqliteVoteStore::LoadRounds(std::vector<StoredRound>& out)
{
    std::lock_guard lock(m_Mutex);
    out.clear();
    sqlite3_stmt* st = m_Db->loadRounds;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        StoredRound round;
        round.key.libraryId = ColumnText(st, 0);
        round.key.roundId = ColumnText(st, 1);
        round.counts.votesTotal = sqlite3_column_int64(st, 2);
        round.counts.votesA = sqlite3_column_int64(st, 3);
        out.push_back(std::move(round));
    }
    // Ends the read even after an error, so the shared statement starts from the first row next
    // time.
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        return StoreResult::Failure("cannot read the rounds: " + m_Db->Error());
    return {};
}

// An empty batch succeeds without checking the file. A round may occur twice in a batch: adding 3
// and then 2 votes raises its total by 5.
StoreResult SqliteVoteStore::AddVotes(std::span<const RoundIncrement> batch)
{
    if (batch.empty())
        return {};
    std::lock_guard lock(m_Mutex);
    if (StoreResult usable = CheckLocked(); !usable)
        return usable;
    Db& db = *m_Db;
    StoreResult result = db.Transaction([&](std::string& why) {
        for (const RoundIncrement& inc : batch) {
            sqlite3_stmt* st = db.addVotes;
            BindText(st, 1, inc.key.libraryId);
            BindText(st, 2, inc.key.roundId);
            sqlite3_bind_int64(st, 3, inc.added.votesTotal);
            sqlite3_bind_int64(st, 4, inc.added.votesA);
            if (!db.Run(st)) {
                why = "cannot store votes: " + db.Error();
                return false;
            }
        }
        return true;
    });
    if (result)
        ++m_Transactions;
    return result;
}

// Packs missing from the list keep their stored names, and if an ID occurs twice the later entry
// wins.
StoreResult SqliteVoteStore::UpsertLibraries(std::span<const LibraryNames> libraries)
{
    if (libraries.empty())
        return {};
    std::lock_guard lock(m_Mutex);
    if (StoreResult usable = CheckLocked(); !usable)
        return usable;
    Db& db = *m_Db;
    StoreResult result = db.Transaction([&](std::string& why) {
        for (const LibraryNames& lib : libraries) {
            sqlite3_stmt* st = db.upsertLibrary;
            BindText(st, 1, lib.id);
            BindText(st, 2, lib.nameEn);
            BindText(st, 3, lib.nameRu);
            if (!db.Run(st)) {
                why = "cannot store pack names: " + db.Error();
                return false;
            }
        }
        return true;
    });
    if (result)
        ++m_Transactions;
    return result;
}

StoreResult SqliteVoteStore::LoadLibraries(std::vector<LibraryNames>& out)
{
    std::lock_guard lock(m_Mutex);
    out.clear();
    sqlite3_stmt* st = m_Db->loadLibraries;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        out.push_back({ColumnText(st, 0), ColumnText(st, 1), ColumnText(st, 2)});
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        return StoreResult::Failure("cannot read the pack names: " + m_Db->Error());
    return {};
}

} // namespace stats
