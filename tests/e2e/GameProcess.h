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
// output streams captured. The environment is the test's, with `extraEnv` ("NAME=value") added.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = {}, const std::vector<std::string>& extraEnv = {});

// The game, headless, running `script` (given on standard input) with the data folder and any
// further options.
ProcessResult RunGame(const std::string& script, const std::string& dataDir,
                      const std::vector<std::string>& options = {});

} // namespace e2e
