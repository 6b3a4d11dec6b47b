#include "engine/save/SaveStore.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Copies the write-ahead journal back into the database file on a thread and a connection of its
// own, so that a frame never waits for the copy and its fsync. SQLite would otherwise do it inside
// the commit that crosses the journal's size limit, which after a large batch of saves (the merge
// of the world votes) costs more than a frame. A passive checkpoint never blocks the game's own
// reads and writes, and leaves the durability of commits as it was.
class Checkpointer
{
public:
    // Journal pages after which a checkpoint is due (SQLite's own default).
    static constexpr int kPages = 1000;

    explicit Checkpointer(std::string path) : m_Path(std::move(path)) {}
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;
    ~Checkpointer()
    {
        {
            std::lock_guard lock(m_Mutex);
            m_Stop = true;
        }
        m_Wake.notify_one();
        if (m_Thread.joinable())
            m_Thread.join();
    }

    // Called by SQLite on the game's connection after every commit. The checkpoint runs inline,
    // as SQLite's own does, only when the thread cannot open its connection.
    static int OnCommit(void* self, sqlite3* db, const char*, int pages)
    {
        if (pages < kPages)
            return SQLITE_OK;
        auto* checkpointer = static_cast<Checkpointer*>(self);
        if (checkpointer->m_Unavailable)
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        else
            checkpointer->Request();
        return SQLITE_OK;
    }

private:
    void Request()
    {
        {
            std::lock_guard lock(m_Mutex);
            m_Requested = true;
            if (!m_Thread.joinable())
                m_Thread = std::thread([this] { Run(); });
        }
        m_Wake.notify_one();
    }

    void Run()
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(m_Path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(db);
            m_Unavailable = true;
            return;
        }
        std::unique_lock lock(m_Mutex);
        for (;;) {
            m_Wake.wait(lock, [this] { return m_Requested || m_Stop; });
            if (m_Stop)
                break;
            m_Requested = false;
            lock.unlock();
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
        }
        lock.unlock();
        sqlite3_close_v2(db);
    }

    std::string m_Path;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Requested = false;
    bool m_Stop = false;
    std::atomic<bool> m_Unavailable{false};
    std::thread m_Thread;
};

} // namespace

struct SaveStore::Db
{
    sqlite3* handle = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* exists = nullptr;
    std::unique_ptr<Checkpointer> checkpointer;

    ~Db()
    {
        if (handle)
            sqlite3_wal_hook(handle, nullptr, nullptr);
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

namespace {

std::string UtcStamp()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// What opening an existing file found.
enum class Health
{
    Good,
    Damaged,
    Unavailable
};

Health Check(sqlite3* db, std::string& why)
{
    auto query = [&](const char* sql, std::string& first) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(st, 0);
                first = text ? reinterpret_cast<const char*>(text) : "";
                rc = SQLITE_OK;
            } else if (rc == SQLITE_DONE) {
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(st);
        return rc;
    };
    std::string result;
    int rc = query("PRAGMA quick_check", result);
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || (rc == SQLITE_OK && result != "ok")) {
        why = rc == SQLITE_OK ? "integrity check: " + result : sqlite3_errstr(rc);
        return Health::Damaged;
    }
    if (rc != SQLITE_OK) {
        why = sqlite3_errmsg(db);
        return Health::Unavailable;
    }
    // A database of ours holds the records table (or nothing yet); anything else is not ours.
    std::string tables, ours;
    query("SELECT count(*) FROM sqlite_schema WHERE type = 'table'", tables);
    query("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'records'", ours);
    if (tables != "0" && ours == "0") {
        why = "the database holds no save records table";
        return Health::Damaged;
    }
    if (ours != "0") {
        sqlite3_stmt* st = nullptr;
        int prc = sqlite3_prepare_v2(db, "SELECT key, value FROM records LIMIT 0", -1, &st, nullptr);
        sqlite3_finalize(st);
        if (prc != SQLITE_OK) {
            why = "the save records table has another layout";
            return Health::Damaged;
        }
    }
    return Health::Good;
}

bool MoveAside(const std::string& path, std::string& movedTo)
{
    std::string stamp = UtcStamp();
    std::string target = path + ".corrupt-" + stamp;
    for (int n = 1; fs::exists(target); ++n)
        target = path + ".corrupt-" + stamp + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec)
        return false;
    // The journal files belong to the damaged database; left in place they would be replayed
    // into the fresh one.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(path + suffix, ignored))
            fs::rename(path + suffix, target + suffix, ignored);
    }
    movedTo = target;
    return true;
}

// Whether this process may not write the file or its folder (permissions, a read-only mount).
bool NotWritable(const std::string& path)
{
    fs::path parent = fs::path(path).parent_path();
    return ::access(path.c_str(), W_OK) != 0 || ::access(parent.empty() ? "." : parent.c_str(), W_OK) != 0;
}

// The records of a database that cannot be written, read through a connection that takes the
// file as immutable: no journal, no shared memory and no lock is created next to it, so this works
// in a read-only folder. False when the file cannot be read as a save of ours.
bool ReadRecords(const std::string& path, std::vector<std::pair<std::string, std::string>>& records)
{
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
            static const char* hex = "0123456789ABCDEF";
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        } else {
            uri += static_cast<char>(c);
        }
    }
    uri += "?immutable=1";
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK;
    std::string why;
    ok = ok && Check(db, why) == Health::Good;
    sqlite3_stmt* st = nullptr;
    ok = ok &&
         sqlite3_prepare_v2(db, "SELECT key, value FROM records ORDER BY key", -1, &st, nullptr) == SQLITE_OK;
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto* key = sqlite3_column_text(st, 0);
        auto* value = sqlite3_column_text(st, 1);
        if (key)
            records.emplace_back(reinterpret_cast<const char*>(key),
                                 value ? std::string(reinterpret_cast<const char*>(value),
                                                     static_cast<size_t>(sqlite3_column_bytes(st, 1)))
                                       : std::string());
    }
    ok = ok && rc == SQLITE_DONE;
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return ok;
}

bool CreateOwnerOnly(const std::string& path)
{
    int fd = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

SaveStore::~SaveStore()
{
    if (m_BatchDepth > 0) {
        m_BatchDepth = 1;
        CommitBatch();
    }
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
        if (!NotWritable(path) || !ReadRecords(path, records))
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
        if (!existed && !CreateOwnerOnly(path))
            return fallback(std::string("the file cannot be created: ") + std::strerror(errno));

        std::unique_ptr<SaveStore> store(new SaveStore());
        store->m_Path = path;
        store->m_Persistent = true;
        store->m_Db = std::make_unique<Db>();
        int rc = sqlite3_open_v2(path.c_str(), &store->m_Db->handle, SQLITE_OPEN_READWRITE, nullptr);
        std::string why;
        Health health = Health::Unavailable;
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(store->m_Db->handle, 2000);
            health = Check(store->m_Db->handle, why);
        } else {
            why = store->m_Db->Error();
            health = (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) ? Health::Damaged : Health::Unavailable;
        }
        if (health == Health::Good && store->Prepare()) {
            // SQLite opens a write-protected file for reading without a word; every save would fail.
            if (sqlite3_db_readonly(store->m_Db->handle, "main") != 1)
                return store;
            store.reset();
            return readOnly("the file is read-only");
        }
        if (health == Health::Good) {
            // Opens and checks out but cannot take the journal or the table: a read-only file or
            // folder, most likely. Leave the file alone.
            int code = sqlite3_errcode(store->m_Db->handle);
            why = store->m_Db->Error();
            health =
                (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) ? Health::Damaged : Health::Unavailable;
        }
        store.reset();
        if (health == Health::Unavailable)
            return readOnly(why);
        if (attempt > 0)
            return fallback(why);

        std::string movedTo;
        if (!MoveAside(path, movedTo))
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
        sqlite3_wal_hook(db, &Checkpointer::OnCommit, m_Db->checkpointer.get());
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
    if (m_BatchDepth > 0 && m_Pending.find(key) != m_Pending.end())
        return true;
    sqlite3_stmt* st = m_Db->exists;
    if (!st)
        return false;
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_reset(st);
    return found;
}

bool SaveStore::Write(std::string_view key, std::string_view text)
{
    sqlite3_stmt* st = m_Db->upsert;
    if (!st) {
        Log::Error("Save store: cannot save '" + std::string(key) + "': the store is not open");
        return false;
    }
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        Log::Error("Save store: cannot save '" + std::string(key) + "': " + m_Db->Error());
        return false;
    }
    return true;
}

bool SaveStore::SaveText(std::string_view key, std::string_view text)
{
    if (m_BatchDepth > 0) {
        std::string copy(text);
        SaveDeferred(key, [copy] { return copy; });
        return true;
    }
    return Write(key, text);
}

void SaveStore::SaveDeferred(std::string_view key, std::function<std::string()> serialise)
{
    if (m_BatchDepth == 0) {
        Write(key, serialise());
        return;
    }
    auto it = m_Pending.find(key);
    if (it == m_Pending.end()) {
        m_Pending.emplace(std::string(key), std::move(serialise));
        m_PendingOrder.emplace_back(key);
    } else {
        it->second = std::move(serialise);
    }
}

std::optional<std::string> SaveStore::LoadText(std::string_view key)
{
    if (m_BatchDepth > 0)
        if (auto it = m_Pending.find(key); it != m_Pending.end())
            return it->second();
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

bool SaveStore::SaveInt(std::string_view key, int32_t value)
{
    return SaveText(key, std::to_string(value));
}

int32_t SaveStore::LoadInt(std::string_view key, int32_t fallback)
{
    auto text = LoadText(key);
    if (!text)
        return fallback;
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec != std::errc() || end != text->data() + text->size()) {
        WarnUnreadable(key, "not an integer");
        return fallback;
    }
    return value;
}

bool SaveStore::SaveBool(std::string_view key, bool value)
{
    return SaveText(key, value ? "true" : "false");
}

bool SaveStore::LoadBool(std::string_view key, bool fallback)
{
    auto text = LoadText(key);
    if (!text)
        return fallback;
    if (*text == "true")
        return true;
    if (*text == "false")
        return false;
    WarnUnreadable(key, "not a boolean");
    return fallback;
}

void SaveStore::BeginBatch()
{
    ++m_BatchDepth;
}

bool SaveStore::CommitBatch()
{
    if (m_BatchDepth == 0)
        return false;
    if (--m_BatchDepth > 0)
        return true;
    auto pending = std::move(m_Pending);
    auto order = std::move(m_PendingOrder);
    m_Pending.clear();
    m_PendingOrder.clear();
    if (order.empty())
        return true;
    bool ok = m_Db->Exec("BEGIN IMMEDIATE");
    for (const auto& key : order) {
        auto it = pending.find(key);
        if (it != pending.end() && !Write(key, it->second()))
            ok = false;
    }
    if (!m_Db->Exec("COMMIT")) {
        Log::Error("Save store: cannot commit a batch of saves: " + m_Db->Error());
        m_Db->Exec("ROLLBACK");
        return false;
    }
    return ok;
}

void SaveStore::WarnUnreadable(std::string_view key, const std::string& why)
{
    Log::Warning("Save store: record '" + std::string(key) + "' cannot be read (" + why +
                 "); it counts as absent");
}

void SaveStore::WarnFields(std::string_view key, const std::string& why)
{
    Log::Warning("Save store: record '" + std::string(key) + "' has fields of the wrong type (" + why +
                 "); they keep their defaults");
}

std::string DataFolder::Resolve(const std::optional<std::string>& overridePath)
{
    if (overridePath && !overridePath->empty())
        return *overridePath;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/')
        return std::string(xdg) + "/dualmind";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/dualmind";
    return ".dualmind";
}

bool DataFolder::Ensure(const std::string& path)
{
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return true;
    fs::create_directories(path, ec);
    if (ec)
        return false;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, ec);
    return true;
}

SaveStore& SaveData::Store()
{
    Engine* engine = Engine::Current();
    if (!engine) {
        static std::unique_ptr<SaveStore> detached = SaveStore::OpenInMemory();
        return *detached;
    }
    if (auto* store = engine->Service<SaveStore>())
        return *store;
    engine->SetService<SaveStore>(std::shared_ptr<SaveStore>(SaveStore::OpenInMemory()));
    return *engine->Service<SaveStore>();
}

} // namespace engine
