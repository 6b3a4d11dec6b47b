#pragma once

#include "tests/support/HeadlessEngine.h"

#include <string>
#include <utility>
#include <vector>

namespace stats::test {

using testing_support::TempFolder;

std::string ReadFile(const std::string& path);
// Writes `text` to `path`, replacing what was there, and returns the path.
std::string WriteFile(const std::string& path, const std::string& text);

// One pack of a test catalogue: its ID and its round IDs.
using CataloguePack = std::pair<std::string, std::vector<std::string>>;
// Writes a catalogue (catalogue.json and one file per pack) into `folder`, which must exist, and
// returns the folder.
std::string WriteCatalogue(const std::string& folder, const std::vector<CataloguePack>& packs);

} // namespace stats::test
