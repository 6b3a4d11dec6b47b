#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace stats {

// `dualmind-stats simulate`: plays the catalogue's packs as N made-up players and casts their
// votes through the service's own HTTP API, so a local world has believable splits to show. Every
// round gets a leaning (the chance a player picks answer A) drawn from the seed, and every player
// plays a seeded choice of packs, so one seed always casts the same votes.
class Simulator
{
public:
    struct Options
    {
        std::string url;
        int players = -1;
        std::optional<uint64_t> seed;
        std::string catalogue;
        int connections = 4;
        // Sent with the pack names; without one they are not published (the service refuses
        // publishing without its token).
        std::string publishToken;
        bool help = false;

        // The options after "simulate". Nothing, with the reason in `error`, when they are wrong.
        static std::optional<Options> Parse(const std::vector<std::string_view>& args, std::string& error);
    };

    struct Pack
    {
        std::string id;
        std::string nameEn;
        std::string nameRu;
        std::vector<std::string> rounds;
    };

    struct Vote
    {
        std::string libraryId;
        std::string roundId;
        bool answeredA = false;
    };

    // The packs of a catalogue file and the pack files it lists (ID, names, round IDs).
    static std::optional<std::vector<Pack>> LoadCatalogue(const std::string& path, std::string& error);
    // The chance of answer A for every round, in catalogue order, pack after pack.
    static std::vector<double> Leanings(const std::vector<Pack>& packs, uint64_t seed);
    // Every vote the players cast, player after player.
    static std::vector<Vote> Plan(const std::vector<Pack>& packs, int players, uint64_t seed);

    // Publishes the pack names, casts the votes and prints a summary. The exit code: 0 when every
    // request succeeded.
    static int Run(const Options& options, std::ostream& out, std::ostream& err);

    static const char* Usage();
};

} // namespace stats
