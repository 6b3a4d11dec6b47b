#pragma once

#include <string>

namespace stats::test {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it when the object goes.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string File(const std::string& name) const { return m_Path + "/" + name; }
    // Writes `text` to the named file inside the folder and returns its path.
    std::string Write(const std::string& name, const std::string& text) const;

private:
    std::string m_Path;
};

} // namespace stats::test
