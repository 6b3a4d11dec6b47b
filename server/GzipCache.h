#pragma once

#include "server/RoundsBody.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace stats {

// The get_rounds body's validator and its gzip form, made once per body however many readers
// ask: the ETag names the body (a counter that moves on whenever the snapshot hands out a new
// body, and the moment the process started, so a restarted service never repeats a tag), and the
// compressed text is kept beside it until the next body.
class GzipCache
{
public:
    GzipCache();

    struct Entry
    {
        std::string etag; // quoted, for the identity form; the gzip form adds "-gz" inside
        std::shared_ptr<const std::string> gzip;
    };

    // The tag of `body`, and its gzip form when `wantGzip`.
    Entry For(const std::shared_ptr<const RoundsBody>& body, bool wantGzip);

    // Gzip of the whole body (level 1: a 6.8 MB body takes tens of milliseconds, and the text is
    // repetitive enough that the level changes the size little).
    static std::string Compress(const RoundsBody& body);

private:
    std::mutex m_Mutex;
    std::weak_ptr<const RoundsBody> m_Body;
    uint64_t m_Serial = 0;
    std::string m_Start;
    std::shared_ptr<const std::string> m_Gzip;
};

} // namespace stats
