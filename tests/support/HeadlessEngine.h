#pragma once

#include "engine/core/Engine.h"
#include "engine/core/LanguageId.h"
#include "engine/core/Log.h"

#include <filesystem>
#include <memory>
#include <string>

// Included by nearly every test, so it stays light: no JSON reader (the save store's templates
// pull it in) and no test framework. Tests that use the store include engine/save/SaveStore.h.
namespace engine {
class SaveStore;
}

namespace testing_support {

// A temporary folder, removed with everything in it when the fixture goes.
class TempFolder
{
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();
    const std::string& Path() const { return m_Path; }
    std::string File(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

// A headless run: a fresh engine (which resets every per-run state), an in-memory save store unless
// a data file is given, the device language fixed, and the log captured.
class HeadlessRun
{
public:
    explicit HeadlessRun(engine::LanguageId deviceLanguage = engine::LanguageId::English,
                         const std::string& saveFile = {});
    HeadlessRun(const HeadlessRun&) = delete;
    HeadlessRun& operator=(const HeadlessRun&) = delete;
    ~HeadlessRun();

    engine::Engine& Engine() { return *m_Engine; }
    engine::Scene& Scene() { return m_Engine->GetScene(); }
    engine::SaveStore& Store();
    engine::LogCapture& Log() { return m_Log; }
    void Step(double seconds = 1.0 / 60.0) { m_Engine->Step(seconds); }
    void Advance(double seconds) { m_Engine->Advance(seconds); }

private:
    engine::LogCapture m_Log;
    std::unique_ptr<engine::Engine> m_Engine;
};

} // namespace testing_support
