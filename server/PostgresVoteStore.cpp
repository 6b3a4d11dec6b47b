#include "server/PostgresVoteStore.h"

#include <libpq-fe.h>

#include <cstdio>
#include <map>
#include <regex>

namespace stats {

namespace {

// 2: each round records the transaction that last changed it, for the change feed.
// 3: the counts are kept per writer slot (dualmind_counts), so instances never wait for each other.
// 4: each batch lists the rounds it changed in dualmind_changes, and the counts lose their index on
//    the changing transaction.
constexpr int SchemaVersion = 4;

// Every vote batch notifies this channel in its own transaction, so a listener hears of it only
// once it is committed.
constexpr const char* ChangeChannel = "dualmind_votes";

// Instances that start together would race each other's CREATE ... IF NOT EXISTS (which is not
// atomic in PostgreSQL); one lock, held to the end of this transaction, lets them take turns.
//
// A round's counts are the sums of its rows in dualmind_counts, one row per writer slot. Each
// instance's writer holds a slot of its own while it is connected, so two instances voting on the
// same round update different rows: a row lock is held until the commit is on disk, and with one
// row per round every instance's commit would wait for the others'. The rounds' own count columns
// are those of schema 2; whatever is in them is moved into slot 0 here (nothing, after the first
// start on schema 3).
//
// The change feed finds the rounds other instances changed in dualmind_changes, one row per batch.
// The counts rows carry no index on anything a batch changes: PostgreSQL can then write a row's new
// version on its own page without touching an index (a heap-only update, for which the pages are
// kept half empty), where an indexed changed_by made every vote add index entries that every
// later lookup of the row had to step over.
constexpr const char* SchemaSql = R"sql(
SELECT pg_advisory_xact_lock(5071237);
CREATE TABLE IF NOT EXISTS dualmind_schema (version INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS dualmind_rounds (
    id          BIGSERIAL PRIMARY KEY,
    l_id        BYTEA  NOT NULL,
    r_id        BYTEA  NOT NULL,
    votes_total BIGINT NOT NULL DEFAULT 0,
    votes_a     BIGINT NOT NULL DEFAULT 0,
    UNIQUE (l_id, r_id)
);
ALTER TABLE dualmind_rounds ADD COLUMN IF NOT EXISTS changed_by xid8 NOT NULL DEFAULT pg_current_xact_id();
CREATE INDEX IF NOT EXISTS dualmind_rounds_changed_by ON dualmind_rounds (changed_by);
CREATE TABLE IF NOT EXISTS dualmind_counts (
    round_id    BIGINT  NOT NULL,
    slot        INTEGER NOT NULL,
    votes_total BIGINT  NOT NULL DEFAULT 0,
    votes_a     BIGINT  NOT NULL DEFAULT 0,
    changed_by  xid8    NOT NULL DEFAULT pg_current_xact_id(),
    PRIMARY KEY (round_id, slot)
);
DROP INDEX IF EXISTS dualmind_counts_changed_by;
ALTER TABLE dualmind_counts SET (fillfactor = 50);
CREATE TABLE IF NOT EXISTS dualmind_changes (
    changed_by xid8     NOT NULL DEFAULT pg_current_xact_id(),
    round_ids  BIGINT[] NOT NULL
);
CREATE INDEX IF NOT EXISTS dualmind_changes_changed_by ON dualmind_changes (changed_by);
INSERT INTO dualmind_counts (round_id, slot, votes_total, votes_a)
    SELECT id, 0, votes_total, votes_a FROM dualmind_rounds WHERE votes_total <> 0 OR votes_a <> 0
    ON CONFLICT (round_id, slot) DO UPDATE SET votes_total = dualmind_counts.votes_total + excluded.votes_total,
        votes_a = dualmind_counts.votes_a + excluded.votes_a, changed_by = pg_current_xact_id();
UPDATE dualmind_rounds SET votes_total = 0, votes_a = 0 WHERE votes_total <> 0 OR votes_a <> 0;
CREATE TABLE IF NOT EXISTS dualmind_libraries (
    l_id    BYTEA PRIMARY KEY,
    name_en TEXT NOT NULL,
    name_ru TEXT NOT NULL
);
)sql";

// A writer slot no other connected writer holds: a session lock, let go when the connection ends.
// Slots only keep writers apart; any slot counts correctly, so when all are taken one is shared.
constexpr const char* ClaimSlotSql =
    "SELECT s FROM generate_series(0, 1023) AS s WHERE pg_try_advisory_lock(5071238, s) LIMIT 1";

// A batch is one transaction of two statements, sent together (pipeline mode) and committed once
// both have answered. New rounds get their IDs in the order of the batch, so they are listed in
// the order first voted, but are inserted in the order of their keys: two instances creating the
// same rounds at once then wait for each other in one order, never in a cycle. A round another
// instance creates at the same moment is simply there.
constexpr const char* AddRoundsSql =
    "INSERT INTO dualmind_rounds (id, l_id, r_id) "
    "SELECT id, l, r FROM (SELECT nextval('dualmind_rounds_id_seq') AS id, l, r FROM "
    "(SELECT l, r FROM unnest($1::bytea[], $2::bytea[]) WITH ORDINALITY AS batch (l, r, n) "
    "WHERE NOT EXISTS (SELECT 1 FROM dualmind_rounds d WHERE d.l_id = batch.l AND d.r_id = batch.r) "
    "ORDER BY n) AS fresh) AS numbered ORDER BY l, r "
    "ON CONFLICT (l_id, r_id) DO NOTHING";
// The second statement sees every round, the first statement's and any committed meanwhile (each
// statement has a snapshot of its own). Its rows are locked in the order of the rounds' IDs. A
// round of the batch that it does not find would be a NULL round_id, which the table refuses: the
// statement, and with it the whole batch, then fails rather than commit some of its votes, so the
// COMMIT can follow in the same round trip.
// The same statement records the batch's rounds for the change feed.
constexpr const char* AddCountsSql =
    "WITH up AS (INSERT INTO dualmind_counts (round_id, slot, votes_total, votes_a) "
    "SELECT r.id, $5::integer, b.t, b.a FROM unnest($1::bytea[], $2::bytea[], $3::bigint[], $4::bigint[]) "
    "AS b (l, r, t, a) LEFT JOIN dualmind_rounds r ON r.l_id = b.l AND r.r_id = b.r ORDER BY r.id "
    "ON CONFLICT (round_id, slot) DO UPDATE SET votes_total = dualmind_counts.votes_total + "
    "excluded.votes_total, votes_a = dualmind_counts.votes_a + excluded.votes_a RETURNING round_id), "
    "logged AS (INSERT INTO dualmind_changes (round_ids) SELECT array_agg(round_id) FROM up) "
    "SELECT count(*) FROM up";
// The others hear of committed batches by a notification of its own, sent after the commit and
// at most every NotifyInterval. A transaction that notifies holds a lock that every other
// notifying transaction in the cluster waits for until its commit is on disk, so notifying from
// the batches themselves made every instance's commits wait in one line. It need not wait for
// the disk either: a notification lost in a crash costs a follower half a second, nothing else.
constexpr const char* NotifySql =
    "BEGIN; SET LOCAL synchronous_commit = off; SELECT pg_notify('dualmind_votes', ''); COMMIT";
constexpr std::chrono::milliseconds NotifyInterval{20};
// Rounds changed by any transaction that was not yet committed when the previous read took its
// snapshot: every such transaction has an ID at or above that snapshot's xmin. The first column
// is the xmin of this read's snapshot, the mark for the next; the outer joins yield it even when
// no round changed. Without a mark, every round.
constexpr const char* ChangedRoundsSql =
    "SELECT pg_snapshot_xmin(pg_current_snapshot())::text, r.l_id, r.r_id, s.t, s.a "
    "FROM (SELECT 1) AS one LEFT JOIN (SELECT round_id, sum(votes_total) AS t, sum(votes_a) AS a "
    "FROM dualmind_counts WHERE $1::xid8 IS NULL OR round_id IN (SELECT unnest(round_ids) FROM "
    "dualmind_changes WHERE changed_by >= $1::xid8) GROUP BY round_id) AS s ON true LEFT JOIN "
    "dualmind_rounds r ON r.id = s.round_id ORDER BY r.id";
// A batch's entry in dualmind_changes is needed only until every follower has read past it. The
// feed removes entries of transactions that had ended when it read a minute earlier (below that
// read's xmin), and a follower that has not read for half a minute reads every round instead, so
// no follower misses an entry.
constexpr const char* PruneChangesSql = "DELETE FROM dualmind_changes WHERE changed_by < $1::xid8";
constexpr std::chrono::seconds ChangesKept{60};
constexpr std::chrono::seconds StaleFollower{30};
// The two statements of a batch are prepared once per connection: a batch then costs the server
// no parsing or planning.
constexpr const char* AddRoundsName = "dualmind_add_rounds";
constexpr const char* AddCountsName = "dualmind_add_counts";
constexpr const char* UpsertLibrariesSql =
    "INSERT INTO dualmind_libraries (l_id, name_en, name_ru) "
    "SELECT * FROM unnest($1::bytea[], $2::text[], $3::text[]) "
    "ON CONFLICT (l_id) DO UPDATE SET name_en = excluded.name_en, name_ru = excluded.name_ru";

struct Result
{
    PGresult* result = nullptr;
    explicit Result(PGresult* r) : result(r) {}
    ~Result() { PQclear(result); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    bool Ok() const
    {
        ExecStatusType status = PQresultStatus(result);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }
};

// An array literal of bytea values in hex ({"\\x6162",...}): every byte survives, whatever it is.
std::string ByteaArray(const std::vector<const std::string*>& values)
{
    static const char* hex = "0123456789abcdef";
    std::string out = "{";
    for (size_t i = 0; i < values.size(); ++i) {
        out += i ? ",\"\\\\x" : "\"\\\\x";
        for (unsigned char c : *values[i]) {
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
        out.push_back('"');
    }
    return out + "}";
}

// An array literal of text values: quoted, with quotes and backslashes escaped.
std::string TextArray(const std::vector<const std::string*>& values)
{
    std::string out = "{";
    for (size_t i = 0; i < values.size(); ++i) {
        out += i ? ",\"" : "\"";
        for (char c : *values[i]) {
            if (c == '"' || c == '\\')
                out.push_back('\\');
            out.push_back(c);
        }
        out.push_back('"');
    }
    return out + "}";
}

std::string IntArray(const std::vector<int64_t>& values)
{
    std::string out = "{";
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + std::to_string(values[i]);
    return out + "}";
}

std::string Bytes(PGresult* result, int row, int column)
{
    size_t length = 0;
    unsigned char* raw =
        PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(result, row, column)), &length);
    if (!raw)
        return {};
    std::string out(reinterpret_cast<const char*>(raw), length);
    PQfreemem(raw);
    return out;
}

} // namespace

struct PostgresVoteStore::Connection
{
    PGconn* conn = nullptr;
    bool prepared = false;
    ~Connection()
    {
        if (conn)
            PQfinish(conn);
    }
    std::string Error() const
    {
        std::string message = conn ? PQerrorMessage(conn) : "no connection";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        return message;
    }
};

bool PostgresVoteStore::Names(const std::string& where)
{
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

std::string PostgresVoteStore::Redacted(const std::string& conninfo)
{
    // postgresql://user:secret@host/db -> postgresql://user:***@host/db; password=... likewise.
    std::string out =
        std::regex_replace(conninfo, std::regex(R"(^(postgres(?:ql)?://[^:/@?]*):[^@/?]*@)"), "$1:***@");
    out = std::regex_replace(out, std::regex(R"(([?&]password=)[^&]*)"), "$1***");
    return out;
}

// Three connections commit side by side: enough that a commit waiting for the disk does not hold
// up the next batch, few enough for many instances on one server.
constexpr int WriterConnections = 3;

PostgresVoteStore::PostgresVoteStore()
{
    for (int i = 0; i < WriterConnections; ++i)
        m_Lanes.push_back(std::make_unique<Lane>());
}

PostgresVoteStore::~PostgresVoteStore() = default;

std::unique_ptr<PostgresVoteStore> PostgresVoteStore::Open(const std::string& conninfo, std::string& error)
{
    std::unique_ptr<PostgresVoteStore> store(new PostgresVoteStore());
    store->m_Conninfo = conninfo;
    // A server that does not answer must not hold the writer for long.
    if (conninfo.find("connect_timeout=") == std::string::npos)
        store->m_Conninfo +=
            std::string(conninfo.find('?') == std::string::npos ? "?" : "&") + "connect_timeout=5";
    Lane& lane = *store->m_Lanes[0];
    std::lock_guard lock(lane.mutex);
    if (StoreResult connected = store->ConnectedLocked(lane); !connected) {
        error = connected.error;
        return nullptr;
    }
    PGconn* conn = lane.connection->conn;
    Result schema(PQexec(conn, SchemaSql));
    if (!schema.Ok()) {
        error = "cannot create the tables in " + Redacted(conninfo) + ": " + lane.connection->Error();
        return nullptr;
    }
    Result version(PQexec(conn, "SELECT max(version) FROM dualmind_schema"));
    if (!version.Ok()) {
        error = "cannot read the schema version: " + lane.connection->Error();
        return nullptr;
    }
    int found = PQgetisnull(version.result, 0, 0) ? 0 : std::atoi(PQgetvalue(version.result, 0, 0));
    if (found > SchemaVersion) {
        error = "database " + Redacted(conninfo) + " was written by a newer version of the service (schema " +
                std::to_string(found) + ")";
        return nullptr;
    }
    if (found < SchemaVersion) {
        Result set(PQexec(
            conn, ("INSERT INTO dualmind_schema (version) VALUES (" + std::to_string(SchemaVersion) + ")")
                      .c_str()));
        if (!set.Ok()) {
            error = "cannot record the schema version: " + lane.connection->Error();
            return nullptr;
        }
    }
    return store;
}

StoreResult PostgresVoteStore::ConnectedLocked(Lane& lane)
{
    uint64_t failures = m_Failures.load();
    if (lane.connection && PQstatus(lane.connection->conn) == CONNECTION_OK && lane.failures == failures)
        return {};
    auto now = std::chrono::steady_clock::now();
    if (now < lane.nextAttempt)
        return StoreResult::Failure("the database connection is lost; reconnecting");
    auto fresh = std::make_unique<Connection>();
    fresh->conn = PQconnectdb(m_Conninfo.c_str());
    if (!fresh->conn || PQstatus(fresh->conn) != CONNECTION_OK) {
        std::string why = fresh->Error();
        lane.nextAttempt = now + lane.backoff;
        lane.backoff = std::min<std::chrono::milliseconds>(lane.backoff * 2, std::chrono::seconds(5));
        if (!lane.connection)
            lane.connection = std::move(fresh);
        return StoreResult::Failure("cannot connect to " + Redacted(m_Conninfo) + ": " + why);
    }
    // "relation already exists, skipping" and the like are not for the service's log.
    PQsetNoticeProcessor(
        fresh->conn, [](void*, const char*) {}, nullptr);
    // The change feed's read runs ten times a second; workers started for it would cost more than
    // they save.
    Result serial(PQexec(fresh->conn, "SET max_parallel_workers_per_gather = 0"));
    if (!serial.Ok()) {
        lane.connection = std::move(fresh);
        return FailedLocked(lane, "cannot set up the connection");
    }
    Result slot(PQexec(fresh->conn, ClaimSlotSql));
    if (!slot.Ok()) {
        lane.connection = std::move(fresh);
        return FailedLocked(lane, "cannot claim a writer slot");
    }
    lane.slot = PQntuples(slot.result) == 1 ? std::atoi(PQgetvalue(slot.result, 0, 0)) : 0;
    lane.backendPid = PQbackendPID(fresh->conn);
    lane.connection = std::move(fresh);
    lane.failures = failures;
    lane.backoff = std::chrono::milliseconds(100);
    return {};
}

StoreResult PostgresVoteStore::FailedLocked(Lane& lane, const std::string& what)
{
    std::string why = what + ": " + lane.connection->Error();
    // The connection's state is not to be trusted after a failure (a server that went away is not
    // always noticed at once), so the next call connects afresh.
    lane.connection.reset();
    lane.nextAttempt = std::chrono::steady_clock::now();
    m_Failures.fetch_add(1);
    return StoreResult::Failure(why);
}

std::string PostgresVoteStore::Describe() const
{
    return "postgresql " + Redacted(m_Conninfo);
}

StoreResult PostgresVoteStore::Check()
{
    Lane& lane = *m_Lanes[0];
    std::lock_guard lock(lane.mutex);
    return ConnectedLocked(lane);
}

StoreResult PostgresVoteStore::LoadRounds(std::vector<StoredRound>& out)
{
    Lane& lane = *m_Lanes[0];
    std::lock_guard lock(lane.mutex);
    out.clear();
    if (StoreResult connected = ConnectedLocked(lane); !connected)
        return connected;
    // Every round, and the mark from which the change feed goes on.
    if (!ReadChangedLocked(nullptr, out))
        return FailedLocked(lane, "cannot read the rounds");
    return {};
}

bool PostgresVoteStore::ReadChangedLocked(const char* mark, std::vector<StoredRound>& out)
{
    const char* values[] = {mark};
    Result rows(PQexecParams(m_Lanes[0]->connection->conn, ChangedRoundsSql, 1, nullptr, values, nullptr,
                             nullptr, 0));
    if (!rows.Ok() || PQntuples(rows.result) < 1)
        return false;
    int count = PQntuples(rows.result);
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (PQgetisnull(rows.result, i, 1))
            continue;
        out.push_back(
            {{Bytes(rows.result, i, 1), Bytes(rows.result, i, 2)},
             {std::atoll(PQgetvalue(rows.result, i, 3)), std::atoll(PQgetvalue(rows.result, i, 4))}});
    }
    m_ChangeMark = PQgetvalue(rows.result, 0, 0);
    m_LastGoodRead = std::chrono::steady_clock::now();
    return true;
}

bool PostgresVoteStore::ListeningLocked()
{
    if (m_Listener && PQstatus(m_Listener->conn) == CONNECTION_OK)
        return true;
    auto now = std::chrono::steady_clock::now();
    if (now < m_NextListen)
        return false;
    m_NextListen = now + std::chrono::seconds(1);
    auto fresh = std::make_unique<Connection>();
    fresh->conn = PQconnectdb(m_Conninfo.c_str());
    if (!fresh->conn || PQstatus(fresh->conn) != CONNECTION_OK)
        return false;
    PQsetNoticeProcessor(
        fresh->conn, [](void*, const char*) {}, nullptr);
    Result listen(PQexec(fresh->conn, (std::string("LISTEN ") + ChangeChannel).c_str()));
    if (!listen.Ok())
        return false;
    m_Listener = std::move(fresh);
    // Whatever was committed before the listener was up is found by the read that follows.
    m_Notified = true;
    return true;
}

void PostgresVoteStore::HearFeedLocked()
{
    if (!ListeningLocked())
        return;
    if (!PQconsumeInput(m_Listener->conn)) {
        m_Listener.reset();
        m_Notified = true;
        return;
    }
    while (PGnotify* notify = PQnotifies(m_Listener->conn)) {
        // This instance's own batches are in its snapshot already.
        bool own = false;
        for (const auto& lane : m_Lanes)
            own = own || notify->be_pid == lane->backendPid.load();
        m_Notified = m_Notified || !own;
        PQfreemem(notify);
    }
}

bool PostgresVoteStore::ChangesWaiting()
{
    std::lock_guard feed(m_FeedMutex);
    HearFeedLocked();
    // A notification can be lost with its connection, or never sent by an instance that stopped
    // right after a commit; a read every half second covers that.
    return m_Notified ||
           std::chrono::steady_clock::now() - m_LastChangeRead >= std::chrono::milliseconds(500);
}

StoreResult PostgresVoteStore::ChangedRounds(std::vector<StoredRound>& out)
{
    out.clear();
    Lane& lane = *m_Lanes[0];
    std::lock_guard lock(lane.mutex);
    std::unique_lock feed(m_FeedMutex);
    HearFeedLocked();
    auto now = std::chrono::steady_clock::now();
    if (!m_Notified && now - m_LastChangeRead < std::chrono::milliseconds(500))
        return {};
    m_LastChangeRead = now;
    m_Notified = false;
    feed.unlock();
    if (StoreResult connected = ConnectedLocked(lane); !connected)
        return connected;
    // A follower away for longer than the change entries are surely kept reads every round.
    bool stale = now - m_LastGoodRead > StaleFollower;
    if (!ReadChangedLocked(stale ? nullptr : m_ChangeMark.c_str(), out)) {
        out.clear();
        std::lock_guard again(m_FeedMutex);
        m_Notified = true;
        return FailedLocked(lane, "cannot read the changed rounds");
    }
    if (now - m_LastPrune >= ChangesKept) {
        if (!m_PruneMark.empty()) {
            const char* values[] = {m_PruneMark.c_str()};
            Result pruned(PQexecParams(lane.connection->conn, PruneChangesSql, 1, nullptr, values, nullptr,
                                       nullptr, 0));
            if (!pruned.Ok())
                return FailedLocked(lane, "cannot remove old change entries");
        }
        m_PruneMark = m_ChangeMark;
        m_LastPrune = now;
    }
    return {};
}

StoreResult PostgresVoteStore::AddVotes(std::span<const RoundIncrement> batch)
{
    if (batch.empty())
        return {};
    std::vector<const std::string*> packs;
    std::vector<const std::string*> rounds;
    std::vector<int64_t> totals;
    std::vector<int64_t> answersA;
    for (const RoundIncrement& inc : batch) {
        packs.push_back(&inc.key.libraryId);
        rounds.push_back(&inc.key.roundId);
        totals.push_back(inc.added.votesTotal);
        answersA.push_back(inc.added.votesA);
    }
    std::string params[] = {ByteaArray(packs), ByteaArray(rounds), IntArray(totals), IntArray(answersA)};
    // A free connection, the feed's own last; when all are busy (more callers than writers), the
    // second one's turn.
    Lane* lane = nullptr;
    std::unique_lock<std::mutex> lock;
    for (size_t i = 1; i <= m_Lanes.size() && !lane; ++i) {
        std::unique_lock attempt(m_Lanes[i % m_Lanes.size()]->mutex, std::try_to_lock);
        if (attempt.owns_lock()) {
            lane = m_Lanes[i % m_Lanes.size()].get();
            lock = std::move(attempt);
        }
    }
    if (!lane) {
        lane = m_Lanes[1 % m_Lanes.size()].get();
        lock = std::unique_lock(lane->mutex);
    }
    if (StoreResult connected = ConnectedLocked(*lane); !connected)
        return connected;
    std::string slot = std::to_string(lane->slot);
    const char* values[] = {params[0].c_str(), params[1].c_str(), params[2].c_str(), params[3].c_str(),
                            slot.c_str()};
    PGconn* conn = lane->connection->conn;
    // Prepared on a connection's first batch (the first connection is made before the tables).
    if (!lane->connection->prepared) {
        Result addRounds(PQprepare(conn, AddRoundsName, AddRoundsSql, 2, nullptr));
        Result addCounts(addRounds.Ok() ? PQprepare(conn, AddCountsName, AddCountsSql, 5, nullptr) : nullptr);
        if (!addRounds.Ok() || !addCounts.Ok())
            return FailedLocked(*lane, "cannot prepare the vote statements");
        lane->connection->prepared = true;
    }
    // The whole transaction in one round trip. A statement that fails makes the server skip what
    // follows up to the sync, the COMMIT included, so nothing of the batch is stored then.
    bool sent = PQenterPipelineMode(conn) &&
                PQsendQueryParams(conn, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) &&
                PQsendQueryPrepared(conn, AddRoundsName, 2, values, nullptr, nullptr, 0) &&
                PQsendQueryPrepared(conn, AddCountsName, 5, values, nullptr, nullptr, 0) &&
                PQsendQueryParams(conn, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0) &&
                PQpipelineSync(conn);
    bool ok = sent;
    int64_t counted = -1;
    if (sent) {
        for (int query = 0; query < 4; ++query) {
            while (PGresult* raw = PQgetResult(conn)) {
                Result result(raw);
                ok = ok && result.Ok();
                if (query == 2 && result.Ok() && PQntuples(raw) == 1)
                    counted = std::atoll(PQgetvalue(raw, 0, 0));
            }
        }
        Result sync(PQgetResult(conn));
        ok = ok && PQresultStatus(sync.result) == PGRES_PIPELINE_SYNC;
    }
    if (!PQexitPipelineMode(conn))
        ok = false;
    // Every round is counted or the statement fails (see AddCountsSql); a different count would be
    // a fault of this code, and the batch is then reported as not stored rather than risk
    // acknowledging votes that are not.
    if (!ok || counted != static_cast<int64_t>(batch.size()))
        return FailedLocked(*lane, "cannot store votes");
    // The batch is stored whatever becomes of the notification.
    auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    auto last = m_LastNotify.load();
    if (now - last >=
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(NotifyInterval).count() &&
        m_LastNotify.compare_exchange_strong(last, now)) {
        Result notified(PQexec(conn, NotifySql));
        if (!notified.Ok())
            FailedLocked(*lane, "cannot notify the other instances");
    }
    return {};
}

StoreResult PostgresVoteStore::UpsertLibraries(std::span<const LibraryNames> libraries)
{
    if (libraries.empty())
        return {};
    // One statement may not update a row twice, so a later entry for a pack replaces an earlier one
    // here first.
    std::map<std::string, const LibraryNames*> last;
    for (const LibraryNames& names : libraries)
        last[names.id] = &names;
    std::vector<const std::string*> ids, en, ru;
    for (const auto& [id, names] : last) {
        ids.push_back(&names->id);
        en.push_back(&names->nameEn);
        ru.push_back(&names->nameRu);
    }
    std::string params[] = {ByteaArray(ids), TextArray(en), TextArray(ru)};
    const char* values[] = {params[0].c_str(), params[1].c_str(), params[2].c_str()};
    Lane& lane = *m_Lanes[0];
    std::lock_guard lock(lane.mutex);
    if (StoreResult connected = ConnectedLocked(lane); !connected)
        return connected;
    Result result(
        PQexecParams(lane.connection->conn, UpsertLibrariesSql, 3, nullptr, values, nullptr, nullptr, 0));
    if (!result.Ok())
        return FailedLocked(lane, "cannot store pack names");
    return {};
}

StoreResult PostgresVoteStore::LoadLibraries(std::vector<LibraryNames>& out)
{
    Lane& lane = *m_Lanes[0];
    std::lock_guard lock(lane.mutex);
    out.clear();
    if (StoreResult connected = ConnectedLocked(lane); !connected)
        return connected;
    Result rows(
        PQexec(lane.connection->conn, "SELECT l_id, name_en, name_ru FROM dualmind_libraries ORDER BY l_id"));
    if (!rows.Ok())
        return FailedLocked(lane, "cannot read the pack names");
    for (int i = 0; i < PQntuples(rows.result); ++i)
        out.push_back(
            {Bytes(rows.result, i, 0), PQgetvalue(rows.result, i, 1), PQgetvalue(rows.result, i, 2)});
    return {};
}

} // namespace stats
