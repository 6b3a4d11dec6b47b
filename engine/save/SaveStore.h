#pragma once

#include "engine/core/FailureStreak.h"
#include "engine/json/Mapper.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

    template <class T> bool Save(std::string_view key, const T& record)
    {
        return SaveText(key, json::ToJson(record));
    }
    // Fills the record from the key. False when the key is absent or its text cannot be read as a
    // record; then the record is left as it was and one warning names the key. Fields of the wrong
    // type keep their defaults, also with one warning.
    template <class T> bool Load(std::string_view key, T& record)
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

    // Writes every (key, text) pair in one transaction: all of them, or none when any write fails
    // (then one logged error and false). A key listed twice ends with its last text. For callers
    // that change many records at once (the merge of the world votes), so that they commit once.
    bool SaveMany(const std::vector<std::pair<std::string, std::string>>& records);

    // A batch too large to write inside one frame: one transaction held open across calls, its
    // records added a few at a time and committed at once, all of them or none. Saves made while
    // it is open (SaveText and the rest) join the same transaction, are visible to reads at once
    // and reach the disk with the commit; when the batch is abandoned or fails, they are written
    // again on their own, so that only the batch's records are taken back. Closing the store with
    // a batch open abandons it.
    // False (nothing begun) when a batch is open already or the store cannot start one.
    bool BeginBatch();
    // Writes one record of the open batch. On failure the whole batch is taken back (one logged
    // error) and false returned; no batch is open after that.
    bool AddToBatch(std::string_view key, std::string_view text);
    // Commits the open batch; false (one logged error) when it could not be, and then nothing of
    // it is kept.
    bool CommitBatch();
    // Takes the open batch back, if any; the store's other saves since it began are kept.
    void AbandonBatch();
    bool InBatch() const { return m_BatchRecords >= 0; }

    // Commits the open batch as CommitBatch does, without making the caller wait: the commit runs
    // on a thread of the run's jobs facility (at once where the facility runs jobs inline, where
    // there is no run, and in the page) and this returns. The batch is closed from then on. Until
    // the commit has ended the store goes on taking saves: they are kept in memory, read back from
    // there, and written in the order they were made once it has ended, after the batch, so that
    // nothing saved meanwhile is lost or written over by an older text. A read of a key not saved
    // meanwhile, a new batch and closing the store wait for the commit to end.
    // False (nothing started) when no batch is open.
    bool StartCommit();
    // True while the commit started last is still running. The first call of the store after it
    // has ended (this one or any other) writes what was saved meanwhile.
    bool CommitInFlight();
    // Waits for the commit in flight, if any, and writes what was saved meanwhile. False when that
    // commit failed: then, as with CommitBatch, nothing of its batch is kept and one error is logged.
    bool FinishCommit();

    // Where a commit started by StartCommit runs: given its work, starts it on any thread, or keeps
    // it. Work that has not started when the store has to wait for it is done by the store itself,
    // so work dropped unrun is never waited for. For tests that hold a commit in flight; unset, it
    // goes to the jobs facility.
    using CommitRunner = std::function<void(std::function<void()> work)>;
    void SetCommitRunner(CommitRunner runner) { m_CommitRunner = std::move(runner); }

private:
    SaveStore() = default;
    bool Prepare();
    // One row written, or why not; nothing logged.
    bool WriteRow(std::string_view key, std::string_view text, std::string& why);
    bool Write(std::string_view key, std::string_view text);
    void WarnUnreadable(std::string_view key, const std::string& why);
    void WarnFields(std::string_view key, const std::string& why);
    // Ends the open batch with a rollback and writes the saves made meanwhile again.
    void RollBackBatch();
    // The text saved under the key while a commit is in flight, or null.
    const std::string* SavedMeanwhile(std::string_view key) const;
    // After the commit in flight has ended: its outcome taken in, then the saves made meanwhile
    // written. False when it failed.
    bool EndCommit();

    struct Db;
    std::unique_ptr<Db> m_Db;
    std::string m_Path;
    bool m_Persistent = false;
    // A disk that fills up fails every save from then on: one error when it starts, one line when
    // saving works again.
    FailureStreak m_SaveFailures{"Save store: saving"};
    // Records written by the open batch, or -1 when none is open.
    long m_BatchRecords = -1;

    // The commit in flight (StartCommit), shared with the thread that runs it, and the saves made
    // while it runs, in order.
    struct Commit;
    std::shared_ptr<Commit> m_Commit;
    std::vector<std::pair<std::string, std::string>> m_SavedMeanwhile;
    CommitRunner m_CommitRunner;
    // Held while the store exists: a commit's completion on the main thread looks for it.
    std::shared_ptr<char> m_Alive = std::make_shared<char>();
};

} // namespace engine
