#pragma once

#include "engine/json/Mapper.h"

#include <string>
#include <vector>

namespace content {

// One pack file of a catalogue, read as plain JSON for the checks that look past the loader.
struct PackFile
{
    std::string file;
    engine::json::Json json;
};

// The pack files a catalogue lists, in catalogue order. Files that cannot be read or parsed, and
// names that leave the catalogue's folder, are left out: the loader reports them.
class PackFiles
{
public:
    static std::vector<PackFile> Read(const std::string& catalogueFile);
};

} // namespace content
