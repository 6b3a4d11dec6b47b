#include "engine/save/SaveStore.h"

#include "engine/core/Jobs.h"
#include "engine/core/Log.h"
#include "engine/save/Checkpointer.h"
#include "engine/save/DataFolder.h"
#include "engine/save/SaveFile.h"

#include <sqlite3.h>

#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

namespace engine {

namespace fs = std::filesystem;

struct SaveStore::Db
{
    sqlite3* handle = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* exists = nullptr;
    std::unique_ptr<Checkpointer> checkpointer;
    // The other saves made while a batch is open: written again on their own should the batch be
    // taken back. The last text of each key.
    std::map<std::string, std::string, std::less<>> besideBatch;

    ~Db()
    {
        if (handle && checkpointer)
            checkpointer->Detach(handle);
        // The checkpointer's connection goes first, so that closing the game's connection, the
        // last one, folds the journal into the file.
        checkpointer.reset();
        sqlite3_finalize(upsert);
        sqlite3_finalize(select);
        sqlite3_finalize(exists);
        if (handle)
            sqlite3_close_v2(handle);
    }
    std::string Error() const { return handle ? sqlite3_errmsg(handle) : "no database"; }
    bool Exec(const char* sql) const
    {
        return sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
};

// A commit handed to another thread. Whoever claims it first runs it: the thread it was handed
// to, or the store when it has to wait and the work has not started. Only the claimant touches
// the connection until the commit has ended.
struct SaveStore::Commit
{
    sqlite3* handle = nullptr;
    long records = 0;
    std::mutex mutex;
    std::condition_variable ended;
    bool claimed = false;
    bool done = false;
    bool ok = false;
    std::string why;

    void Run()
    {
        {
            std::lock_guard lock(mutex);
            if (claimed)
                return;
            claimed = true;
        }
        const bool committed = sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        std::string error = committed ? std::string() : std::string(sqlite3_errmsg(handle));
        // SQLite may have rolled the transaction back itself (a full disk).
        if (!committed && !sqlite3_get_autocommit(handle))
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
        {
            std::lock_guard lock(mutex);
            ok = committed;
            why = std::move(error);
            done = true;
        }
        ended.notify_all();
    }
    bool Ended()
    {
        std::lock_guard lock(mutex);
        return done;
    }
    void Wait()
    {
        Run();
        std::unique_lock lock(mutex);
        ended.wait(lock, [this] { return done; });
    }
};

SaveStore::~SaveStore()
{
    // Quitting waits for the commit in flight, and then keeps what was saved meanwhile.
    FinishCommit();
    AbandonBatch();
}

std::unique_ptr<SaveStore> SaveStore::OpenInMemory()
{
    std::unique_ptr<SaveStore> store(new SaveStore());
    store->m_Path = ":memory:";
    store->m_Db = std::make_unique<Db>();
    if (sqlite3_open_v2(":memory:", &store->m_Db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK ||
        !store->Prepare()) {
        Log::Error("Save store: cannot open an in-memory database: " + store->m_Db->Error());
    }
    return store;
}

std::unique_ptr<SaveStore> SaveStore::OpenFile(const std::string& path)
{
    auto fallback = [&](const std::string& why) {
        Log::Error("Save store: cannot use '" + path + "' (" + why +
                   "); progress of this run is kept in memory only");
        return OpenInMemory();
    };
    // A save the player cannot write (a read-only file, folder or disk) still shows its progress:
    // its records are read into memory, and the file is left exactly as it is.
    auto readOnly = [&](const std::string& why) {
        std::vector<std::pair<std::string, std::string>> records;
        if (!SaveFile::NotWritable(path) || !SaveFile::ReadRecords(path, records))
            return fallback(why);
        auto store = OpenInMemory();
        for (const auto& [key, value] : records)
            store->SaveText(key, value);
        Log::Error("Save store: cannot write '" + path + "' (" + why + "); read its " +
                   std::to_string(records.size()) + " records, progress of this run is kept in memory only");
        return store;
    };

    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && !DataFolder::Ensure(parent.string()))
        return fallback("its folder cannot be created");

    for (int attempt = 0; attempt < 2; ++attempt) {
        bool existed = fs::exists(path, ec);
        if (!existed && !SaveFile::CreateOwnerOnly(path))
            return fallback(std::string("the file cannot be created: ") + std::strerror(errno));

        std::unique_ptr<SaveStore> store(new SaveStore());
        store->m_Path = path;
        store->m_Persistent = true;
        store->m_Db = std::make_unique<Db>();
        int rc = sqlite3_open_v2(path.c_str(), &store->m_Db->handle, SQLITE_OPEN_READWRITE, nullptr);
        std::string why;
        SaveFile::Health health = SaveFile::Health::Unavailable;
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(store->m_Db->handle, 2000);
            health = SaveFile::Check(store->m_Db->handle, why);
        } else {
            why = store->m_Db->Error();
            health = (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) ? SaveFile::Health::Damaged
                                                                   : SaveFile::Health::Unavailable;
        }
        if (health == SaveFile::Health::Good && store->Prepare()) {
            // SQLite opens a write-protected file for reading without a word; every save would fail.
            if (sqlite3_db_readonly(store->m_Db->handle, "main") != 1)
                return store;
            store.reset();
            return readOnly("the file is read-only");
        }
        if (health == SaveFile::Health::Good) {
            // Opens and checks out but cannot take the journal or the table: a read-only file or
            // folder, most likely. Leave the file alone.
            int code = sqlite3_errcode(store->m_Db->handle);
            why = store->m_Db->Error();
            health = (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) ? SaveFile::Health::Damaged
                                                                       : SaveFile::Health::Unavailable;
        }
        store.reset();
        if (health == SaveFile::Health::Unavailable)
            return readOnly(why);
        if (attempt > 0)
            return fallback(why);

        std::string movedTo;
        if (!SaveFile::MoveAside(path, movedTo))
            return fallback("it is damaged (" + why + ") and cannot be moved aside");
        Log::Error("Save store: '" + path + "' is damaged (" + why + "); moved it to '" + movedTo +
                   "' and started a new save");
    }
    return fallback("unexpected");
}

bool SaveStore::Prepare()
{
    sqlite3* db = m_Db->handle;
    if (!db)
        return false;
    if (m_Persistent) {
        // WAL with NORMAL sync: a commit is durable against a crash of the process, and a power
        // loss can only lose the newest commits, never corrupt older ones.
        sqlite3_stmt* st = nullptr;
        std::string mode;
        if (sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            auto* text = sqlite3_column_text(st, 0);
            mode = text ? reinterpret_cast<const char*>(text) : "";
        }
        sqlite3_finalize(st);
        if (mode != "wal")
            return false;
        m_Db->Exec("PRAGMA synchronous=NORMAL");
        m_Db->checkpointer = std::make_unique<Checkpointer>(m_Path);
        m_Db->checkpointer->Attach(db);
    }
    if (!m_Db->Exec(
            "CREATE TABLE IF NOT EXISTS records (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)"))
        return false;
    return sqlite3_prepare_v2(db,
                              "INSERT INTO records (key, value) VALUES (?1, ?2) "
                              "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                              -1, &m_Db->upsert, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db, "SELECT value FROM records WHERE key = ?1", -1, &m_Db->select, nullptr) ==
               SQLITE_OK &&
           sqlite3_prepare_v2(db, "SELECT 1 FROM records WHERE key = ?1", -1, &m_Db->exists, nullptr) ==
               SQLITE_OK;
}

bool SaveStore::HasKey(std::string_view key)
{
    if (CommitInFlight()) {
        if (SavedMeanwhile(key))
            return true;
        FinishCommit();
    }
    sqlite3_stmt* st = m_Db->exists;
    if (!st)
        return false;
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_reset(st);
    return found;
}

bool SaveStore::WriteRow(std::string_view key, std::string_view text, std::string& why)
{
    sqlite3_stmt* st = m_Db->upsert;
    if (!st) {
        why = "the store is not open";
        return false;
    }
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        why = m_Db->Error();
    sqlite3_reset(st);
    return rc == SQLITE_DONE;
}

bool SaveStore::Write(std::string_view key, std::string_view text)
{
    if (CommitInFlight()) {
        // Written after the commit, in this order; failures are logged then.
        m_SavedMeanwhile.emplace_back(key, text);
        return true;
    }
    std::string why;
    if (InBatch())
        m_Db->besideBatch.insert_or_assign(std::string(key), std::string(text));
    if (!WriteRow(key, text, why)) {
        m_SaveFailures.Failed(why, "Save store: cannot save '" + std::string(key) + "': " + why);
        return false;
    }
    m_SaveFailures.Succeeded();
    return true;
}

bool SaveStore::SaveText(std::string_view key, std::string_view text)
{
    return Write(key, text);
}

std::optional<std::string> SaveStore::LoadText(std::string_view key)
{
    if (CommitInFlight()) {
        if (const std::string* text = SavedMeanwhile(key))
            return *text;
        FinishCommit();
    }
    sqlite3_stmt* st = m_Db->select;
    if (!st)
        return std::nullopt;
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::optional<std::string> result;
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        int size = sqlite3_column_bytes(st, 0);
        result = text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size))
                      : std::string();
    } else if (rc != SQLITE_DONE) {
        Log::Warning("Save store: cannot read '" + std::string(key) + "': " + m_Db->Error());
    }
    sqlite3_reset(st);
    return result;
}

std::vector<std::string> SaveStore::Keys()
{
    FinishCommit();
    std::vector<std::string> keys;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_Db->handle, "SELECT key FROM records ORDER BY key", -1, &st, nullptr) ==
        SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            if (auto* text = sqlite3_column_text(st, 0))
                keys.emplace_back(reinterpret_cast<const char*>(text));
    sqlite3_finalize(st);
    return keys;
}

bool SaveStore::SaveMany(const std::vector<std::pair<std::string, std::string>>& records)
{
    if (records.empty())
        return true;
    if (InBatch() || CommitInFlight()) {
        // Inside the open batch's transaction already, or waiting for the commit in flight; each
        // record is kept like any other save.
        bool all = true;
        for (const auto& [key, text] : records)
            all = Write(key, text) && all;
        return all;
    }
    auto fail = [&](const std::string& why) {
        m_SaveFailures.Failed(why, "Save store: cannot save " + std::to_string(records.size()) +
                                       " records: " + why);
        return false;
    };
    if (!m_Db->upsert)
        return fail("the store is not open");
    if (!m_Db->Exec("BEGIN IMMEDIATE"))
        return fail(m_Db->Error());
    std::string why;
    for (const auto& [key, text] : records) {
        if (!WriteRow(key, text, why)) {
            // What was written of this call is taken back whole.
            m_Db->Exec("ROLLBACK");
            return fail(why);
        }
    }
    if (!m_Db->Exec("COMMIT")) {
        why = m_Db->Error();
        m_Db->Exec("ROLLBACK");
        return fail(why);
    }
    m_SaveFailures.Succeeded();
    return true;
}

bool SaveStore::BeginBatch()
{
    FinishCommit();
    if (InBatch() || !m_Db->upsert)
        return false;
    if (!m_Db->Exec("BEGIN IMMEDIATE")) {
        m_SaveFailures.Failed(m_Db->Error(), "Save store: cannot begin a batch: " + m_Db->Error());
        return false;
    }
    m_Db->besideBatch.clear();
    m_BatchRecords = 0;
    return true;
}

bool SaveStore::AddToBatch(std::string_view key, std::string_view text)
{
    if (!InBatch())
        return false;
    std::string why;
    if (!WriteRow(key, text, why)) {
        m_SaveFailures.Failed(why, "Save store: cannot save " + std::to_string(m_BatchRecords + 1) +
                                       " records: " + why);
        RollBackBatch();
        return false;
    }
    ++m_BatchRecords;
    return true;
}

bool SaveStore::CommitBatch()
{
    if (!InBatch())
        return false;
    if (!m_Db->Exec("COMMIT")) {
        std::string why = m_Db->Error();
        m_SaveFailures.Failed(why, "Save store: cannot save " + std::to_string(m_BatchRecords) +
                                       " records: " + why);
        RollBackBatch();
        return false;
    }
    m_BatchRecords = -1;
    m_Db->besideBatch.clear();
    m_SaveFailures.Succeeded();
    return true;
}

void SaveStore::AbandonBatch()
{
    if (InBatch())
        RollBackBatch();
}

void SaveStore::RollBackBatch()
{
    // SQLite may have rolled the transaction back itself (a full disk); then this one fails
    // harmlessly.
    if (!sqlite3_get_autocommit(m_Db->handle))
        m_Db->Exec("ROLLBACK");
    m_BatchRecords = -1;
    auto beside = std::move(m_Db->besideBatch);
    m_Db->besideBatch.clear();
    for (const auto& [key, text] : beside)
        Write(key, text);
}

} // namespace engine

namespace engine {

bool SaveStore::StartCommit()
{
    if (!InBatch())
        return false;
    auto commit = std::make_shared<Commit>();
    commit->handle = m_Db->handle;
    commit->records = m_BatchRecords;
    m_BatchRecords = -1;
    m_Commit = commit;
    Jobs* jobs = m_CommitRunner ? nullptr : Jobs::Current();
    if (m_CommitRunner) {
        m_CommitRunner([commit] { commit->Run(); });
    } else if (jobs && sqlite3_threadsafe() != 0) {
        // The completion only takes in the outcome on the main thread; the store does the same at
        // its next call if that comes first.
        jobs->Run<bool>(
                [commit] {
                    commit->Run();
                    return true;
                },
                [this](bool&) { CommitInFlight(); }, m_Alive)
            .Detach();
    } else {
        commit->Run();
    }
    CommitInFlight();
    return true;
}

bool SaveStore::CommitInFlight()
{
    if (!m_Commit)
        return false;
    if (!m_Commit->Ended())
        return true;
    EndCommit();
    return false;
}

bool SaveStore::FinishCommit()
{
    if (!m_Commit)
        return true;
    m_Commit->Wait();
    return EndCommit();
}

const std::string* SaveStore::SavedMeanwhile(std::string_view key) const
{
    for (auto it = m_SavedMeanwhile.rbegin(); it != m_SavedMeanwhile.rend(); ++it)
        if (it->first == key)
            return &it->second;
    return nullptr;
}

bool SaveStore::EndCommit()
{
    std::shared_ptr<Commit> commit = std::move(m_Commit);
    m_Commit.reset();
    auto beside = std::move(m_Db->besideBatch);
    m_Db->besideBatch.clear();
    if (commit->ok) {
        m_SaveFailures.Succeeded();
    } else {
        m_SaveFailures.Failed(commit->why, "Save store: cannot save " + std::to_string(commit->records) +
                                               " records: " + commit->why);
        // The saves made while the batch was open went with it: written again on their own.
        for (const auto& [key, text] : beside)
            Write(key, text);
    }
    auto meanwhile = std::move(m_SavedMeanwhile);
    m_SavedMeanwhile.clear();
    for (const auto& [key, text] : meanwhile)
        Write(key, text);
    return commit->ok;
}

} // namespace engine
