/*
 * Keeps SQLite's write-ahead journal short without stalling commits. The commit hook gets the
 * journal's page count and, from kPages up, sets m_Requested under the mutex and wakes Run, on a
 * thread started by the first request. Run checkpoints with the mutex released, so a committing
 * thread never waits on it.
 */
#include "engine/save/Checkpointer.h"

#include <sqlite3.h>

namespace engine {

Checkpointer::Checkpointer(std::string path) : m_Path(std::move(path)) {}

Checkpointer::~Checkpointer()
{
    {
        std::lock_guard lock(m_Mutex);
        m_Stop = true;
    }
    m_Wake.notify_one();
    if (m_Thread.joinable())
        m_Thread.join();
}

void Checkpointer::Attach(sqlite3* db)
{
    sqlite3_wal_hook(db, &Checkpointer::OnCommit, this);
}

void Checkpointer::Detach(sqlite3* db)
{
    sqlite3_wal_hook(db, nullptr, nullptr);
}

int Checkpointer::OnCommit(void* self, sqlite3* db, const char*, int pages)
{
    if (pages < kPages)
        return SQLITE_OK;
    auto* checkpointer = static_cast<Checkpointer*>(self);
    if (checkpointer->m_Unavailable)
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    else
        checkpointer->Request();
    // Any other code would surface as an error of the statement that committed.
    return SQLITE_OK;
}

void Checkpointer::Request()
{
    {
        std::lock_guard lock(m_Mutex);
        m_Requested = true;
        if (!m_Thread.joinable())
            m_Thread = std::thread([this] { Run(); });
    }
    m_Wake.notify_one();
}

void Checkpointer::Run()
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
        // Cleared before the copy, so a request arriving during it causes another round, and
        // several such requests merge into one.
        m_Requested = false;
        lock.unlock();
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
    lock.unlock();
    sqlite3_close_v2(db);
}

} // namespace engine
