#include "tests/server/support/ServerFixture.h"

#include "server/FormBody.h"

#include <stdexcept>

namespace stats::test {

RunningServer::RunningServer(ServerOptions options, const std::string& dbPath,
                             const std::function<void(VoteStore&)>& prepare)
{
    m_DbPath = dbPath.empty() ? m_Folder.File("stats.db") : dbPath;
    std::string error;
    auto store = SqliteVoteStore::Open(m_DbPath, error);
    if (!store)
        throw std::runtime_error(error);
    if (prepare)
        prepare(*store);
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

httplib::Result Vote(httplib::Client& client, const std::string& libraryId, const std::string& roundId, bool answeredA)
{
    return PostForm(client, UpdateRoundPath,
                    FormBody::Encode({{"L_ID", libraryId}, {"R_ID", roundId}, {"was_Answered_A", answeredA ? "1" : "0"}}));
}

} // namespace stats::test
