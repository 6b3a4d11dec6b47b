// Pack files as a content author (or a broken editor) might write them.
#include "game/Library/ContentLoader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<Quillmere::Library::ContentProblem> problems;
    auto pack = Quillmere::Library::ContentLoader::ParsePack(
        std::string(reinterpret_cast<const char*>(data), size), "fuzz.json", problems);
    for (const auto& p : problems)
        (void)p.ToString();
    if (pack)
        (void)pack->RoundsNumberTotal();
    return 0;
}
