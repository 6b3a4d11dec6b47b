/*
 * Turns a seed and a pack catalogue into a fixed list of votes and sends them to a running stats
 * service over HTTP. Options::Parse checks the arguments and fills in defaults; Run then loads the
 * catalogue, plans all votes and only after that opens connections. The plan depends on nothing
 * but the seed, the player count and the catalogue, so the number of connections can change the
 * order of arrival but not the votes. The sending threads share the finished list, an atomic index
 * into it and the failure record, and Run joins them before it reads the totals.
 */
#include "server/Simulator.h"

#include "server/FormBody.h"
#include "server/StatsServer.h"
#include "wire/StatsWire.h"

#include "BuildSettings.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace stats {

namespace {

namespace fs = std::filesystem;

// SplitMix64: tiny, and the same sequence on every platform and standard library, which the
// standard distributions do not promise.
class SeededRandom
{
public:
    explicit SeededRandom(uint64_t seed) : m_State(seed) {}

    // Steps the state by a fixed odd amount, modulo 2^64, and scrambles only a copy, so all 2^64
    // states come up before one repeats. Changing a constant, a shift or the order of these lines
    // changes the votes of every seed.
    uint64_t Next()
    {
        uint64_t z = (m_State += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

private:
    uint64_t m_State;
};

// Derives an independent stream per purpose, so adding players never changes the leanings.
uint64_t Mix(uint64_t seed, uint64_t salt)
{
    // Multiplying by an odd constant gives different salts different start states. Leanings uses
    // salt 1 and player p uses 2 + p, so no two streams share a salt.
    SeededRandom random(seed ^ (salt * 0xd6e8feb86659fd93ULL));
    return random.Next();
}

// The chance that a player plays a given pack at all.
constexpr double PlayChance = 0.75;

struct ServiceUrl
{
    std::string schemeHostPort;
    std::string prefix;
};

// Accepts only lower-case http and https and a text after the "://" that is not empty; the host
// and port are not examined further here.
std::optional<ServiceUrl> ParseUrl(const std::string& url)
{
    size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return std::nullopt;
    std::string name = url.substr(0, scheme);
    if (name != "http" && name != "https")
        return std::nullopt;
    size_t slash = url.find('/', scheme + 3);
    ServiceUrl result;
    result.schemeHostPort = url.substr(0, slash);
    if (result.schemeHostPort.size() <= scheme + 3)
        return std::nullopt;
    if (slash != std::string::npos)
        result.prefix = url.substr(slash);
    // Endpoint paths are appended directly to the prefix, so trailing slashes go; a lone / becomes
    // an empty prefix.
    while (!result.prefix.empty() && result.prefix.back() == '/')
        result.prefix.pop_back();
    return result;
}

// Run makes one client for publishing and one per worker thread, so a worker can reuse its
// connection and never waits for another worker's request.
std::unique_ptr<httplib::Client> MakeClient(const ServiceUrl& url)
{
    auto client = std::make_unique<httplib::Client>(url.schemeHostPort);
    client->set_keep_alive(true);
    // Header and body go out in separate writes; without this each vote waits for a delayed ACK.
    client->set_tcp_nodelay(true);
    client->set_connection_timeout(5);
    client->set_read_timeout(30);
    client->set_write_timeout(30);
    return client;
}

// Without a response only error() may be read; otherwise the text has the form "HTTP 404: not
// found". Trailing line ends are cut because the callers add their own.
std::string Describe(const httplib::Result& result)
{
    if (!result)
        return "request failed: " + httplib::to_string(result.error());
    std::string body = result->body;
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r'))
        body.pop_back();
    return "HTTP " + std::to_string(result->status) + (body.empty() ? "" : ": " + body);
}

// A missing member and one of another type both give null. The pointer leads into `object`, so it
// is valid only while that lives unchanged.
const nlohmann::json* Field(const nlohmann::json& object, const char* name, nlohmann::json::value_t type)
{
    auto it = object.find(name);
    return it != object.end() && it->type() == type ? &*it : nullptr;
}

std::optional<nlohmann::json> ReadJson(const fs::path& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The false turns exceptions off: bad text, an empty file included, gives a discarded value
    // instead of a throw.
    auto parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (parsed.is_discarded()) {
        error = path.string() + " is not valid JSON";
        return std::nullopt;
    }
    return parsed;
}

} // namespace

const char* Simulator::Usage()
{
    return "usage: dualmind-stats simulate --url URL --players N --seed S [--catalogue FILE] [--connections "
           "N]\n"
           "\n"
           "Casts the votes of N simulated players through the service's HTTP API. Every round gets a\n"
           "leaning (the chance of answer A) drawn from the seed; every player plays about three packs\n"
           "in four, answering all of their rounds. The pack names are published first.\n"
           "\n"
           "  --url URL          the service's base address, e.g. http://127.0.0.1:8787\n"
           "  --players N        how many players to simulate\n"
           "  --seed S           the seed (a whole number); the same seed casts the same votes\n"
           "  --catalogue FILE   the pack catalogue (default assets/packs/catalogue.json of the build)\n"
           "  --connections N    requests sent at once (default 4)\n";
}

std::optional<Simulator::Options> Simulator::Options::Parse(const std::vector<std::string_view>& args,
                                                            std::string& error)
{
    Options options;
    // from_chars stops at the first character it cannot use, so the end is compared too: 12x is
    // refused, as is an empty text. An unsigned target also refuses a minus sign.
    auto number = [&](std::string_view text, auto& out) {
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && end == text.data() + text.size();
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = arg.starts_with("--") ? std::string(arg) + " needs a value"
                                          : "unknown option " + std::string(arg);
            return std::nullopt;
        }
        std::string_view value = args[++i];
        if (arg == "--url") {
            options.url = std::string(value);
        } else if (arg == "--players") {
            if (!number(value, options.players) || options.players < 0) {
                error = "--players wants a whole number";
                return std::nullopt;
            }
        } else if (arg == "--seed") {
            uint64_t seed = 0;
            if (!number(value, seed)) {
                error = "--seed wants a whole number";
                return std::nullopt;
            }
            options.seed = seed;
        } else if (arg == "--catalogue") {
            options.catalogue = std::string(value);
        } else if (arg == "--connections") {
            if (!number(value, options.connections) || options.connections < 1 || options.connections > 256) {
                error = "--connections wants a number from 1 to 256";
                return std::nullopt;
            }
        } else {
            error = "unknown option " + std::string(arg);
            return std::nullopt;
        }
    }
    // Returned before the required options are checked, so url and seed may be unset; the caller
    // must look at help before calling Run.
    if (options.help)
        return options;
    // players starts at -1, which means not given; 0 is allowed and casts no votes.
    if (options.url.empty() || options.players < 0 || !options.seed) {
        error = "simulate needs --url, --players and --seed";
        return std::nullopt;
    }
    if (!ParseUrl(options.url)) {
        error = "--url wants http://HOST[:PORT] or https://HOST[:PORT]";
        return std::nullopt;
    }
    if (const char* token = std::getenv("DUALMIND_STATS_PUBLISH_TOKEN"); token && *token)
        options.publishToken = token;
    // The choice goes from --catalogue to the DUALMIND_ASSETS folder to the folder fixed at build
    // time; an empty variable counts as unset.
    if (options.catalogue.empty()) {
        const char* assets = std::getenv("DUALMIND_ASSETS");
        options.catalogue =
            (fs::path(assets && *assets ? assets : BuildSettings::AssetsDir) / "packs" / "catalogue.json")
                .string();
    }
    return options;
}

// Loads all or nothing: one bad pack file or round fails the whole call. Packs and rounds keep
// their listed order, and the random draws follow that order, so reordering the catalogue changes
// the votes of a seed.
std::optional<std::vector<Simulator::Pack>> Simulator::LoadCatalogue(const std::string& path,
                                                                     std::string& error)
{
    auto catalogue = ReadJson(path, error);
    if (!catalogue)
        return std::nullopt;
    const nlohmann::json* files =
        catalogue->is_object() ? Field(*catalogue, "packs", nlohmann::json::value_t::array) : nullptr;
    if (!files) {
        error = path + ": \"packs\" must be an array of file names";
        return std::nullopt;
    }
    fs::path folder = fs::path(path).parent_path();
    std::vector<Pack> packs;
    for (const auto& entry : *files) {
        if (!entry.is_string()) {
            error = path + ": \"packs\" must be an array of file names";
            return std::nullopt;
        }
        fs::path name = entry.get<std::string>();
        // Joining an absolute path with / would drop the folder altogether, so absolute names are
        // refused as well as those with a .. part. That includes a/../b.json, which would end up
        // inside the folder.
        bool escapes = name.is_absolute();
        for (const auto& part : name)
            escapes = escapes || part == "..";
        if (escapes) {
            error = path + ": pack file " + name.string() + " leaves the catalogue's folder";
            return std::nullopt;
        }
        fs::path file = folder / name;
        auto pack = ReadJson(file, error);
        if (!pack)
            return std::nullopt;
        const nlohmann::json* id =
            pack->is_object() ? Field(*pack, "id", nlohmann::json::value_t::string) : nullptr;
        const nlohmann::json* rounds =
            pack->is_object() ? Field(*pack, "rounds", nlohmann::json::value_t::array) : nullptr;
        if (!id || !rounds) {
            error = file.string() + ": a pack needs a string \"id\" and a \"rounds\" array";
            return std::nullopt;
        }
        Pack result;
        result.id = id->get<std::string>();
        // Aliases are optional; without them both names stay empty. The first alias in a language
        // wins: with Foo (de) and then Bar (en), nameEn is Bar and nameRu falls back to Foo.
        if (const auto* aliases = Field(*pack, "aliases", nlohmann::json::value_t::array)) {
            std::string first;
            for (const auto& alias : *aliases) {
                const auto* aliasName =
                    alias.is_object() ? Field(alias, "name", nlohmann::json::value_t::string) : nullptr;
                const auto* language =
                    alias.is_object() ? Field(alias, "language", nlohmann::json::value_t::string) : nullptr;
                if (!aliasName)
                    continue;
                if (first.empty())
                    first = aliasName->get<std::string>();
                if (language && *language == "en" && result.nameEn.empty())
                    result.nameEn = aliasName->get<std::string>();
                if (language && *language == "ru" && result.nameRu.empty())
                    result.nameRu = aliasName->get<std::string>();
            }
            // The game falls back to a pack's first name for a language it has none in.
            if (result.nameEn.empty())
                result.nameEn = first;
            if (result.nameRu.empty())
                result.nameRu = first;
        }
        for (const auto& round : *rounds) {
            const auto* roundId =
                round.is_object() ? Field(round, "id", nlohmann::json::value_t::string) : nullptr;
            if (!roundId) {
                error = file.string() + ": every round needs a string \"id\"";
                return std::nullopt;
            }
            result.rounds.push_back(roundId->get<std::string>());
        }
        packs.push_back(std::move(result));
    }
    return packs;
}

// Returns one flat list without pack boundaries, so a reader must walk packs and rounds in the
// same order to match them up.
std::vector<double> Simulator::Leanings(const std::vector<Pack>& packs, uint64_t seed)
{
    SeededRandom random(Mix(seed, 1));
    std::vector<double> leanings;
    for (const Pack& pack : packs) {
        // Unit() lies in [0, 1), so the chance runs from 0.08 to 0.92 and both answers stay
        // possible in each round; a draw of 0.5 gives 0.08 + 0.42 = 0.5.
        for (size_t i = 0; i < pack.rounds.size(); ++i)
            leanings.push_back(0.08 + 0.84 * random.Unit());
    }
    return leanings;
}

// Each player has a separate random stream, so going from 10 to 20 players keeps the first 10
// players' votes and appends the rest.
std::vector<Simulator::Vote> Simulator::Plan(const std::vector<Pack>& packs, int players, uint64_t seed)
{
    std::vector<double> leanings = Leanings(packs, seed);
    std::vector<Vote> votes;
    for (int player = 0; player < players; ++player) {
        SeededRandom random(Mix(seed, 2 + static_cast<uint64_t>(player)));
        size_t leaning = 0;
        for (const Pack& pack : packs) {
            bool plays = random.Unit() < PlayChance;
            for (const std::string& round : pack.rounds) {
                // Drawn even when the pack is skipped, so each pack starts at a fixed place in the
                // player's stream, whatever was decided for the packs before it.
                double draw = random.Unit();
                if (plays)
                    votes.push_back({pack.id, round, draw < leanings[leaning]});
                // Advances for skipped packs too, or the next pack would use the wrong leanings.
                // With packs of 3 and 2 rounds, the second pack reads indices 3 and 4.
                ++leaning;
            }
        }
    }
    return votes;
}

// Needs options that Parse accepted without help, because the parsed URL and the seed are
// dereferenced untested. A catalogue that cannot be loaded ends the run before anything is sent;
// failed requests are counted and the run goes on.
int Simulator::Run(const Options& options, std::ostream& out, std::ostream& err)
{
    std::string error;
    auto packs = LoadCatalogue(options.catalogue, error);
    if (!packs) {
        err << "dualmind-stats simulate: " << error << "\n";
        return 1;
    }
    auto url = ParseUrl(options.url);
    std::vector<Vote> votes = Plan(*packs, options.players, *options.seed);

    std::atomic<size_t> failed = 0;
    std::mutex errorMutex;
    std::string firstError;
    // Called from several threads: the counter is atomic, but the text needs the lock. Only the
    // first reason is kept, so a thousand equal failures print one line.
    auto noteFailure = [&](const std::string& why) {
        ++failed;
        std::lock_guard lock(errorMutex);
        if (firstError.empty())
            firstError = why;
    };

    // A missing token is only a warning: it adds nothing to `failed`, so the run can still return
    // 0.
    if (options.publishToken.empty()) {
        err << "dualmind-stats simulate: no publish token (DUALMIND_STATS_PUBLISH_TOKEN); the pack names are "
               "not published\n";
    } else {
        nlohmann::ordered_json names = nlohmann::ordered_json::array();
        for (const Pack& pack : *packs)
            names.push_back(
                {{wire::LibraryId, pack.id}, {wire::NameEn, pack.nameEn}, {wire::NameRu, pack.nameRu}});
        auto client = MakeClient(*url);
        std::string body = FormBody::Encode({{wire::LibrariesJson, names.dump()}});
        httplib::Headers headers = {{"Authorization", "Bearer " + options.publishToken}};
        auto result = client->Post(url->prefix + UpdateLibrariesPath, headers, body,
                                   "application/x-www-form-urlencoded");
        // Only 204 counts as success, and `result` is tested first because without a response
        // there is no status to read. The votes are still cast after a failure here.
        if (!result || result->status != 204)
            noteFailure("update_libraries: " + Describe(result));
    }

    std::atomic<size_t> next = 0;
    std::atomic<size_t> cast = 0;
    std::vector<std::thread> workers;
    for (int c = 0; c < options.connections; ++c) {
        // Captures by reference, so the locals above must outlive the threads: Run must not return
        // between here and the joins.
        workers.emplace_back([&] {
            auto client = MakeClient(*url);
            // Each increment hands an index to exactly one worker. With 3 votes and 2 workers,
            // indices 0 to 2 are sent, and 3 and 4 end the two loops.
            for (size_t i = next++; i < votes.size(); i = next++) {
                const Vote& vote = votes[i];
                std::string body = FormBody::Encode({{wire::LibraryId, vote.libraryId},
                                                     {wire::RoundId, vote.roundId},
                                                     {wire::WasAnsweredA, vote.answeredA ? "1" : "0"}});
                auto result =
                    client->Post(url->prefix + UpdateRoundPath, body, "application/x-www-form-urlencoded");
                if (result && result->status == 204)
                    ++cast;
                else
                    noteFailure("update_round: " + Describe(result));
            }
        });
    }
    for (auto& worker : workers)
        worker.join();

    // Many players vote on the same round, so the set removes repeats. The pack ID is part of the
    // key because two packs may use the same round ID.
    std::set<std::pair<std::string, std::string>> rounds;
    for (const Vote& vote : votes)
        rounds.emplace(vote.libraryId, vote.roundId);
    out << "simulate: " << options.players << " players cast " << cast.load() << " votes on " << rounds.size()
        << " rounds of " << packs->size() << " packs at " << options.url << "; " << failed.load()
        << " failed\n";
    // The joins above have ended the workers, so `firstError` can be read without the lock.
    if (failed > 0) {
        err << "dualmind-stats simulate: first failure: " << firstError << "\n";
        return 1;
    }
    return 0;
}

} // namespace stats
