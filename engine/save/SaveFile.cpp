/*
 * Handles the database file around the store's normal use. Check sorts an open connection into
 * good, damaged or unavailable, and that difference matters because a damaged file can be moved
 * aside while an unavailable one should stay put. ReadRecords opens its own read-only connection
 * and passes it through the same Check before copying rows out. The other methods work on paths
 * alone and need no connection.
 */
#include "engine/save/SaveFile.h"

#include <sqlite3.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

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

} // namespace

SaveFile::Health SaveFile::Check(sqlite3* db, std::string& why)
{
    // Puts the first column of the first row in `first`. A row and an empty result both count as
    // SQLITE_OK, so any other code is a real error.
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
    // quick_check reports problems as rows of text, so a successful query can still mean damage. A
    // busy database gives another code and falls through to Unavailable.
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
    // The counts are compared as text: "0" tables is a new file and passes, while "3" tables with
    // "0" named records is foreign.
    if (tables != "0" && ours == "0") {
        why = "the database holds no save records table";
        return Health::Damaged;
    }
    if (ours != "0") {
        sqlite3_stmt* st = nullptr;
        // Preparing is enough to prove that both columns exist; no row is read.
        int prc = sqlite3_prepare_v2(db, "SELECT key, value FROM records LIMIT 0", -1, &st, nullptr);
        sqlite3_finalize(st);
        if (prc != SQLITE_OK) {
            why = "the save records table has another layout";
            return Health::Damaged;
        }
    }
    return Health::Good;
}

bool SaveFile::MoveAside(const std::string& path, std::string& movedTo)
{
    std::string stamp = UtcStamp();
    std::string target = path + ".corrupt-" + stamp;
    // The stamp has a resolution of one second, so a second move within it gets "-1" appended.
    for (int n = 1; fs::exists(target); ++n)
        target = path + ".corrupt-" + stamp + "-" + std::to_string(n);
    std::error_code ec;
    // The database goes first: if this fails, its journal files are still beside it.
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

bool SaveFile::NotWritable(const std::string& path)
{
    fs::path parent = fs::path(path).parent_path();
    // The folder counts too, since SQLite creates its journal files there. A bare file name has an
    // empty parent, which stands for ".".
    return ::access(path.c_str(), W_OK) != 0 || ::access(parent.empty() ? "." : parent.c_str(), W_OK) != 0;
}

bool SaveFile::ReadRecords(const std::string& path, std::vector<std::pair<std::string, std::string>>& records)
{
    std::string uri = "file:";
    for (unsigned char c : path) {
        // In a URI, '?' would start the parameters and '#' the fragment. Each such byte becomes
        // its hex code: '?' is 0x3F, so "%3F".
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
    // Each step runs only if the ones before succeeded; the cleanup at the end runs regardless, as
    // SQLite accepts null handles there.
    ok = ok &&
         sqlite3_prepare_v2(db, "SELECT key, value FROM records ORDER BY key", -1, &st, nullptr) == SQLITE_OK;
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto* key = sqlite3_column_text(st, 0);
        auto* value = sqlite3_column_text(st, 1);
        // The value is built with its byte count, so embedded zero bytes survive; a null value
        // becomes an empty string.
        if (key)
            records.emplace_back(reinterpret_cast<const char*>(key),
                                 value ? std::string(reinterpret_cast<const char*>(value),
                                                     static_cast<size_t>(sqlite3_column_bytes(st, 1)))
                                       : std::string());
    }
    // The loop also ends on a read error. Rows read before it stay in `records`, so a caller must
    // not use them after false.
    ok = ok && rc == SQLITE_DONE;
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return ok;
}

bool SaveFile::CreateOwnerOnly(const std::string& path)
{
    // The mode applies only on creation, and without O_TRUNC an existing file keeps its contents.
    int fd = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace engine
