#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace engine {

// Copies the write-ahead journal of one database file back into the file on a thread and a
// connection of its own, so that a frame never waits for the copy and its fsync. SQLite would
// otherwise do it inside the commit that crosses the journal's size limit, which after saving
// many records at once (the merge of the world votes) costs more than a frame. A passive
// checkpoint never blocks the game's own reads and writes, and leaves the durability of commits
// as it was.
class Checkpointer
{
public:
    // Journal pages after which a checkpoint is due (SQLite's own default).
    static constexpr int kPages = 1000;

    explicit Checkpointer(std::string path);
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;
    // Waits for a checkpoint in progress and closes the thread's connection.
    ~Checkpointer();

    // Installs the checkpointer on the game's connection; it is called after every commit there.
    void Attach(sqlite3* db);
    void Detach(sqlite3* db);

private:
    // Called by SQLite after every commit. The checkpoint runs inline, as SQLite's own does, only
    // when the thread cannot open its connection.
    static int OnCommit(void* self, sqlite3* db, const char*, int pages);
    void Request();
    void Run();

    std::string m_Path;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Requested = false;
    bool m_Stop = false;
    std::atomic<bool> m_Unavailable{false};
    std::thread m_Thread;
};

} // namespace engine
