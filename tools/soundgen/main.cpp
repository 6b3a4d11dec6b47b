// soundgen: synthesises the game's sound effects and music loop into a folder of WAV files.
//
//   soundgen OUTPUT_DIR
//
// The output is the same, byte for byte, on every run: the build runs it, nothing is downloaded.
#include "tools/soundgen/Sounds.h"
#include "tools/soundgen/Wav.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen OUTPUT_DIR\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code) {
        std::fprintf(stderr, "soundgen: cannot create %s: %s\n", folder.c_str(), code.message().c_str());
        return 1;
    }
    for (const soundgen::Clip& clip : soundgen::AllClips()) {
        std::string error;
        if (!soundgen::WriteWav((folder / clip.name).string(), clip.buffer, error)) {
            std::fprintf(stderr, "soundgen: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
