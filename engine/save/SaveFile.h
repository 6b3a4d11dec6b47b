#pragma once

#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace engine {

// What the save store does with the file itself before trusting it: judging whether an existing
// database is a sound save of ours, moving a damaged or foreign one aside (never deleting it),
// creating a new one for the owner only, and reading a save that cannot be written.
class SaveFile
{
public:
    // What opening an existing file found.
    enum class Health
    {
        Good,
        Damaged,
        Unavailable
    };

    // Judges an open connection: damaged (not a database, failing its integrity check, or a
    // database of something else), unavailable (cannot be read just now), or good.
    static Health Check(sqlite3* db, std::string& why);
    // Renames the file, and its journal files with it, to "<path>.corrupt-<UTC time>"; false when
    // it cannot be renamed. `movedTo` is the new name.
    static bool MoveAside(const std::string& path, std::string& movedTo);
    // Whether this process may not write the file or its folder (permissions, a read-only mount).
    static bool NotWritable(const std::string& path);
    // The records of a database that cannot be written, read through a connection that takes the
    // file as immutable: no journal, no shared memory and no lock is created next to it, so this
    // works in a read-only folder. False when the file cannot be read as a save of ours.
    static bool ReadRecords(const std::string& path,
                            std::vector<std::pair<std::string, std::string>>& records);
    // Creates an empty file readable and writable by its owner only.
    static bool CreateOwnerOnly(const std::string& path);
};

} // namespace engine
