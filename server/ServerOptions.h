#pragma once

#include "server/HttpFront.h"
#include "server/VoteWriter.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stats {

// How `dualmind-stats` serves, from its command line.
struct ServerOptions
{
    // Where to listen; port 0 lets the system choose a free one (the real port is printed).
    std::string host = "127.0.0.1";
    int port = 8787;
    // The SQLite database; empty means stats.db in the data folder.
    std::string dbPath;
    CommitMode commitMode = CommitMode::Group;
    // Writes (votes and publishes) one client network (/24, /64) may make per minute, and votes it
    // may cast on one round per hour; 0 switches a limit off.
    int maxVotesPerMinute = 120;
    int maxVotesPerRoundPerHour = 10;
    // The game's catalogue: a folder with catalogue.json, or the file itself; empty means the
    // shipped packs.
    std::string catalogue;
    // The web edition's files, served beside the API; empty serves none.
    std::string webRoot;
    // update_libraries needs "Authorization: Bearer TOKEN"; empty switches publishing off. Read
    // from a file or the environment, never from the command line, where every user can see it.
    std::string publishToken;
    // Deadlines and limits of the HTTP front, and its event-loop threads.
    HttpFront::Limits http;
    bool help = false;

    // Reads the options that follow the program name. Nothing, with a one-line reason in `error`,
    // when they are wrong.
    static std::optional<ServerOptions> Parse(const std::vector<std::string_view>& args, std::string& error);
    // "ADDR:PORT", "[v6addr]:PORT" -> host and port.
    static bool ParseListen(std::string_view text, std::string& host, int& port);
    // $XDG_DATA_HOME/dualmind/stats.db (when absolute), else ~/.local/share/dualmind/stats.db; the folder is
    // created (owner only) when missing.
    static std::string DefaultDatabase(std::string& error);
    // The listening address as clients write it: "127.0.0.1:8787", "[::1]:8787".
    static std::string FormatAddress(const std::string& host, int port);

    static const char* Usage();
};

} // namespace stats
