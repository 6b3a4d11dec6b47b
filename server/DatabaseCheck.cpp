/*
 * Checks a vote database and, when it is damaged, copies what can still be read into a new one.
 * Run first asks SQLite for an integrity check, then scans the rounds and the packs row by row,
 * keeping in memory the rows that pass the validation rules. If everything passed, nothing is
 * written; otherwise the kept rows go into a fresh store at the target path. The result is 0 for a
 * sound file or the help text, 1 after a recovery, and 2 when the arguments are wrong or a step
 * fails.
 */
#include "server/DatabaseCheck.h"

#include "server/SqliteVoteStore.h"
#include "server/Validation.h"
#include "server/VoteWriter.h"

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace stats {

namespace {

std::string Text(sqlite3_stmt* st, int column)
{
    // The text is fetched before its size because the fetch may convert the value, and the size
    // has to be that of the converted text. A NULL column becomes an empty string.
    const auto* text = sqlite3_column_text(st, column);
    int bytes = sqlite3_column_bytes(st, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes))
                : std::string();
}

struct Reader
{
    sqlite3* db = nullptr;
    ~Reader()
    {
        // A failed open can still leave a handle that has to be closed, so the test is on the
        // pointer and not on how the open went.
        if (db)
            sqlite3_close_v2(db);
    }

    // Reads the rows of `sql` (which takes the last row ID read as ?1 and returns it first),
    // stepping past rows that cannot be read. Returns false when rows were skipped.
    template <class Row> bool Scan(const char* sql, Row&& row, size_t& skipped)
    {
        bool clean = true;
        sqlite3_int64 last = -1;
        int failures = 0;
        // Limits failures in a row, not in total: each row that is read sets the count back to 0.
        // Without a limit, a table that fails at every step would keep the loop going.
        while (failures < 1000) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
                return false;
            sqlite3_bind_int64(st, 1, last);
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                // Noted before the row is judged, so a row that breaks the rules is not read again
                // when a later failure restarts the query.
                last = sqlite3_column_int64(st, 0);
                failures = 0;
                if (!row(st))
                    ++skipped, clean = false;
            }
            sqlite3_finalize(st);
            if (rc == SQLITE_DONE)
                return clean;
            // A damaged page: carry on after the row that could not be read.
            clean = false;
            ++skipped;
            // With 7 as the last ID read, a failure moves this to 8 and the next query asks for
            // IDs above 8, so row 8 is given up. In a gap between IDs, several rounds may pass
            // before the damaged row is behind.
            ++last;
            ++failures;
        }
        return false;
    }
};

} // namespace

int DatabaseCheck::Run(const std::vector<std::string_view>& args, std::ostream& out, std::ostream& err)
{
    std::string path;
    std::string target;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option given last, with no value after it, falls through to the unknown option error.
        // When an option is repeated, its last value counts.
        if ((args[i] == "--db" || args[i] == "--out") && i + 1 < args.size()) {
            (args[i] == "--db" ? path : target) = std::string(args[i + 1]);
            ++i;
        } else if (args[i] == "--help") {
            out << "usage: dualmind-stats check --db PATH [--out FILE]\n";
            return 0;
        } else {
            err << "dualmind-stats check: unknown option " << args[i]
                << " (usage: check --db PATH [--out FILE])\n";
            return 2;
        }
    }
    if (path.empty()) {
        err << "dualmind-stats check: --db PATH is required\n";
        return 2;
    }
    if (target.empty())
        target = path + ".recovered";
    std::error_code ec;
    // With the error code overload a failed lookup does not throw; it is reported like a file that
    // is not there.
    if (!std::filesystem::exists(path, ec)) {
        err << "dualmind-stats check: " << path << " does not exist\n";
        return 2;
    }

    Reader reader;
    if (sqlite3_open_v2(path.c_str(), &reader.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        err << "dualmind-stats check: cannot open " << path << ": " << sqlite3_errmsg(reader.db) << "\n";
        return 2;
    }
    bool sound = true;
    std::string problem;
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(reader.db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) {
            sound = false;
            problem = sqlite3_errmsg(reader.db);
        } else {
            // A sound database answers with the single row "ok"; otherwise the rows describe
            // problems, and the first one is enough for the report. The error message is taken
            // before the statement is finalized.
            int rc = sqlite3_step(st);
            if (rc != SQLITE_ROW || Text(st, 0) != "ok") {
                sound = false;
                problem = rc == SQLITE_ROW ? Text(st, 0) : sqlite3_errmsg(reader.db);
            }
            sqlite3_finalize(st);
        }
    }

    std::vector<RoundIncrement> rounds;
    std::vector<LibraryNames> packs;
    size_t skipped = 0;
    bool roundsClean = reader.Scan(
        "SELECT id, l_id, r_id, votes_total, votes_a FROM rounds WHERE id > ?1 ORDER BY id",
        [&](sqlite3_stmt* st) {
            RoundIncrement round{{Text(st, 1), Text(st, 2)},
                                 {sqlite3_column_int64(st, 3), sqlite3_column_int64(st, 4)}};
            // A refused row is counted by Scan and left out of the recovery. Votes for A above the
            // total are refused, for example 6 of 5, as is a total above the writer's own limit.
            if (CheckId("L_ID", round.key.libraryId) || CheckId("R_ID", round.key.roundId) ||
                round.added.votesTotal < 0 || round.added.votesA < 0 ||
                round.added.votesA > round.added.votesTotal ||
                round.added.votesTotal > VoteWriter::MaxVotesPerRound)
                return false;
            rounds.push_back(std::move(round));
            return true;
        },
        skipped);
    // Runs even when the rounds had failures, so that both tables are recovered as far as
    // possible; skipped adds up over the two scans.
    bool packsClean = reader.Scan(
        "SELECT rowid, l_id, name_en, name_ru FROM libraries WHERE rowid > ?1 ORDER BY rowid",
        [&](sqlite3_stmt* st) {
            LibraryNames names{Text(st, 1), Text(st, 2), Text(st, 3)};
            if (CheckId("L_ID", names.id) || !IsValidUtf8(names.nameEn) || !IsValidUtf8(names.nameRu))
                return false;
            packs.push_back(std::move(names));
            return true;
        },
        skipped);
    // All three are needed: the integrity check knows nothing of the rules for IDs and counts, and
    // a file that fails it may still have rows that all read well.
    if (sound && roundsClean && packsClean) {
        out << path << ": ok; " << rounds.size() << " rounds, " << packs.size() << " packs\n";
        return 0;
    }
    // What the integrity check reported takes precedence; the row count is the reason only when it
    // found nothing.
    if (problem.empty())
        problem = std::to_string(skipped) + " rows cannot be read or break the rules";

    // The counts are handed over as increments, so the target has to be a new file: in one already
    // holding votes they would come on top.
    if (std::filesystem::exists(target, ec)) {
        err << "dualmind-stats check: " << path << " is damaged (" << problem << "), and " << target
            << " exists already; give another with --out\n";
        return 2;
    }
    std::string error;
    auto recovered = SqliteVoteStore::Open(target, error);
    if (!recovered) {
        err << "dualmind-stats check: " << error << "\n";
        return 2;
    }
    if (StoreResult stored = recovered->AddVotes(rounds); !stored) {
        err << "dualmind-stats check: " << stored.error << "\n";
        return 2;
    }
    if (StoreResult stored = recovered->UpsertLibraries(packs); !stored) {
        err << "dualmind-stats check: " << stored.error << "\n";
        return 2;
    }
    out << path << ": damaged (" << problem << "); " << rounds.size() << " rounds and " << packs.size()
        << " packs recovered into " << target << ", " << skipped << " rows left out\n";
    // Distinct from 0 even though the recovery worked, so a calling script can tell that the
    // checked file itself is damaged.
    return 1;
}

} // namespace stats
