#pragma once

#include "engine/json/Mapper.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The key-value save store: one SQLite database of key -> JSON text, WAL journal. Every save is
// one atomic statement, so a crash loses at most the write in flight. A damaged file is moved
// aside (never deleted) and the store starts empty.
class SaveStore
{
public:
    ~SaveStore();
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;

    // A store that lives in memory only; for tests and for when no file can be written.
    static std::unique_ptr<SaveStore> OpenInMemory();
    // The store in the given database file, created (owner read/write only) when missing. Never
    // null: when the file cannot be opened or created at all, an error is logged and the store
    // works in memory for this run; a file that can be read but not written (read-only file,
    // folder or disk) has its records read into that memory store, and is left untouched.
    static std::unique_ptr<SaveStore> OpenFile(const std::string& path);

    // The database file, or ":memory:".
    const std::string& Path() const { return m_Path; }
    bool IsPersistent() const { return m_Persistent; }

    bool HasKey(std::string_view key);
    // Writes the text under the key, replacing what was there. False (and one logged error) when
    // the write failed.
    bool SaveText(std::string_view key, std::string_view text);
    std::optional<std::string> LoadText(std::string_view key);
    std::vector<std::string> Keys();

    template <class T>
    bool Save(std::string_view key, const T& record)
    {
        return SaveText(key, json::ToJson(record));
    }
    // Fills the record from the key. False when the key is absent or its text cannot be read as a
    // record; then the record is left as it was and one warning names the key. Fields of the wrong
    // type keep their defaults, also with one warning.
    template <class T>
    bool Load(std::string_view key, T& record)
    {
        auto text = LoadText(key);
        if (!text)
            return false;
        T loaded = record;
        auto result = json::FromJson(*text, loaded);
        if (!result.ok) {
            WarnUnreadable(key, result.Describe());
            return false;
        }
        if (!result.problems.empty())
            WarnFields(key, result.Describe());
        record = std::move(loaded);
        return true;
    }

    bool SaveInt(std::string_view key, int32_t value);
    // The int under the key; `fallback` when absent or unreadable (with one warning).
    int32_t LoadInt(std::string_view key, int32_t fallback = 0);
    bool SaveBool(std::string_view key, bool value);
    bool LoadBool(std::string_view key, bool fallback = false);

    // Batches: while one is open, saves are held back and written together, in one transaction,
    // when the outermost batch commits. A deferred save serialises its record only at commit, so
    // a record saved many times inside a batch is serialised and written once, in its final state.
    void BeginBatch();
    bool CommitBatch();
    bool InBatch() const { return m_BatchDepth > 0; }
    void SaveDeferred(std::string_view key, std::function<std::string()> serialise);

private:
    SaveStore() = default;
    bool Prepare();
    bool Write(std::string_view key, std::string_view text);
    void WarnUnreadable(std::string_view key, const std::string& why);
    void WarnFields(std::string_view key, const std::string& why);

    struct Db;
    std::unique_ptr<Db> m_Db;
    std::string m_Path;
    bool m_Persistent = false;
    int m_BatchDepth = 0;
    std::map<std::string, std::function<std::string()>, std::less<>> m_Pending;
    std::vector<std::string> m_PendingOrder;
};

// Where the player's data lives: --data-dir, else $XDG_DATA_HOME/dualmind, else
// ~/.local/share/dualmind. Created (owner only) when missing.
class DataFolder
{
public:
    static std::string Resolve(const std::optional<std::string>& overridePath);
    // Creates the folder and its parents; false when it cannot be created.
    static bool Ensure(const std::string& path);
    static constexpr const char* DatabaseName = "save.db";
};

// The save store of the current run, for game code: the store installed on the current engine,
// or an in-memory one created on first use.
class SaveData
{
public:
    static SaveStore& Store();
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    template <class T>
    static bool Save(std::string_view key, const T& record)
    {
        return Store().Save(key, record);
    }
    template <class T>
    static bool Load(std::string_view key, T& record)
    {
        return Store().Load(key, record);
    }
    static bool SaveInt(std::string_view key, int32_t v) { return Store().SaveInt(key, v); }
    static int32_t LoadInt(std::string_view key, int32_t fallback = 0) { return Store().LoadInt(key, fallback); }
    static bool SaveBool(std::string_view key, bool v) { return Store().SaveBool(key, v); }
    static bool LoadBool(std::string_view key, bool fallback = false) { return Store().LoadBool(key, fallback); }
};

} // namespace engine
