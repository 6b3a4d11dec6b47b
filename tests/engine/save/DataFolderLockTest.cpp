/*
 * Two claims on one temporary folder show that the lock is exclusive, that the refused claimant is
 * told the holder's process id, and that destroying the holder frees the folder. A forked child
 * then claims a read-only folder and hands its outcome back as an exit code, because the parent's
 * test run cannot see checks made in the child.
 */
#include "engine/save/DataFolderLock.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

using engine::DataFolderLock;
using testing_support::TempFolder;

TEST(DataFolderLock, OneHolderAtATimeAndTheNextIsToldWhoHoldsIt)
{
    TempFolder folder;
    std::unique_ptr<DataFolderLock> first, second;
    std::string holder;
    ASSERT_EQ(DataFolderLock::Acquire(folder.Path(), first, holder), DataFolderLock::Outcome::Locked);
    ASSERT_NE(first, nullptr);
    std::string written;
    std::getline(std::ifstream(folder.File(DataFolderLock::FileName)), written);
    EXPECT_EQ(written, std::to_string(::getpid()));

    // A second open of the file is a second claim, even from this process.
    EXPECT_EQ(DataFolderLock::Acquire(folder.Path(), second, holder), DataFolderLock::Outcome::Held);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(holder, "process " + std::to_string(::getpid()));

    first.reset();
    EXPECT_EQ(DataFolderLock::Acquire(folder.Path(), second, holder), DataFolderLock::Outcome::Locked)
        << "the lock goes with its holder";
}

// A read-only folder, as an ordinary user meets it (the superuser's test runs the check as nobody).
TEST(DataFolderLock, AFolderWhereNoLockFileCanBeMadeIsNoObstacle)
{
    TempFolder folder;
    std::filesystem::permissions(
        folder.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                           std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    pid_t child = ::fork();
    // The child leaves through _exit on each path, so it neither carries on with the parent's
    // tests nor runs destructors on its copy of folder.
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        // The group is changed first, since a process that has given up root may no longer set it.
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(100);
        std::unique_ptr<DataFolderLock> lock;
        std::string holder;
        ::_exit(DataFolderLock::Acquire(folder.Path(), lock, holder) == DataFolderLock::Outcome::Unlockable
                    ? 0
                    : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Write permission comes back before the assertions, which may end the test early.
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
