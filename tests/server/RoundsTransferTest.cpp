/*
 * Fetches the rounds over HTTP from a running server and checks compression and entity tags.
 * Requests are written as raw text, so the headers that choose the form of the body or ask for a
 * 304 are exactly those the test gives. Tags read from one answer are sent back in a later
 * request, before and after a vote and across a restart.
 */
#include "server/FormBody.h"
#include "server/GzipCache.h"
#include "server/StatsServer.h"
#include "tests/server/support/RawClient.h"
#include "tests/server/support/ServerFixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace stats {
namespace {

using test::RawClient;

// Unpacks a complete gzip text in chunks; damaged or cut-off input ends the loop with another code
// than Z_STREAM_END and fails the test.
std::string Gunzip(const std::string& data)
{
    z_stream stream{};
    // 15 is the largest window, and adding 16 makes zlib expect a gzip wrapper, so a bare zlib
    // stream would be refused.
    EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
    std::string out;
    char chunk[65536];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        rc = inflate(&stream, Z_NO_FLUSH);
        // What inflate left unused of the chunk is subtracted, which also keeps the last, partly
        // filled chunk correct.
        out.append(chunk, sizeof chunk - stream.avail_out);
    }
    inflateEnd(&stream);
    EXPECT_EQ(rc, Z_STREAM_END);
    return out;
}

// Each line in extra must end in CRLF, because the blank line that closes the headers follows it
// directly.
RawClient::Response GetRounds(int port, const std::string& extra = "")
{
    RawClient client(port);
    client.Send(std::string("GET ") + GetRoundsPath + " HTTP/1.1\r\nHost: x\r\n" + extra + "\r\n");
    return client.Read();
}

TEST(RoundsTransfer, GzipWhenAcceptedAndNotModifiedForAMatchingTag)
{
    test::RunningServer server;
    auto client = server.Client();
    for (const char* round : {"b", "r0", "r1"})
        ASSERT_EQ(test::Vote(*client, "a", round, true)->status, 204);

    auto plain = GetRounds(server.Port());
    ASSERT_EQ(plain.status, 200);
    EXPECT_EQ(plain.headers.count("content-encoding"), 0u);
    EXPECT_EQ(plain.headers["vary"], "Accept-Encoding");
    auto packed = GetRounds(server.Port(), "Accept-Encoding: gzip, deflate\r\n");
    ASSERT_EQ(packed.status, 200);
    EXPECT_EQ(packed.headers["content-encoding"], "gzip");
    EXPECT_EQ(Gunzip(packed.body), plain.body);
    EXPECT_NE(packed.headers["etag"], plain.headers["etag"]) << "each form has its own tag";

    // Unchanged: the same tags, and 304 with no body for a reader that has them.
    EXPECT_EQ(GetRounds(server.Port()).headers["etag"], plain.headers["etag"]);
    auto same = GetRounds(server.Port(), "If-None-Match: " + plain.headers["etag"] + "\r\n");
    EXPECT_EQ(same.status, 304);
    EXPECT_TRUE(same.body.empty());
    auto samePacked = GetRounds(server.Port(),
                                "Accept-Encoding: gzip\r\nIf-None-Match: " + packed.headers["etag"] + "\r\n");
    EXPECT_EQ(samePacked.status, 304);

    // A vote later, the old tag no longer matches and the new body is sent.
    ASSERT_EQ(test::Vote(*client, "a", "b", false)->status, 204);
    auto changed = GetRounds(server.Port(), "If-None-Match: " + plain.headers["etag"] + "\r\n");
    EXPECT_EQ(changed.status, 200);
    EXPECT_NE(changed.headers["etag"], plain.headers["etag"]);
    EXPECT_NE(changed.body.find(R"("votes_total":2)"), std::string::npos);
}

TEST(RoundsTransfer, TagsOfARestartedServiceNeverMatchTheOldOnes)
{
    test::TempFolder folder;
    std::string tag;
    {
        // The inner scope shuts this server down before the second one opens the same database.
        test::RunningServer first(test::TestOptions(), folder.File("stats.db"));
        tag = GetRounds(first.Port()).headers["etag"];
    }
    test::RunningServer second(test::TestOptions(), folder.File("stats.db"));
    // No vote was cast, so both runs serve the same rounds. A tag made from the content alone
    // would match here and give 304.
    EXPECT_EQ(GetRounds(second.Port(), "If-None-Match: " + tag + "\r\n").status, 200);
}

} // namespace
} // namespace stats
