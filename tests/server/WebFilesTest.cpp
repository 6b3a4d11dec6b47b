/*
 * Starts a real server on a temporary web folder and sends it raw HTTP requests, checking the
 * status, headers and body of each answer. The fixture writes the files before it starts the
 * server, and each request goes over a connection of its own. One test covers what is served and
 * how it may be cached, another the paths that must end in 404, and the last calls the StaticFiles
 * name and header helpers directly without a server.
 */
#include "server/StaticFiles.h"
#include "server/StatsServer.h"
#include "tests/server/support/Files.h"
#include "tests/server/support/RawClient.h"
#include "tests/server/support/ServerFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace stats {
namespace {

using test::RawClient;

// A web build in a temporary folder: the page, the service worker, hashed and plain assets, a
// precompressed sibling, and things next to the folder that must never be served.
class WebFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        m_Root = m_Folder.File("web");
        fs::create_directories(m_Root + "/assets");
        test::WriteFile(m_Root + "/index.html", "<!doctype html>page");
        test::WriteFile(m_Root + "/sw.js", "self.addEventListener('fetch', () => {});");
        // The length is given explicitly because the content starts with a zero byte, which would
        // otherwise end the string at once.
        test::WriteFile(m_Root + "/dualmind.3f9a1c2e.wasm", std::string("\0asm", 4));
        // This is plain text rather than real gzip data, so the body alone shows which of the two
        // files was sent.
        test::WriteFile(m_Root + "/dualmind.3f9a1c2e.wasm.gz", "gzipped-wasm");
        test::WriteFile(m_Root + "/dualmind.js", "var game;");
        test::WriteFile(m_Root + "/manifest.webmanifest", "{}");
        test::WriteFile(m_Root + "/assets/font-0123abcd.woff2", "font");
        test::WriteFile(m_Root + "/.env", "secret");
        test::WriteFile(m_Folder.File("outside.txt"), "secret");
        // The link's name lies inside the web folder but its target does not, so checking the
        // request path alone would not catch it.
        fs::create_symlink(m_Folder.File("outside.txt"), m_Root + "/link.txt");
        ServerOptions options = test::TestOptions();
        options.webRoot = m_Root;
        m_Server = std::make_unique<test::RunningServer>(options);
    }

    // Sends the path exactly as written, so sequences such as ".." reach the server unchanged
    // instead of being tidied up by a client library. `extra` holds complete header lines, each
    // ending in CRLF.
    RawClient::Response Get(const std::string& path, const std::string& extra = "")
    {
        RawClient client(m_Server->Port());
        client.Send("GET " + path + " HTTP/1.1\r\nHost: x\r\n" + extra + "\r\n");
        return client.Read();
    }

    // Members are destroyed in reverse order, so the server goes before the folder it serves from
    // is removed.
    test::TempFolder m_Folder;
    std::string m_Root;
    std::unique_ptr<test::RunningServer> m_Server;
};

// One request and the answer expected for it. An empty acceptEncoding sends no such header, and an
// empty encoding means the file is expected uncompressed.
struct FileCase
{
    const char* path;
    const char* acceptEncoding;
    const char* type;
    const char* encoding;
    const char* cache;
    // A std::string rather than a char pointer, so that the body with a zero byte is compared at
    // its full length.
    std::string body;
};

TEST_F(WebFiles, ServesTypesPrecompressedFilesAndCacheLifetimes)
{
    const char* never = "no-cache";
    // 31536000 seconds are 365 days. Such a lifetime suits only names with a content hash, since
    // changed content then gets a new name; the other files must be revalidated.
    const char* year = "public, max-age=31536000, immutable";
    // The cases include a client that refuses gzip with q=0 and so gets the plain file, files
    // without a .gz sibling that stay plain although gzip is accepted, and a path where %2D has to
    // be decoded to "-" before the name is looked up.
    const FileCase cases[] = {
        {"/", "", "text/html; charset=utf-8", "", never, "<!doctype html>page"},
        {"/index.html", "gzip", "text/html; charset=utf-8", "", never, "<!doctype html>page"},
        {"/sw.js", "", "text/javascript; charset=utf-8", "", never,
         "self.addEventListener('fetch', () => {});"},
        {"/dualmind.3f9a1c2e.wasm", "gzip, deflate, br", "application/wasm", "gzip", year, "gzipped-wasm"},
        {"/dualmind.3f9a1c2e.wasm", "", "application/wasm", "", year, std::string("\0asm", 4)},
        {"/dualmind.3f9a1c2e.wasm", "gzip;q=0", "application/wasm", "", year, std::string("\0asm", 4)},
        {"/dualmind.js", "gzip", "text/javascript; charset=utf-8", "", never, "var game;"},
        {"/manifest.webmanifest", "", "application/manifest+json", "", never, "{}"},
        {"/assets/font-0123abcd.woff2", "", "font/woff2", "", year, "font"},
        {"/assets/font%2D0123abcd.woff2", "", "font/woff2", "", year, "font"},
    };
    for (const FileCase& c : cases) {
        std::string extra =
            *c.acceptEncoding ? std::string("Accept-Encoding: ") + c.acceptEncoding + "\r\n" : "";
        auto response = Get(c.path, extra);
        // The expectations below are shared by all the cases, so the trace names the one that
        // failed.
        SCOPED_TRACE(std::string(c.path) + " with " + c.acceptEncoding);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.headers["content-type"], c.type);
        EXPECT_EQ(response.headers["content-encoding"], c.encoding);
        EXPECT_EQ(response.headers["cache-control"], c.cache);
        EXPECT_EQ(response.body, c.body);
    }
    // A file with a precompressed sibling varies by Accept-Encoding, so caches keep both.
    EXPECT_EQ(Get("/dualmind.3f9a1c2e.wasm").headers["vary"], "Accept-Encoding");
    // The ETag is answered with 304 and no body.
    std::string tag = Get("/index.html").headers["etag"];
    // With an empty tag the conditional request below would test nothing, so the test ends here.
    ASSERT_FALSE(tag.empty());
    auto again = Get("/index.html", "If-None-Match: " + tag + "\r\n");
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.body.empty());
    // The API is still there beside the files.
    EXPECT_EQ(Get(GetRoundsPath).body, R"({"Items":[]})");
}

TEST_F(WebFiles, NothingOutsideTheFolderIsEverServed)
{
    // The list mixes plain and percent-encoded traversal (%2e is ".", %2f is "/", %5c is a
    // backslash), a link out of the folder, a dot file, a missing file, a directory and an encoded
    // zero byte. %252e decodes once to %2e, and only a second decoding would turn it into a dot.
    const char* paths[] = {
        "/../outside.txt",
        "/assets/../../outside.txt",
        "/%2e%2e/outside.txt",
        "/%2E%2E%2Foutside.txt",
        "/assets/%2e%2e%2f%2e%2e%2foutside.txt",
        "/link.txt",
        "/.env",
        "/missing.js",
        "/assets",
        "/index.html%00.png",
        "/%252e%252e/outside.txt",
        "/..%5coutside.txt",
    };
    for (const char* path : paths) {
        auto response = Get(path);
        EXPECT_EQ(response.status, 404) << path;
        // Both files that must stay private contain this word, so it would give away a leak
        // whatever the status.
        EXPECT_EQ(response.body.find("secret"), std::string::npos) << path;
    }
    RawClient client(m_Server->Port());
    // The file exists, so the refusal is about the kind of request and not the path.
    client.Send(test::FormRequest("/index.html", "x=1"));
    EXPECT_EQ(client.Read().status, 405);
}

TEST(WebFileNames, HashedNamesAndGzipAcceptance)
{
    // Eight hex digits count as a hash here, after a dot or, as in the next case, ten after a
    // dash.
    EXPECT_TRUE(StaticFiles::IsHashed("dualmind.3f9a1c2e.js"));
    EXPECT_TRUE(StaticFiles::IsHashed("a/b/font-0123abcdef.woff2"));
    EXPECT_FALSE(StaticFiles::IsHashed("index.html"));
    EXPECT_FALSE(StaticFiles::IsHashed("sw.js"));
    EXPECT_FALSE(StaticFiles::IsHashed("dualmind.js"));
    EXPECT_FALSE(StaticFiles::IsHashed("game.1234.js")) << "too short to be a content hash";
    // "notahash" has eight characters, so it fails on its letters and not on its length.
    EXPECT_FALSE(StaticFiles::IsHashed("game.notahash.js"));
    EXPECT_TRUE(StaticFiles::AcceptsGzip("gzip"));
    // The coding name is matched regardless of case, and a q above zero still accepts it.
    EXPECT_TRUE(StaticFiles::AcceptsGzip("deflate, GZIP;q=0.5"));
    EXPECT_TRUE(StaticFiles::AcceptsGzip("*"));
    EXPECT_FALSE(StaticFiles::AcceptsGzip("gzip;q=0"));
    EXPECT_FALSE(StaticFiles::AcceptsGzip("br, deflate"));
    EXPECT_FALSE(StaticFiles::AcceptsGzip(""));
    EXPECT_EQ(StaticFiles::TypeOf("x.wasm"), "application/wasm");
    EXPECT_EQ(StaticFiles::TypeOf("x.unknown"), "application/octet-stream");
}

} // namespace
} // namespace stats
