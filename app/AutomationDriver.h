#pragma once

#include "app/ScriptParser.h"
#include "app/TitleSighting.h"

#include <functional>
#include <iosfwd>
#include <string>

namespace app {

class GameSession;

// Runs an automation script against a headless game session. Game time moves only through
// `wait`, in frames of 1/60 s, so a script that settles after its network calls replays the same
// way every time. `dump` writes one JSON line to `out`; errors name the script line.
class AutomationDriver
{
public:
    AutomationDriver(GameSession& session, std::ostream& out, std::ostream& err);

    // Runs every command; the exit code of the program: 0, or 1 when a command failed.
    int Run(const ScriptParseResult& script);
    // Runs one command; false (with the reason in `error`) when it failed.
    bool Execute(const ScriptCommand& command, std::string& error);
    bool QuitRequested() const { return m_Quit; }

    static constexpr double Frame = 1.0 / 60.0;
    static constexpr double SettleLimitSeconds = 10.0;

private:
    bool Wait(const std::string& seconds, std::string& error);
    bool Settle(std::string& error);
    bool Tap(const std::string& path, std::string& error);
    bool Dump(const std::string& path, std::string& error);
    bool Screenshot(const std::string& file, std::string& error);
    bool Expect(const std::string& path, const std::string& field, const std::string& value,
                std::string& error);

    GameSession& m_Session;
    std::ostream& m_Out;
    std::ostream& m_Err;
    bool m_Quit = false;
    TitleSighting m_Title;
};

// A screenshot of the session's current frame, drawn by the software renderer at the size of
// the session's display; false (with the reason in `error`) when it could not be written.
// `drawn` runs once the frame is drawn, before it is encoded.
bool SaveScreenshot(GameSession& session, const std::string& file, std::string& error,
                    const std::function<void()>& drawn = {});

} // namespace app
