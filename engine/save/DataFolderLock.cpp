/*
 * Claims a folder through a non-blocking flock on a file inside it, and keeps the descriptor open
 * in the returned object as the claim. The process ID in the file only serves the message to a
 * second process.
 */
#include "engine/save/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace engine {

DataFolderLock::~DataFolderLock()
{
    if (m_Fd >= 0)
        ::close(m_Fd); // closing the file releases the lock
}

DataFolderLock::Outcome DataFolderLock::Acquire(const std::string& folder,
                                                std::unique_ptr<DataFolderLock>& lock, std::string& holder)
{
    lock.reset();
    holder.clear();
    std::string path = folder + "/" + FileName;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // An existing file may be readable but not writable; flock works on a read-only descriptor
    // too.
    if (fd < 0)
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return Outcome::Unlockable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Read at once, because the calls below may change errno.
        bool held = errno == EWOULDBLOCK;
        if (held) {
            char text[32] = {};
            ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
            std::string pid = got > 0 ? std::string(text, static_cast<size_t>(got)) : std::string();
            while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' '))
                pid.pop_back();
            // "4242\n" gives "process 4242"; an empty or non-numeric text gives "another process".
            holder = pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos
                         ? "another process"
                         : "process " + pid;
        }
        ::close(fd);
        return held ? Outcome::Held : Outcome::Unlockable;
    }
    // The holder's ID, for the message the next one shows; the lock itself is what counts.
    std::string pid = std::to_string(::getpid()) + "\n";
    // Without the truncation, "99\n" written over "12345\n" would leave "99\n45\n".
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    lock.reset(new DataFolderLock(fd));
    return Outcome::Locked;
}

} // namespace engine
