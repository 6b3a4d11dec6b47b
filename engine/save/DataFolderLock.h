#pragma once

#include <memory>
#include <string>

namespace engine {

// The running game's claim on its data folder: an exclusive lock on a file in the folder, held for
// as long as this object lives. Two games writing one folder would each save their own whole
// settings record over the other's, and coins would be lost; the second one is told instead. The
// system drops the lock when the process ends in any way, so a crash leaves nothing stale behind.
class DataFolderLock
{
public:
    static constexpr const char* FileName = "dualmind.lock";

    enum class Outcome
    {
        Locked,    // this process holds the folder
        Held,      // another process holds it
        Unlockable // no lock file can be made (a read-only folder): nobody can write here anyway
    };

    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Tries to take the folder. `lock` is set when the outcome is Locked; `holder` names the
    // process that holds it when the outcome is Held (its ID, when the file tells it).
    static Outcome Acquire(const std::string& folder, std::unique_ptr<DataFolderLock>& lock,
                           std::string& holder);

private:
    explicit DataFolderLock(int fd) : m_Fd(fd) {}
    int m_Fd = -1;
};

} // namespace engine
