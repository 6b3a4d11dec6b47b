#pragma once

#include <string>
#include <vector>

namespace app {

// One command of an automation script, with the line it came from.
struct ScriptCommand
{
    int line = 0;
    std::string name;
    std::vector<std::string> args;
};

struct ScriptParseResult
{
    std::vector<ScriptCommand> commands;
    // "line N: what is wrong"; empty when the script is good.
    std::string error;
};

// Parses an automation script: one command a line, '#' starts a comment line, blank lines are
// skipped. The whole script is checked before anything runs, so a typo on line 40 fails at once.
//
//   wait SECONDS            settle                 tap PATH            key NAME
//   dump [PATH]             screenshot FILE        expect PATH FIELD VALUE   quit
//   type TEXT
//
// VALUE, FILE and TEXT take the rest of the line; double quotes around them are removed ("" is
// the empty value).
ScriptParseResult ParseScript(const std::string& text);

// The key names the driver knows.
const std::vector<std::string>& ScriptKeyNames();

} // namespace app
