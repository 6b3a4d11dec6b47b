#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace stats {

// Identifies one round of one pack, exactly as the game sends it: compared byte for byte, no
// trimming or case folding.
struct RoundKey
{
    std::string libraryId;
    std::string roundId;

    bool operator==(const RoundKey&) const = default;
};

struct RoundKeyHash
{
    size_t operator()(const RoundKey& key) const noexcept
    {
        size_t h = std::hash<std::string>{}(key.libraryId);
        // The pack ID is shared by many rounds, so the round ID must move the hash on its own.
        return h ^ (std::hash<std::string>{}(key.roundId) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    }
};

} // namespace stats
