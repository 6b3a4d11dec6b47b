#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

// The options of the dualmind program.
struct Options
{
    bool headless = false;
    std::optional<std::string> script;
    std::optional<std::string> dataDir;
    std::optional<std::string> serviceUrl;
    std::optional<std::string> language;
    std::string ads = "test";
    std::optional<unsigned long long> seed;
    int windowWidth = 540;
    int windowHeight = 960;
    // --window was given: it wins over the size remembered from the last run.
    bool windowGiven = false;
    bool help = false;
    bool version = false;
};

struct ParseResult
{
    Options options;
    // Empty when the command line is good.
    std::string error;
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string Usage();

} // namespace app
