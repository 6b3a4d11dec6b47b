#pragma once

#include <optional>
#include <string>

namespace app {

// The window's size from one run to the next: a small file in the data folder, written when the
// window closes and read when it opens, unless --window asks for a size. A missing, damaged or
// absurd file gives nothing, and the default size is used.
class WindowSizeMemory
{
public:
    static constexpr const char* FileName = "window.json";

    struct Size
    {
        int width = 0;
        int height = 0;
    };

    explicit WindowSizeMemory(std::string dataDir) : m_DataDir(std::move(dataDir)) {}

    std::optional<Size> Load() const;
    // False when the folder cannot be written; the size is then forgotten.
    bool Save(Size size) const;

    // The sizes a window may have, as --window allows them.
    static bool Plausible(Size size);

private:
    std::string Path() const { return m_DataDir + "/" + FileName; }
    std::string m_DataDir;
};

} // namespace app
