#pragma once

#include "server/RoundKey.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

namespace stats {

// The (pack, round) pairs of the game's catalogue: the only rounds the service counts votes for
// and the only packs it takes names for, so what it stores and serves is bounded by the game's own
// content. Immutable; a reload builds a new one.
class RoundCatalogue
{
public:
    // Reads a catalogue folder (its catalogue.json and the pack files it lists) or a catalogue
    // file. Null, with the reason in `error`, when it cannot be read.
    static std::shared_ptr<const RoundCatalogue> Load(const std::string& folderOrFile, std::string& error);
    // The shipped packs: $DUALMIND_ASSETS/packs, else the build's assets/packs.
    static std::string DefaultFolder();

    bool HasRound(const RoundKey& key) const { return m_Rounds.count(key) > 0; }
    bool HasPack(std::string_view id) const { return m_Packs.count(std::string(id)) > 0; }
    size_t RoundCount() const { return m_Rounds.size(); }
    size_t PackCount() const { return m_Packs.size(); }
    const std::string& Source() const { return m_Source; }

private:
    std::unordered_set<RoundKey, RoundKeyHash> m_Rounds;
    std::unordered_set<std::string> m_Packs;
    std::string m_Source;
};

} // namespace stats
