/*
 * Runs the real statistics service inside the test process and offers short calls for talking to
 * it. The RunningServer constructor settles the catalogue and database, opens the store, lets
 * `prepare` fill it, hands it to the server and starts a thread that serves until Stop. Clients
 * connect over loopback, while access lines gather in m_AccessLines, which m_LogMutex guards.
 * PostForm, Publish and Vote build the requests tests send through such a client.
 */
#include "tests/server/support/ServerFixture.h"

#include "server/FormBody.h"
#include "server/PostgresVoteStore.h"

#include <filesystem>
#include <stdexcept>

namespace stats::test {

ServerOptions TestOptions()
{
    ServerOptions options;
    options.maxVotesPerMinute = 0;
    options.maxVotesPerRoundPerHour = 0;
    options.publishToken = TestPublishToken;
    options.http.idleTimeout = std::chrono::milliseconds(2000);
    options.http.shutdownTimeout = std::chrono::milliseconds(2000);
    return options;
}

const std::vector<CataloguePack>& TestCatalogue()
{
    // Ordinary names stand beside ones that hold SQL quotes, LIKE wildcards, a backslash and a
    // semicolon, and some packs have no rounds. The explicit length 3 in the "nul" pack keeps the
    // zero byte and the `b` after it, where a plain literal would end at `a`. The list is built
    // once, on the first call, and shared from then on.
    static const std::vector<CataloguePack> packs = {
        {"a", {"b", "r0", "r1", "r2", "other"}},
        {"L", {"R", "full", "R-0", "R-1", "R-2", "A", "B", "C"}},
        {"L-food", {"R-food-001", "R-food-002"}},
        {"L-hot", {"R-hot"}},
        {"L-1", {"R-1", "R-2", "\" OR 1=1 --"}},
        {"L'; DROP TABLE rounds; --", {"R-1"}},
        {"L_%", {"R_%"}},
        {"L_a", {"R_a"}},
        {"a' || 'b", {"Robert'); DELETE FROM libraries;--"}},
        {"back\\slash", {"semi;colon"}},
        {"nul", {std::string("a\0b", 3)}},
        {"s", {"s"}},
        {"L-a", {}},
        {"L-b", {}},
        {"L-c", {}},
        {"x'); DROP TABLE rounds;--", {}},
    };
    return packs;
}

RunningServer::RunningServer(ServerOptions options, const std::string& dbPath,
                             const std::function<void(VoteStore&)>& prepare)
{
    if (options.catalogue.empty()) {
        m_Catalogue = m_Folder.File("catalogue");
        std::filesystem::create_directories(m_Catalogue);
        options.catalogue = WriteCatalogue(m_Catalogue, TestCatalogue());
    }
    m_DbPath = dbPath.empty() ? m_Folder.File("stats.db") : dbPath;
    std::string error;
    std::unique_ptr<VoteStore> store;
    if (PostgresVoteStore::Names(m_DbPath))
        store = PostgresVoteStore::Open(m_DbPath, error);
    else
        store = SqliteVoteStore::Open(m_DbPath, error);
    if (!store)
        throw std::runtime_error(error);
    if (prepare)
        prepare(*store);
    // Whatever the caller's options say, the host is loopback and port 0 has the system pick a
    // free one, so servers can run side by side.
    options.host = "127.0.0.1";
    options.port = 0;
    m_Server = std::make_unique<StatsServer>(options, std::move(store), [this](std::string_view line) {
        std::lock_guard lock(m_LogMutex);
        m_AccessLines.emplace_back(line);
    });
    if (!m_Server->Start(error))
        throw std::runtime_error(error);
    m_Thread = std::thread([this] { m_Server->Run(); });
}

RunningServer::~RunningServer()
{
    Stop();
}

void RunningServer::Stop()
{
    // The server must be told to stop before the join, or the join would wait on a loop that is
    // still serving. A second call finds the thread no longer joinable.
    m_Server->Stop();
    if (m_Thread.joinable())
        m_Thread.join();
}

std::unique_ptr<httplib::Client> RunningServer::Client() const
{
    auto client = std::make_unique<httplib::Client>("127.0.0.1", Port());
    client->set_tcp_nodelay(true);
    client->set_connection_timeout(5);
    client->set_read_timeout(10);
    return client;
}

std::vector<std::string> RunningServer::AccessLines() const
{
    std::lock_guard lock(m_LogMutex);
    return m_AccessLines;
}

httplib::Result PostForm(httplib::Client& client, const char* path, const std::string& body)
{
    return client.Post(path, body, "application/x-www-form-urlencoded");
}

httplib::Result Publish(httplib::Client& client, const std::string& body)
{
    httplib::Headers headers = {{"Authorization", std::string("Bearer ") + TestPublishToken}};
    return client.Post(UpdateLibrariesPath, headers, body, "application/x-www-form-urlencoded");
}

httplib::Result Vote(httplib::Client& client, const std::string& libraryId, const std::string& roundId,
                     bool answeredA)
{
    return PostForm(client, UpdateRoundPath,
                    FormBody::Encode(
                        {{"L_ID", libraryId}, {"R_ID", roundId}, {"was_Answered_A", answeredA ? "1" : "0"}}));
}

} // namespace stats::test
