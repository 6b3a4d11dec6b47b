#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace stats {

// One get_rounds body, held as the pieces it was built from: the pieces of rounds whose counts did
// not change are shared with the previous body instead of being written again. Immutable, so any
// number of requests can send it at once.
class RoundsBody
{
public:
    using Piece = std::shared_ptr<const std::string>;

    explicit RoundsBody(std::vector<Piece> pieces);

    size_t Size() const { return m_Size; }
    const std::vector<Piece>& Pieces() const { return m_Pieces; }
    // The whole text in one string (for tests and small bodies).
    std::string Text() const;
    // Hands the bytes from `offset` to the end to `write`, piece by piece; false as soon as
    // `write` fails.
    bool WriteFrom(size_t offset, const std::function<bool(const char* data, size_t length)>& write) const;

private:
    std::vector<Piece> m_Pieces;
    size_t m_Size = 0;
};

} // namespace stats
