/*
 * Turns environment variables and command-line arguments into a ServerOptions value, and holds the
 * usage text and address helpers that go with it. Parse starts from the defaults, lays the
 * environment over them and then walks the arguments in order, so an argument beats the
 * environment and a repeated single-value option keeps its last value. The first bad argument ends
 * parsing with a reason in error. DefaultDatabase is separate because it creates a folder, which
 * parsing does not do.
 */
#include "server/ServerOptions.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace stats {

namespace {

// Accepts text only if all of it is a number within low and high. "12x" stops before the end and
// an overflowing value sets ec, so both are refused, as are empty text, a leading space and a plus
// sign. On failure out keeps its value.
bool ParseInt(std::string_view text, int low, int high, int& out)
{
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

} // namespace

// The defaults are spelled out in the text, not taken from the fields, so changing one means
// editing its line here too.
const char* ServerOptions::Usage()
{
    return "usage: dualmind-stats [options]\n"
           "       dualmind-stats simulate --url URL --players N --seed S [--catalogue FILE] [--connections "
           "N]\n"
           "\n"
           "The Dualmind world-statistics service.\n"
           "\n"
           "options:\n"
           "  --listen ADDR:PORT          where to listen (default 127.0.0.1:8787; port 0 picks a free\n"
           "                              port; IPv6 as [::1]:8787)\n"
           "  --db PATH|URI               the SQLite database (default stats.db in the data folder,\n"
           "                              or $DUALMIND_STATS_DB), or a PostgreSQL database as\n"
           "                              postgresql://USER@HOST/DB (password from PGPASSWORD or\n"
           "                              ~/.pgpass rather than the command line)\n"
           "                              $XDG_DATA_HOME/dualmind or ~/.local/share/dualmind)\n"
           "  --catalogue DIR             the game's catalogue: only its rounds are counted and only its\n"
           "                              packs published (default: the shipped assets/packs; SIGHUP\n"
           "                              reloads it)\n"
           "  --web DIR                   serve the web edition's files from DIR beside the API\n"
           "  --publish-token-file FILE   update_libraries needs \"Authorization: Bearer TOKEN\" with the\n"
           "                              token in FILE (or $DUALMIND_STATS_PUBLISH_TOKEN); without one\n"
           "                              publishing is off\n"
           "  --max-votes-per-minute N    writes one client network (/24 or /64) may make per minute\n"
           "                              (default 120; 0: no limit)\n"
           "  --max-votes-per-round-per-hour N\n"
           "                              votes one client network may cast on one round per hour\n"
           "                              (default 10; 0: no limit)\n"
           "  --trusted-proxy NET         a proxy (ADDRESS or ADDRESS/BITS) whose X-Forwarded-For names\n"
           "                              the client; may be given more than once\n"
           "  --max-connections N         open connections in all (default 10000)\n"
           "  --max-connections-per-address N\n"
           "                              open connections from one client address (default 256)\n"
           "  --commit-mode group|single  group: one transaction for all waiting votes (default);\n"
           "                              single: one transaction per vote\n"
           "  --threads N                 event-loop threads (default 2)\n"
           "  --help                      show this text\n"
           "\n"
           "Prints \"listening on ADDR:PORT\" on standard output once it accepts connections, one access\n"
           "log line per request on standard error, and stops cleanly on SIGINT or SIGTERM.\n";
}

// Splits at the last colon, since an IPv6 address has colons of its own: "[::1]:8787" gives host
// "::1" and port 8787. host and port are written only after every check has passed, so a refused
// text leaves both as they were.
bool ServerOptions::ParseListen(std::string_view text, std::string& host, int& port)
{
    size_t colon = text.rfind(':');
    // An empty address is refused here, which also makes the call to front() below valid.
    if (colon == std::string_view::npos || colon == 0)
        return false;
    std::string_view address = text.substr(0, colon);
    if (address.front() == '[') {
        // Three characters are the least that leaves something between the brackets, so "[]" is
        // refused.
        if (address.size() < 3 || address.back() != ']')
            return false;
        address = address.substr(1, address.size() - 2);
    } else if (address.find(':') != std::string_view::npos) {
        return false; // a bare IPv6 address is ambiguous; it needs brackets
    }
    int value = 0;
    if (!ParseInt(text.substr(colon + 1), 0, 65535, value))
        return false;
    host = std::string(address);
    port = value;
    return true;
}

// The reverse of ParseListen: a colon in the host marks it as IPv6 and brings back the brackets,
// so "::1" and 8787 give "[::1]:8787".
std::string ServerOptions::FormatAddress(const std::string& host, int port)
{
    bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// Returns the path of stats.db in the user's data folder, creating the folder if needed. An empty
// result means failure, with the reason in error.
std::string ServerOptions::DefaultDatabase(std::string& error)
{
    namespace fs = std::filesystem;
    fs::path folder;
    // A relative XDG_DATA_HOME is ignored, as the base-directory rules say and as the game does.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        folder = fs::path(xdg) / "dualmind";
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = fs::path(home) / ".local" / "share" / "dualmind";
    else {
        error = "neither XDG_DATA_HOME nor HOME is set; give the database with --db";
        return {};
    }
    std::error_code ec;
    // A folder that exists already is not an error, so ec is set only when there is no usable
    // folder at the end.
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot create the data folder " + folder.string() + ": " + ec.message();
        return {};
    }
    ::chmod(folder.c_str(), 0700);
    return (folder / "stats.db").string();
}

// Returns nothing, with a reason in error, at the first argument it cannot accept; options read
// before it are discarded with the local value.
std::optional<ServerOptions> ServerOptions::Parse(const std::vector<std::string_view>& args,
                                                  std::string& error)
{
    ServerOptions options;
    // Read before the arguments so that --publish-token-file and --db can replace these values. A
    // variable that is set but empty counts as unset.
    if (const char* token = std::getenv("DUALMIND_STATS_PUBLISH_TOKEN"); token && *token)
        options.publishToken = token;
    if (const char* db = std::getenv("DUALMIND_STATS_DB"); db && *db)
        options.dbPath = db;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // Takes the argument after the current one and moves i onto it, so the loop's own step
        // then passes it. For "--threads 4" at index 0, i becomes 1 here and 2 for the next round.
        // The value is taken as it stands, even if it begins with dashes. It must be called at
        // most once per option.
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= args.size()) {
                error = std::string(arg) + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            // Only sets the flag; the remaining arguments are still parsed, and a bad one among
            // them still ends in an error.
            options.help = true;
        } else if (arg == "--listen") {
            auto v = value();
            if (!v)
                return std::nullopt;
            if (!ParseListen(*v, options.host, options.port)) {
                error = "--listen wants ADDR:PORT (for example 127.0.0.1:8787 or [::1]:0)";
                return std::nullopt;
            }
        } else if (arg == "--db") {
            auto v = value();
            if (!v)
                return std::nullopt;
            if (v->empty()) {
                error = "--db needs a path";
                return std::nullopt;
            }
            options.dbPath = std::string(*v);
        } else if (arg == "--max-votes-per-minute") {
            auto v = value();
            if (!v)
                return std::nullopt;
            // Zero is in range because it switches the limit off; a negative number is refused.
            if (!ParseInt(*v, 0, 1000000000, options.maxVotesPerMinute)) {
                error = "--max-votes-per-minute wants a whole number (0 switches the limit off)";
                return std::nullopt;
            }
        } else if (arg == "--commit-mode") {
            auto v = value();
            if (!v)
                return std::nullopt;
            // Matched exactly, so other spellings or capitals are refused.
            if (*v == "group")
                options.commitMode = CommitMode::Group;
            else if (*v == "single")
                options.commitMode = CommitMode::Single;
            else {
                error = "--commit-mode is group or single";
                return std::nullopt;
            }
        } else if (arg == "--threads") {
            auto v = value();
            if (!v)
                return std::nullopt;
            if (!ParseInt(*v, 1, 4096, options.http.threads)) {
                error = "--threads wants a number from 1 to 4096";
                return std::nullopt;
            }
        } else if (arg == "--max-votes-per-round-per-hour") {
            auto v = value();
            if (!v)
                return std::nullopt;
            if (!ParseInt(*v, 0, 1000000000, options.maxVotesPerRoundPerHour)) {
                error = "--max-votes-per-round-per-hour wants a whole number (0 switches the limit off)";
                return std::nullopt;
            }
        } else if (arg == "--max-connections" || arg == "--max-connections-per-address") {
            auto v = value();
            if (!v)
                return std::nullopt;
            // Parsed into an int first because ParseInt writes one while the fields are set as
            // size_t. The lower bound of 1 means the cast cannot meet a negative number.
            int n = 0;
            if (!ParseInt(*v, 1, 1000000, n)) {
                error = std::string(arg) + " wants a number from 1 to 1000000";
                return std::nullopt;
            }
            (arg == "--max-connections" ? options.http.maxConnections
                                        : options.http.maxConnectionsPerAddress) = static_cast<size_t>(n);
        } else if (arg == "--trusted-proxy") {
            auto v = value();
            if (!v)
                return std::nullopt;
            // Adds to the list instead of replacing it, so the option can be repeated. Add is
            // handed error to give its own reason.
            if (!options.http.trustedProxies.Add(*v, error))
                return std::nullopt;
        } else if (arg == "--catalogue" || arg == "--web") {
            auto v = value();
            if (!v)
                return std::nullopt;
            if (v->empty()) {
                error = std::string(arg) + " needs a folder";
                return std::nullopt;
            }
            (arg == "--web" ? options.webRoot : options.catalogue) = std::string(*v);
        } else if (arg == "--publish-token-file") {
            auto v = value();
            if (!v)
                return std::nullopt;
            std::ifstream in{std::string(*v)};
            std::string token;
            // Only the first line is read. An empty file makes getline fail and is reported as
            // unreadable, while a blank first line gets through to the check for an empty token
            // below.
            if (!in || !std::getline(in, token)) {
                error = "cannot read the publish token from " + std::string(*v);
                return std::nullopt;
            }
            // Strips what editors and Windows line endings leave behind: "abc \r" becomes "abc".
            // Leading spaces and tabs are kept as part of the token.
            while (!token.empty() && (token.back() == '\r' || token.back() == ' '))
                token.pop_back();
            if (token.empty()) {
                error = "the publish token file " + std::string(*v) + " is empty";
                return std::nullopt;
            }
            // Replaces a token taken from the environment.
            options.publishToken = token;
        } else {
            // Arguments without dashes end up here too, since this parser takes no positional
            // ones.
            error = "unknown option " + std::string(arg);
            return std::nullopt;
        }
    }
    return options;
}

} // namespace stats
