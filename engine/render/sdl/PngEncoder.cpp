/*
 * Encodes a picture as a PNG in memory. Rows are reordered from ARGB words to RGBA bytes, filtered
 * and fed one at a time into a single zlib stream, whose output collects in one buffer sized
 * beforehand. Only then are the signature and the chunks written, since a chunk starts with its
 * length, which is not known until compression ends.
 */
#include "engine/render/sdl/PngEncoder.h"

#include <zlib.h>

#include <cstring>
#include <vector>

namespace engine {

namespace {

void PutBigEndian(std::string& out, std::uint32_t value)
{
    // PNG stores integers with the highest byte first; shifting gives that order on any processor.
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    out.append(bytes, 4);
}

// A chunk: its length, its type and data, and the CRC of type and data.
void PutChunk(std::string& out, const char type[4], const unsigned char* data, std::size_t size)
{
    PutBigEndian(out, static_cast<std::uint32_t>(size));
    // The CRC leaves out the length, and `out` may already hold earlier chunks, so the start of
    // the type is remembered.
    const std::size_t typeAt = out.size();
    out.append(type, 4);
    if (size > 0)
        out.append(reinterpret_cast<const char*>(data), size);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(out.data() + typeAt), static_cast<uInt>(size + 4));
    PutBigEndian(out, static_cast<std::uint32_t>(crc));
}

constexpr unsigned char FilterNone = 0;
constexpr unsigned char FilterUp = 2;

} // namespace

bool PngEncoder::Encode(const void* pixels, int width, int height, int pitchBytes, std::string& png)
{
    png.clear();
    if (!pixels || width <= 0 || height <= 0 || pitchBytes < width * 4 || width > (1 << 24) ||
        height > (1 << 24))
        return false;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;

    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // The worst case for all rows with their filter bytes, because the loop below has no step that
    // grows the buffer.
    std::vector<unsigned char> compressed(deflateBound(&stream, static_cast<uLong>((rowBytes + 1) * height)));
    stream.next_out = compressed.data();
    stream.avail_out = static_cast<uInt>(compressed.size());

    // One filtered row at a time: the filter byte, then red, green, blue, alpha of each pixel less
    // the same bytes of the row above.
    std::vector<unsigned char> row(rowBytes + 1), above(rowBytes, 0), current(rowBytes);
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        const auto* source = reinterpret_cast<const std::uint32_t*>(
            static_cast<const unsigned char*>(pixels) + static_cast<std::size_t>(y) * pitchBytes);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t argb = source[x];
            unsigned char* rgba = &current[static_cast<std::size_t>(x) * 4];
            rgba[0] = static_cast<unsigned char>(argb >> 16);
            rgba[1] = static_cast<unsigned char>(argb >> 8);
            rgba[2] = static_cast<unsigned char>(argb);
            rgba[3] = static_cast<unsigned char>(argb >> 24);
        }
        // The first row has none above it. `above` starts as zeros, so the subtraction leaves that
        // row unchanged, as FilterNone requires.
        row[0] = y == 0 ? FilterNone : FilterUp;
        // Differences wrap modulo 256: 10 below 20 is stored as 246, and a decoder gets 246 + 20 =
        // 266, which is 10 again.
        for (std::size_t i = 0; i < rowBytes; ++i)
            row[i + 1] = static_cast<unsigned char>(current[i] - above[i]);
        // This row becomes the one above; the old buffer is fully overwritten next time.
        above.swap(current);
        stream.next_in = row.data();
        stream.avail_in = static_cast<uInt>(row.size());
        // Only the last row finishes the stream, and any other result than the expected one ends
        // the loop as a failure.
        ok = deflate(&stream, y + 1 == height ? Z_FINISH : Z_NO_FLUSH) ==
             (y + 1 == height ? Z_STREAM_END : Z_OK);
    }
    const std::size_t compressedSize = compressed.size() - stream.avail_out;
    // Comes before the failure return so that zlib's state is freed either way.
    deflateEnd(&stream);
    if (!ok)
        return false;

    static const unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Signature and chunk framing take 8 + 25 + 12 + 12 = 57 bytes, so 64 avoids a reallocation.
    png.reserve(compressedSize + 64);
    png.append(reinterpret_cast<const char*>(Signature), sizeof Signature);
    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    // 8 bits a sample, colour type 6 (RGBA), deflate, adaptive filtering, not interlaced.
    header.append({8, 6, 0, 0, 0});
    PutChunk(png, "IHDR", reinterpret_cast<const unsigned char*>(header.data()), header.size());
    PutChunk(png, "IDAT", compressed.data(), compressedSize);
    PutChunk(png, "IEND", nullptr, 0);
    return true;
}

} // namespace engine
