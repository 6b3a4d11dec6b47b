// A program of its own: it replaces operator new to count the large blocks a thread asks for, which
// the other test programs leave to the sanitiser's own allocator.
#include "tests/engine/http/HttpFixture.h"
#include "tests/support/Gzip.h"

#include <chrono>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

// Blocks of this size or more; a body grown by doubling up to the client's first megabyte stays
// below it.
constexpr std::size_t kLargeBlock = 2u << 20;
thread_local bool t_Counting = false;
thread_local std::size_t t_LargeBlocks = 0;

void* Allocate(std::size_t size)
{
    if (t_Counting && size >= kLargeBlock)
        ++t_LargeBlocks;
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

namespace {

using engine::HttpRequest;
using engine::HttpResponse;
using testing_support::LoopbackReply;

// Hex digits drawn at random: about two to one in gzip, so that the packed length announced is
// far short of the decoded body and yet past the large-block size itself.
std::string RandomHex(std::size_t bytes)
{
    std::mt19937 rng(7);
    std::string text(bytes, '0');
    for (char& c : text)
        c = "0123456789abcdef"[rng() & 15];
    return text;
}

class HttpBodyRoomTest : public http_tests::HttpFixture
{
};

// Moving a body to a larger block copies all of it inside one poll, however large it has grown.
// Whatever its length is said to be, a body past a megabyte is given its room once.
TEST_F(HttpBodyRoomTest, ALargeBodyGetsItsRoomOnceWhateverItsLengthIsSaidToBe)
{
    constexpr std::uint64_t kLimit = 24u << 20;
    const std::string plain = RandomHex(6u << 20);
    const std::string packed = testing_support::Gzip(plain, 1);
    ASSERT_GT(packed.size(), kLargeBlock);
    ASSERT_LT(packed.size() * 3 / 2, plain.size());

    // A type the server library would not pack by itself: every answer goes out as it is set here.
    const std::string type = "application/octet-stream";
    m_Server.Handle("/told", LoopbackReply::Answer(200, plain, type));
    m_Server.Handle("/untold", LoopbackReply::Huge(200, plain.size(), false, 'h'));
    m_Server.Handle("/packed",
                    LoopbackReply::Answer(200, packed, type).AddHeader("Content-Encoding", "gzip"));
    LoopbackReply trickled = LoopbackReply::Trickle(200, packed, 256 * 1024, std::chrono::milliseconds(0));
    trickled.contentType = type;
    m_Server.Handle("/packed-untold", trickled.AddHeader("Content-Encoding", "gzip"));
    struct Case
    {
        const char* path;
        bool filled; // the body is the fill of a Huge reply rather than `plain`
    };
    const std::vector<Case> cases = {
        {"/told", false}, {"/untold", true}, {"/packed", false}, {"/packed-untold", false}};
    for (const Case& c : cases) {
        t_LargeBlocks = 0;
        t_Counting = true;
        HttpResponse response = Fetch(HttpRequest::Get(m_Server.Url(c.path)).SetMaxBodyBytes(kLimit));
        t_Counting = false;
        ASSERT_FALSE(response.Failed()) << c.path << ": " << response.Error();
        ASSERT_EQ(response.Body().size(), plain.size()) << c.path;
        if (c.filled)
            EXPECT_EQ(response.Body().find_first_not_of('h'), std::string::npos) << c.path;
        else
            EXPECT_TRUE(response.Body() == plain) << c.path;
        EXPECT_EQ(t_LargeBlocks, 1u) << c.path;
    }
}

} // namespace
