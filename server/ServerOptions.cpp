#include "server/ServerOptions.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace stats {

namespace {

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
           "  --db PATH                   the SQLite database (default stats.db in the data folder,\n"
           "                              $XDG_DATA_HOME/dualmind or ~/.local/share/dualmind)\n"
           "  --max-votes-per-minute N    votes one client address may cast per minute (default: no limit)\n"
           "  --commit-mode group|single  group: one transaction for all waiting votes (default);\n"
           "                              single: one transaction per vote\n"
           "  --threads N                 request threads, the most connections served at once (default 64)\n"
           "  --help                      show this text\n"
           "\n"
           "Prints \"listening on ADDR:PORT\" on standard output once it accepts connections, one access\n"
           "log line per request on standard error, and stops cleanly on SIGINT or SIGTERM.\n";
}

bool ServerOptions::ParseListen(std::string_view text, std::string& host, int& port)
{
    size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    std::string_view address = text.substr(0, colon);
    if (address.front() == '[') {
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

std::string ServerOptions::FormatAddress(const std::string& host, int port)
{
    bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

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
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot create the data folder " + folder.string() + ": " + ec.message();
        return {};
    }
    ::chmod(folder.c_str(), 0700);
    return (folder / "stats.db").string();
}

std::optional<ServerOptions> ServerOptions::Parse(const std::vector<std::string_view>& args,
                                                  std::string& error)
{
    ServerOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= args.size()) {
                error = std::string(arg) + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        if (arg == "--help" || arg == "-h") {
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
            if (!ParseInt(*v, 0, 1000000000, options.maxVotesPerMinute)) {
                error = "--max-votes-per-minute wants a whole number (0 switches the limit off)";
                return std::nullopt;
            }
        } else if (arg == "--commit-mode") {
            auto v = value();
            if (!v)
                return std::nullopt;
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
            if (!ParseInt(*v, 1, 4096, options.threads)) {
                error = "--threads wants a number from 1 to 4096";
                return std::nullopt;
            }
        } else {
            error = "unknown option " + std::string(arg);
            return std::nullopt;
        }
    }
    return options;
}

} // namespace stats
