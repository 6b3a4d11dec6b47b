#pragma once

#include "game/Library/Library.h"

#include <memory>
#include <vector>

namespace Quillmere::Library {

// The catalogue: every pack, in catalogue order.
class Database
{
public:
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::vector<std::unique_ptr<Library>>& Libraries() const { return libraries; }
    void SetLibraries(std::vector<std::unique_ptr<Library>> packs) { libraries = std::move(packs); }

    // Restores every pack from its saved record, in catalogue order, then starts the fetch of the
    // world votes, which are merged in when they arrive.
    void Load();

private:
    std::vector<std::unique_ptr<Library>> libraries;
};

} // namespace Quillmere::Library
