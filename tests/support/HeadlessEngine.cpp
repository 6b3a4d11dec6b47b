/*
 * Gives tests a temporary folder and an engine they can step by hand. HeadlessRun creates the
 * engine, fixes the device language and registers a save store, in memory unless a file is named;
 * its destructor takes down the engine and the language override.
 */
#include "tests/support/HeadlessEngine.h"

#include "engine/save/SaveStore.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace testing_support {

namespace fs = std::filesystem;

TempFolder::TempFolder()
{
    std::random_device rd;
    fs::path base = fs::temp_directory_path();
    for (;;) {
        fs::path candidate =
            base / ("dualmind-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::error_code ec;
        if (fs::create_directory(candidate, ec)) {
            m_Path = candidate.string();
            break;
        }
    }
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    // Owner rights come back first, since a folder a test made read-only could not be emptied.
    // Errors are dropped because a destructor must not throw.
    fs::permissions(m_Path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_Path, ec);
}

HeadlessRun::HeadlessRun(engine::LanguageId deviceLanguage, const std::string& saveFile)
    : m_Engine(std::make_unique<engine::Engine>())
{
    engine::Device::SetLanguageOverride(deviceLanguage);
    std::shared_ptr<engine::SaveStore> store =
        saveFile.empty() ? engine::SaveStore::OpenInMemory() : engine::SaveStore::OpenFile(saveFile);
    m_Engine->SetService<engine::SaveStore>(store);
}

engine::SaveStore& HeadlessRun::Store()
{
    return *m_Engine->Service<engine::SaveStore>();
}

HeadlessRun::~HeadlessRun()
{
    // The engine goes before the language override it ran under.
    m_Engine.reset();
    engine::Device::ClearLanguageOverride();
}

} // namespace testing_support
