/*
 * Names the current body with a tag and keeps its compressed text for later callers. For compares
 * the body with the one it saw last, and a different one advances the serial and drops the old
 * text; Compress runs only when gzip is first wanted.
 */
#include "server/GzipCache.h"

#include <zlib.h>

#include <chrono>

namespace stats {

GzipCache::GzipCache()
{
    auto now = std::chrono::system_clock::now().time_since_epoch();
    m_Start = std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

std::string GzipCache::Compress(const RoundsBody& body)
{
    z_stream stream{};
    // 15 + 16: the gzip wrapper rather than zlib's.
    if (deflateInit2(&stream, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::string out;
    // Sized for the worst case up front, so the loop below never has to grow the output.
    out.resize(deflateBound(&stream, static_cast<uLong>(body.Size())) + 64);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const auto& pieces = body.Pieces();
    for (size_t i = 0; i < pieces.size(); ++i) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pieces[i]->data()));
        stream.avail_in = static_cast<uInt>(pieces[i]->size());
        // Only the last piece finishes the stream, which makes all pieces one gzip member.
        int flush = i + 1 == pieces.size() ? Z_FINISH : Z_NO_FLUSH;
        int rc = deflate(&stream, flush);
        if (rc == Z_STREAM_ERROR || (flush == Z_FINISH && rc != Z_STREAM_END)) {
            deflateEnd(&stream);
            return {};
        }
    }
    if (pieces.empty())
        deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

GzipCache::Entry GzipCache::For(const std::shared_ptr<const RoundsBody>& body, bool wantGzip)
{
    // Held during compression too, so readers arriving together wait for one result instead of
    // each making it.
    std::lock_guard lock(m_Mutex);
    // A body that is gone cannot be the one asked about, whatever address the new one has.
    if (m_Body.lock() != body) {
        m_Body = body;
        ++m_Serial;
        m_Gzip.reset();
    }
    if (wantGzip && !m_Gzip)
        m_Gzip = std::make_shared<const std::string>(Compress(*body));
    return {"\"" + m_Start + "-" + std::to_string(m_Serial) + "\"", wantGzip ? m_Gzip : nullptr};
}

} // namespace stats
