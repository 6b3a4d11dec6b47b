/*
 * Creates a uniquely named folder for a test, writes files into it and removes it on destruction.
 */
#include "tests/server/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace stats::test {

TempFolder::TempFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/dualmind-stats-test-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, zero-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_Path = buffer.data();
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(m_Path, ec);
}

std::string TempFolder::Write(const std::string& name, const std::string& text) const
{
    std::string path = File(name);
    // The temporary stream closes here, so the text is written out before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

} // namespace stats::test
