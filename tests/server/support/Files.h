#pragma once

#include "tests/support/HeadlessEngine.h"

#include <string>

namespace stats::test {

using testing_support::TempFolder;

std::string ReadFile(const std::string& path);
// Writes `text` to `path`, replacing what was there, and returns the path.
std::string WriteFile(const std::string& path, const std::string& text);

} // namespace stats::test
