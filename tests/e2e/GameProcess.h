#pragma once

#include <string>
#include <vector>

namespace e2e {

// What one run of a program left behind.
struct ProcessResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
    // The lines of `out`, for the JSON lines `dump` writes.
    std::vector<std::string> OutLines() const;
};

// Runs a program to its end with the arguments given, standard input from `input`, and both
// output streams captured. The environment is the test's without its locale settings (LANG,
// LANGUAGE, LC_*), so the program speaks English on any machine, with `extraEnv` ("NAME=value")
// added in place of any variable of the same name.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = {}, const std::vector<std::string>& extraEnv = {});

// A statistics service address that refuses every connection at once (a loopback port the test
// program holds without listening), so that no test ever talks to a service it did not start.
std::string RefusingServiceUrl();

// The game, headless, running `script` (given on standard input) with the data folder and any
// further options.
ProcessResult RunGame(const std::string& script, const std::string& dataDir,
                      const std::vector<std::string>& options = {});

// A long-running program (the statistics service), in the environment RunProcess gives, started
// for a test and stopped with SIGTERM when the test is done. Start() returns once the program's
// standard output has shown a line containing `readyMarker`, or throws after 10 s.
class BackgroundProcess
{
public:
    BackgroundProcess(const std::string& program, const std::vector<std::string>& args,
                      const std::string& readyMarker);
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;
    ~BackgroundProcess();

    // The line that contained the marker.
    const std::string& ReadyLine() const { return m_ReadyLine; }
    // Sends SIGTERM and waits; the exit code (128 + signal when killed by one).
    int Stop();

private:
    int m_Pid = -1;
    int m_Out = -1;
    std::string m_ReadyLine;
};

} // namespace e2e
