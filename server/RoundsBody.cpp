/*
 * Holds a response body as shared pieces and sends it from any offset without joining them.
 */
#include "server/RoundsBody.h"

namespace stats {

RoundsBody::RoundsBody(std::vector<Piece> pieces) : m_Pieces(std::move(pieces))
{
    for (const Piece& piece : m_Pieces)
        m_Size += piece->size();
}

std::string RoundsBody::Text() const
{
    std::string text;
    text.reserve(m_Size);
    for (const Piece& piece : m_Pieces)
        text += *piece;
    return text;
}

bool RoundsBody::WriteFrom(size_t offset,
                           const std::function<bool(const char* data, size_t length)>& write) const
{
    for (const Piece& piece : m_Pieces) {
        // With pieces of 10 and 5 bytes, offset 12 skips the first, becomes 2 and writes the last
        // 3 bytes. Later pieces start at 0.
        if (offset >= piece->size()) {
            offset -= piece->size();
            continue;
        }
        if (!write(piece->data() + offset, piece->size() - offset))
            return false;
        offset = 0;
    }
    return true;
}

} // namespace stats
