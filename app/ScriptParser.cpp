/*
 * Turns the text of an automation script into a list of checked commands, line by line.
 * ParseScript trims each line, splits off the command's name and checks the rest by that command's
 * own rules; the first bad line ends the parsing with an error and no commands. Arguments stay
 * text throughout, even those checked as numbers, so whoever runs the commands converts them
 * again.
 */
#include "app/ScriptParser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <locale>
#include <sstream>

namespace app {

namespace {

// The carriage return is stripped too, so scripts with Windows line ends read the same.
std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Takes off one outer pair and knows no escapes: "a" b "c" becomes a" b "c. The length check keeps
// a lone quote from counting as both ends.
std::string Unquote(const std::string& s)
{
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        return s.substr(1, s.size() - 2);
    return s;
}

// Splits off the first word; the rest is returned trimmed.
std::pair<std::string, std::string> SplitWord(const std::string& s)
{
    size_t end = s.find_first_of(" \t");
    if (end == std::string::npos)
        return {s, {}};
    return {s.substr(0, end), Trim(s.substr(end))};
}

// Accepts 0 to 3600 and fails on anything left over: "1.5" passes, "1.5s" and "2 3" don't.
bool ParseSeconds(const std::string& text, double& out)
{
    // A stream in the classic locale reads the same number whatever the player's locale is; the
    // web build's standard library has no from_chars for double. No sign, no spaces: a plain number.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.'))
        return false;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in >> out;
    // fail() has to be asked before peek(): reading a number up to the end of the text sets the
    // end flag, and peek() on such a stream sets the fail flag as well.
    return !in.fail() && in.peek() == std::char_traits<char>::eof() && std::isfinite(out) && out >= 0 &&
           out <= 3600;
}

} // namespace

// Names are matched exactly, case included. The error text for an unknown key in ParseScript
// repeats this list by hand, so a new key goes into both.
const std::vector<std::string>& ScriptKeyNames()
{
    static const std::vector<std::string> names{"Up",       "Down", "Left", "Right",    "Tab",
                                                "ShiftTab", "1",    "2",    "Space",    "Escape",
                                                "Enter",    "F12",  "D",    "Backspace"};
    return names;
}

ScriptParseResult ParseScript(const std::string& text)
{
    ScriptParseResult result;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // Reads the line number by reference, so it names the line being parsed. Dropping the commands
    // gathered so far keeps a caller from running half a script.
    auto fail = [&](const std::string& message) {
        result.error = "line " + std::to_string(lineNo) + ": " + message;
        result.commands.clear();
        return result;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        if (raw.find('\0') != std::string::npos)
            return fail("the line holds a NUL character");
        std::string line = Trim(raw);
        if (line.empty() || line.front() == '#')
            continue;
        auto [name, rest] = SplitWord(line);
        ScriptCommand command{lineNo, name, {}};
        if (name == "wait") {
            double seconds = 0;
            // The number is parsed just to check it; the command keeps the text.
            if (rest.empty() || !ParseSeconds(rest, seconds))
                return fail("wait needs a number of seconds between 0 and 3600, not '" + rest + "'");
            command.args = {rest};
        } else if (name == "settle" || name == "quit") {
            if (!rest.empty())
                return fail(name + " takes no arguments");
        } else if (name == "tap") {
            if (rest.empty() || rest.find_first_of(" \t") != std::string::npos)
                return fail("tap needs one object path");
            command.args = {rest};
        } else if (name == "key") {
            const auto& keys = ScriptKeyNames();
            if (std::find(keys.begin(), keys.end(), rest) == keys.end())
                return fail("unknown key '" + rest +
                            "' (known: Up, Down, Left, Right, Tab, ShiftTab, 1, 2, Space, Escape, Enter, "
                            "F12, D, Backspace)");
            command.args = {rest};
        } else if (name == "type") {
            // Checked after the quotes are removed, so "" counts as no text here. A screenshot's
            // file name is treated the same way.
            std::string typed = Unquote(rest);
            if (typed.empty())
                return fail("type needs the text to type");
            command.args = {typed};
        } else if (name == "dump") {
            if (rest.find_first_of(" \t") != std::string::npos)
                return fail("dump takes at most one object path");
            if (!rest.empty())
                command.args = {rest};
        } else if (name == "screenshot") {
            std::string file = Unquote(rest);
            if (file.empty())
                return fail("screenshot needs a file name");
            command.args = {file};
        } else if (name == "expect") {
            // For `expect Menu/Title text "Two words"` the path is Menu/Title, the field is text,
            // and the value is the whole rest with its spaces.
            auto [path, afterPath] = SplitWord(rest);
            auto [field, value] = SplitWord(afterPath);
            // The value is checked while still quoted: "" is two characters long, passes, and
            // becomes the empty value in the next step.
            if (path.empty() || field.empty() || value.empty())
                return fail("expect needs PATH FIELD VALUE");
            command.args = {path, field, Unquote(value)};
        } else {
            return fail("unknown command '" + name + "'");
        }
        result.commands.push_back(std::move(command));
    }
    return result;
}

} // namespace app
