#pragma once

#include "server/ServerOptions.h"
#include "server/SqliteVoteStore.h"
#include "server/StatsServer.h"
#include "tests/server/support/Files.h"

#include <httplib.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace stats::test {

// The publish token of the test options.
inline constexpr const char* TestPublishToken = "test-publish-token";

// Options for a server under test: the rounds of TestCatalogue(), no abuse limits (tests cast
// many votes from one address; the limits have tests of their own), publishing with
// TestPublishToken, and short deadlines.
ServerOptions TestOptions();
// The packs and rounds the tests vote on.
const std::vector<CataloguePack>& TestCatalogue();

// The real service in this process, on 127.0.0.1 and a port the system picks, with its database
// in a temporary folder and its access log captured. With no catalogue in the options, it gets
// TestCatalogue() written into its folder.
class RunningServer
{
public:
    // `prepare` may fill the store before the server reads it.
    explicit RunningServer(ServerOptions options = TestOptions(), const std::string& dbPath = {},
                           const std::function<void(VoteStore&)>& prepare = {});
    ~RunningServer();

    StatsServer& Server() { return *m_Server; }
    int Port() const { return m_Server->Port(); }
    std::string DatabasePath() const { return m_DbPath; }
    // A fresh client for this server.
    std::unique_ptr<httplib::Client> Client() const;

    std::vector<std::string> AccessLines() const;
    // Stops serving and waits until the serving thread has finished (idempotent).
    void Stop();

private:
    TempFolder m_Folder;
    std::string m_DbPath;
    std::string m_Catalogue;
    std::unique_ptr<StatsServer> m_Server;
    std::thread m_Thread;
    mutable std::mutex m_LogMutex;
    std::vector<std::string> m_AccessLines;
};

// Short forms for requests a test makes again and again.
httplib::Result PostForm(httplib::Client& client, const char* path, const std::string& body);
// update_libraries with the test token.
httplib::Result Publish(httplib::Client& client, const std::string& body);
httplib::Result Vote(httplib::Client& client, const std::string& libraryId, const std::string& roundId,
                     bool answeredA);

} // namespace stats::test
