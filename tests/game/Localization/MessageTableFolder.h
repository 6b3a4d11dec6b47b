#pragma once

#include "engine/core/Resources.h"
#include "tests/support/HeadlessEngine.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace localization_tests {

// A resource folder holding one language library and its message tables, each table named after
// its language; the real resource root comes back when it goes.
class MessageTableFolder
{
public:
    MessageTableFolder(const std::string& keys,
                       const std::vector<std::pair<std::string, std::string>>& tables)
        : m_Previous(engine::Resources::Root())
    {
        std::filesystem::create_directories(m_Dir.Path() + "/Localization/Translations");
        std::ofstream(m_Dir.Path() + "/Localization/LanguageLibrary.json") << keys;
        for (const auto& [name, text] : tables)
            std::ofstream(m_Dir.Path() + "/Localization/Translations/" + name + ".json") << text;
        engine::Resources::SetRoot(m_Dir.Path());
    }
    MessageTableFolder(const MessageTableFolder&) = delete;
    MessageTableFolder& operator=(const MessageTableFolder&) = delete;
    ~MessageTableFolder() { engine::Resources::SetRoot(m_Previous); }

private:
    testing_support::TempFolder m_Dir;
    std::string m_Previous;
};

} // namespace localization_tests
