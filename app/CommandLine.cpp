/*
 * Turns the program's arguments into options and holds the help text. Arguments are read from left
 * to right, and the first bad one ends the reading with `error` set, so the options are to be used
 * only when it is empty. An option given twice keeps its last value. The list must not contain the
 * program's own name, which would be taken for an unknown option.
 */
#include "app/CommandLine.h"

#include <charconv>

namespace app {

// The defaults named here, 540x960 and test, repeat those of Options and have to be changed
// together with them.
std::string Usage()
{
    return "usage: dualmind [--headless] [--script FILE|-] [--data-dir DIR] [--service-url URL]\n"
           "                [--lang en|ru] [--ads test|fail|never] [--seed N] [--window WxH]\n"
           "                [--help] [--version]\n"
           "\n"
           "  --headless         run without a window (driven by --script, or until SIGINT/SIGTERM)\n"
           "  --script FILE|-    automation script to run headless ('-' reads standard input)\n"
           "  --data-dir DIR     folder of the save data (default $XDG_DATA_HOME/dualmind)\n"
           "  --service-url URL  base address of the statistics service (or DUALMIND_SERVICE_URL)\n"
           "  --lang en|ru       language instead of the locale's\n"
           "  --ads MODE         test ad network mode: test (default), fail, never\n"
           "  --seed N           seed of the random source\n"
           "  --window WxH       window size in pixels (default 540x960)\n"
           "  --help             show this help\n"
           "  --version          show the version\n";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args)
{
    ParseResult result;
    Options& o = result.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument as it stands, even one starting with a dash, which is how
        // `--script -` works. Advancing `i` keeps the loop from reading the value as an option;
        // `arg` still refers to the option itself.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                result.error = "option " + arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--script") {
            if (!value(v))
                return result;
            o.script = v;
        } else if (arg == "--data-dir") {
            if (!value(v))
                return result;
            if (v.empty()) {
                result.error = "--data-dir needs a folder";
                return result;
            }
            o.dataDir = v;
        } else if (arg == "--service-url") {
            if (!value(v))
                return result;
            // Only the scheme is checked here; the rest of the address is taken as given.
            if (!v.starts_with("http://") && !v.starts_with("https://")) {
                result.error = "--service-url must start with http:// or https://: " + v;
                return result;
            }
            o.serviceUrl = v;
        } else if (arg == "--lang") {
            if (!value(v))
                return result;
            if (v != "en" && v != "ru") {
                result.error = "--lang must be en or ru, not '" + v + "'";
                return result;
            }
            o.language = v;
        } else if (arg == "--ads") {
            if (!value(v))
                return result;
            if (v != "test" && v != "fail" && v != "never") {
                result.error = "--ads must be test, fail or never, not '" + v + "'";
                return result;
            }
            o.ads = v;
        } else if (arg == "--seed") {
            if (!value(v))
                return result;
            unsigned long long seed = 0;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
            // from_chars stops at the first character that is no digit, so the end is compared
            // too: "12a" is refused. A minus sign or a number too large for the type sets `ec`.
            if (ec != std::errc() || end != v.data() + v.size()) {
                result.error = "--seed must be a non-negative integer, not '" + v + "'";
                return result;
            }
            o.seed = seed;
        } else if (arg == "--window") {
            if (!value(v))
                return result;
            // The first `x` splits the two numbers: "800x600" gives 800 from the characters before
            // it and 600 from those after.
            auto x = v.find('x');
            int w = 0, h = 0;
            bool ok = x != std::string::npos;
            if (ok) {
                auto r1 = std::from_chars(v.data(), v.data() + x, w);
                auto r2 = std::from_chars(v.data() + x + 1, v.data() + v.size(), h);
                // Both numbers must use up their whole part, so "800x600x2" is refused at the
                // second `x`. The limits are inclusive: 180x320 passes, 179x320 does not.
                ok = r1.ec == std::errc() && r1.ptr == v.data() + x && r2.ec == std::errc() &&
                     r2.ptr == v.data() + v.size() && w >= 180 && h >= 320 && w <= 8192 && h <= 8192;
            }
            if (!ok) {
                result.error = "--window must be WIDTHxHEIGHT between 180x320 and 8192x8192, not '" + v + "'";
                return result;
            }
            o.windowWidth = w;
            o.windowHeight = h;
            o.windowGiven = true;
        } else {
            // Any argument that is not a listed option ends here, including a bare word such as a
            // file name.
            result.error = "unknown option '" + arg + "'";
            return result;
        }
    }
    return result;
}

} // namespace app
