/*
 * Turns a buffer into a complete WAV image in memory, then puts it on disk in one step. EncodeWav
 * writes the header and samples through PutU16 and PutU32, which fix the byte order. WriteWav
 * saves that image under a temporary name and renames it only once the stream has closed.
 */
#include "tools/soundgen/Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace soundgen {

namespace {

// Low byte first, as WAV requires; bits above the lowest 16 are ignored.
void PutU16(std::string& out, uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFFu));
    out.push_back(static_cast<char>((value >> 8) & 0xFFu));
}

void PutU32(std::string& out, uint32_t value)
{
    PutU16(out, value & 0xFFFFu);
    PutU16(out, value >> 16);
}

} // namespace

std::string EncodeWav(const SoundBuffer& buffer)
{
    constexpr uint32_t Channels = 1;
    constexpr uint32_t BitsPerSample = 16;
    constexpr uint32_t BlockAlign = Channels * BitsPerSample / 8;
    const auto dataBytes = static_cast<uint32_t>(buffer.Length() * BlockAlign);

    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // Counts what follows this field: 4 bytes of WAVE, 24 of format chunk and 8 of data header
    // make 36. Five samples give 46.
    PutU32(out, 36 + dataBytes);
    out += "WAVE";
    out += "fmt ";
    PutU32(out, 16);
    PutU16(out, 1); // integer PCM
    PutU16(out, Channels);
    PutU32(out, SoundBuffer::SampleRate);
    PutU32(out, SoundBuffer::SampleRate * BlockAlign);
    PutU16(out, BlockAlign);
    PutU16(out, BitsPerSample);
    out += "data";
    PutU32(out, dataBytes);
    for (float sample : buffer.Samples()) {
        const float clamped = std::clamp(sample, -1.0f, 1.0f);
        // Scaling by 32767 keeps both extremes symmetric and inside int16_t.
        const auto value = static_cast<int16_t>(std::lround(clamped * 32767.0f));
        PutU16(out, static_cast<uint16_t>(value));
    }
    return out;
}

bool WriteWav(const std::string& path, const SoundBuffer& buffer, std::string& error)
{
    const std::string bytes = EncodeWav(buffer);
    const std::string temporary = path + ".tmp";
    {
        // The enclosing block closes the file before the rename.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) {
            error = "cannot open " + temporary + " for writing";
            return false;
        }
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!file) {
            error = "cannot write " + temporary;
            return false;
        }
    }
    std::error_code code;
    std::filesystem::rename(temporary, path, code);
    if (code) {
        // The message is built first because the cleanup below overwrites the code.
        error = "cannot rename " + temporary + " to " + path + ": " + code.message();
        std::filesystem::remove(temporary, code);
        return false;
    }
    return true;
}

} // namespace soundgen
