#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz_support {

// Splits a fuzz input into the texts of several files: a NUL byte ends each text, and whatever
// is missing at the end is an absent file.
inline std::vector<std::string_view> SplitFiles(std::string_view input, size_t count)
{
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < count) {
        size_t end = input.find('\0');
        if (end == std::string_view::npos)
            break;
        parts.push_back(input.substr(0, end));
        input.remove_prefix(end + 1);
    }
    parts.push_back(input);
    return parts;
}

// A folder of this process's own, in memory where the system offers it (/dev/shm), where loaders
// that read files find the input's files.
class FuzzFolder
{
public:
    explicit FuzzFolder(const std::string& name)
        : m_Root(Base() / ("dualmind-fuzz-" + name + "-" + std::to_string(::getpid())))
    {
        Clear();
    }
    ~FuzzFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }

    const std::filesystem::path& Root() const { return m_Root; }

    void Clear()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
        std::filesystem::create_directories(m_Root, ec);
    }

    // Writes the files of one input in place of the last one's; a file without text is removed.
    void WriteAll(const std::vector<std::string>& names, const std::vector<std::string_view>& texts) const
    {
        for (size_t i = 0; i < names.size(); ++i) {
            std::filesystem::path file = m_Root / names[i];
            std::error_code ec;
            if (i >= texts.size()) {
                std::filesystem::remove(file, ec);
                continue;
            }
            std::filesystem::create_directories(file.parent_path(), ec);
            std::ofstream(file, std::ios::binary | std::ios::trunc)
                .write(texts[i].data(), static_cast<std::streamsize>(texts[i].size()));
        }
    }

private:
    static std::filesystem::path Base()
    {
        std::error_code ec;
        if (std::filesystem::is_directory("/dev/shm", ec))
            return "/dev/shm";
        return std::filesystem::temp_directory_path();
    }

    std::filesystem::path m_Root;
};

} // namespace fuzz_support
