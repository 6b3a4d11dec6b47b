#include "game/Web/WebController.h"

#include "BuildSettings.h"
#include "engine/core/Jobs.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/http/HttpClient.h"
#include "engine/http/HttpForm.h"
#include "engine/http/HttpRequest.h"
#include "engine/http/HttpResponse.h"
#include "engine/http/HttpTransfer.h"
#include "game/Web/JsonHelper.h"
#include "game/Web/LibraryObj.h"
#include "game/Web/RoundsMerge.h"
#include "game/Web/WorldVotes.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>

namespace Quillmere::Web {

struct WebController::RequestTask
{
    engine::HttpTransfer transfer;
};

// The IDs the parse reads, copied from the catalogue a few packs at a time: 900,000 round IDs
// take some 25 ms to copy. Made for one catalogue; started again should the controller be given
// another one meanwhile.
struct WebController::CatalogueCopy
{
    std::shared_ptr<const std::string> body;
    const Library::Database* database = nullptr;
    WorldVotes::Catalogue catalogue;
    size_t next = 0;
    size_t rounds = 0;

    // True once every pack is copied.
    bool CopySome(const Library::Database& from, const RoundsMerge::Budget& budget)
    {
        using Clock = std::chrono::steady_clock;
        if (database != &from) {
            database = &from;
            catalogue = {};
            next = rounds = 0;
            catalogue.packs.reserve(from.Libraries().size());
        }
        const auto& packs = from.Libraries();
        const bool timed = budget.milliseconds < std::numeric_limits<double>::infinity();
        const Clock::time_point start = timed ? Clock::now() : Clock::time_point();
        size_t left = std::max<size_t>(budget.units, 1);
        while (next < packs.size() && left > 0) {
            const auto& library = *packs[next++];
            auto& pack = catalogue.packs.emplace_back();
            pack.id = library.ID();
            pack.rounds.reserve(library.Rounds().size());
            for (const auto& round : library.Rounds())
                pack.rounds.push_back(round->ID());
            rounds += library.Rounds().size();
            left -= std::min(left, std::max<size_t>(library.Rounds().size(), 1));
            if (timed && std::chrono::duration<double, std::milli>(Clock::now() - start).count() >=
                             budget.milliseconds)
                break;
        }
        return next == packs.size();
    }
};

namespace {

std::optional<std::string>& BaseOverride()
{
    static std::optional<std::string> value;
    return value;
}

// "get_rounds.php": the last piece of the address.
std::string LastPiece(const std::string& link)
{
    auto slash = link.rfind('/');
    return slash == std::string::npos ? link : link.substr(slash + 1);
}

// The JSON reader holds a string whole, and more than once, while it reads it: a body that is one
// huge string would cost several times its size. No ID, and nothing else of the wire, comes near
// this length.
constexpr size_t kLongestString = 64 * 1024;

// Where the first string longer than kLongestString begins, or npos. Inside a string a backslash
// escapes the next byte, as in JSON; a text that is not JSON fails to parse anyway.
size_t LongStringAt(std::string_view body)
{
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '"')
            continue;
        size_t start = i++;
        while (i < body.size() && body[i] != '"')
            i += body[i] == '\\' ? 2 : 1;
        if (i - start - 1 > kLongestString)
            return start;
    }
    return std::string_view::npos;
}

// The body read into the votes, on whichever thread. Only the votes of the catalogue's rounds are
// kept; whatever else the body holds is counted as it streams past.
// Reads the body into the catalogue's votes. The votes, whose indexes are as large as the
// catalogue, are made and let go here, on the parsing thread.
WebController::ParsedRounds ParseBody(std::string_view body, WorldVotes::Catalogue catalogue)
{
    WebController::ParsedRounds parsed;
    if (size_t at = LongStringAt(body); at != std::string_view::npos) {
        parsed.error = "a string of more than " + std::to_string(kLongestString) + " bytes begins at byte " +
                       std::to_string(at + 1);
        return parsed;
    }
    WorldVotes votes(std::move(catalogue));
    parsed.ok = JsonHelper::FromJson<WebStatObj>(body, votes, parsed.error);
    // The records the merge takes are made here too, off the main thread for a large body.
    if (parsed.ok)
        parsed.records = votes.Final();
    parsed.problems = votes.Problems();
    parsed.firstProblem = votes.FirstProblem();
    return parsed;
}

const Library::Database& NoCatalogue()
{
    static const Library::Database none;
    return none;
}

} // namespace

WebController::WebController() = default;

// Tasks abort their requests as they go, and parses are dropped: no merge of theirs runs.
WebController::~WebController() = default;

std::string WebController::m_ServiceBaseLink;
std::string WebController::m_GetRoundsLink;
std::string WebController::m_UpdateRoundLink;
std::string WebController::m_UpdateLibrariesLink;
unsigned WebController::m_LinksRun = 0;

void WebController::FixLinks()
{
    if (m_LinksRun == engine::Engine::RunId() && !m_ServiceBaseLink.empty())
        return;
    m_LinksRun = engine::Engine::RunId();
    std::string base = BuildSettings::ServiceUrl;
    if (const char* env = std::getenv("DUALMIND_SERVICE_URL"); env && *env)
        base = env;
    if (BaseOverride())
        base = *BaseOverride();
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    m_ServiceBaseLink = base;
    m_GetRoundsLink = base + GetRoundsPath;
    m_UpdateRoundLink = base + UpdateRoundPath;
    m_UpdateLibrariesLink = base + UpdateLibrariesPath;
}

const std::string& WebController::ServiceBaseLink()
{
    FixLinks();
    return m_ServiceBaseLink;
}

void WebController::SetServiceBaseLinkOverride(std::optional<std::string> url)
{
    BaseOverride() = std::move(url);
}

const std::string& WebController::GetRoundsLink()
{
    FixLinks();
    return m_GetRoundsLink;
}

const std::string& WebController::UpdateRoundLink()
{
    FixLinks();
    return m_UpdateRoundLink;
}

const std::string& WebController::UpdateLibrariesLink()
{
    FixLinks();
    return m_UpdateLibrariesLink;
}

void WebController::LoadRounds()
{
    if (WebController* instance = Instance())
        instance->RequestGetRounds();
}

void WebController::UpdateRound(const std::string& L_ID, const std::string& R_ID, bool was_Answered_A)
{
    if (WebController* instance = Instance())
        instance->RequestUpdateRound(L_ID, R_ID, was_Answered_A);
}

void WebController::UpdateLibraries()
{
    std::vector<LibraryObj> packs;
    if (m_Database)
        for (const auto& pack : m_Database->Libraries())
            packs.emplace_back(pack->ID(), pack->Alias_EN(), pack->Alias_RU());
    RequestUpdateLibraries(JsonHelper::FixToJson(JsonHelper::ToJson(packs)));
}

size_t WebController::TasksInFlight() const
{
    return m_Tasks.size() + m_Copies.size() + m_Merges.size() +
           static_cast<size_t>(std::count_if(m_Parsing.begin(), m_Parsing.end(),
                                             [](const engine::JobHandle& parse) { return parse.Pending(); }));
}

void WebController::Finish(RequestTask* task)
{
    std::erase_if(m_Tasks, [task](const auto& t) { return t.get() == task; });
}

void WebController::RequestGetRounds()
{
    auto task = std::make_unique<RequestTask>();
    RequestTask* raw = task.get();
    m_Tasks.push_back(std::move(task));
    auto request = engine::HttpRequest::Get(GetRoundsLink()).SetMaxBodyBytes(MaxResponseBytes);
    raw->transfer = engine::HttpClient::Of(GetEngine())
                        .Send(
                            std::move(request),
                            [this, raw](const engine::HttpResponse& response) {
                                OnGetRounds(response);
                                Finish(raw);
                            },
                            LifetimeWatch());
}

void WebController::OnGetRounds(const engine::HttpResponse& response)
{
    if (response.ConnectionFailed()) {
        engine::Log::Info(LastPiece(GetRoundsLink()) + ": Error: " + response.Error());
        m_RoundsState = RoundsFetch::Failed;
        return;
    }
    // An error status is not looked at: its body is parsed like any other.
    ParseGetRounds(response.SharedBody());
}

void WebController::ParseGetRounds(std::shared_ptr<const std::string> response)
{
    // The catalogue's IDs are copied on the main thread, a slice a frame; the worker then reads
    // nothing else.
    auto copy = std::make_unique<CatalogueCopy>();
    copy->body = std::move(response);
    m_Copies.push_back(std::move(copy));
    if (m_Copies.size() == 1)
        ContinueCopy();
}

void WebController::SetDatabase(Library::Database* database)
{
    if (database != m_Database) {
        m_Merges.clear();
        for (auto& copy : m_Copies)
            copy->database = nullptr;
    }
    m_Database = database;
}

void WebController::ContinueCopy()
{
    if (m_Copies.empty())
        return;
    CatalogueCopy& copy = *m_Copies.front();
    if (copy.CopySome(m_Database ? *m_Database : NoCatalogue(), m_MergeBudget)) {
        std::unique_ptr<CatalogueCopy> done = std::move(m_Copies.front());
        m_Copies.pop_front();
        StartParse(std::move(done->body), std::move(done->catalogue));
    }
    if (m_Copies.empty())
        return;
    GetEngine().Queue().Post([this, watch = LifetimeWatch()] {
        if (!watch.expired())
            ContinueCopy();
    });
}

void WebController::StartParse(std::shared_ptr<const std::string> response, WorldVotes::Catalogue catalogue)
{
    size_t rounds = 0;
    for (const auto& pack : catalogue.packs)
        rounds += pack.rounds.size();
    if (response->size() < BackgroundParseBytes && rounds <= BackgroundIndexRounds) {
        ParsedRounds parsed = ParseBody(*response, std::move(catalogue));
        Merge(parsed);
        return;
    }
    // A large body is parsed off the main thread and merged on it when its votes are back. The
    // main-thread queue counts the parse as outstanding until then, so a driver waiting for quiet
    // never sees a gap between the answer and the merge; a controller that goes away drops it. The
    // parse shares the body instead of copying it, and lets it go as soon as it is read.
    std::erase_if(m_Parsing, [](const engine::JobHandle& parse) { return !parse.Pending(); });
    auto handOver = std::make_shared<WorldVotes::Catalogue>(std::move(catalogue));
    m_Parsing.push_back(engine::Jobs::Of(GetEngine())
                            .Run<ParsedRounds>(
                                [response = std::move(response), handOver]() mutable {
                                    ParsedRounds parsed = ParseBody(*response, std::move(*handOver));
                                    response.reset();
                                    return parsed;
                                },
                                [this](ParsedRounds& parsed) { Merge(parsed); }, LifetimeWatch()));
}

void WebController::Merge(ParsedRounds& parsed)
{
    // One line per response at most: a body that cannot be read, or the items it had to leave out.
    std::string endpoint = LastPiece(GetRoundsLink());
    if (!parsed.ok) {
        engine::Log::Info(endpoint + ": cannot read the response: " + parsed.error);
        m_RoundsState = RoundsFetch::Failed;
        return;
    }
    if (size_t count = parsed.problems; count > 0)
        engine::Log::Info(endpoint + ": left out " + std::to_string(count) +
                          (count == 1 ? " malformed item (" : " malformed items (first: ") +
                          parsed.firstProblem + ")");
    if (m_Database && !parsed.records.empty()) {
        m_Merges.push_back(std::make_unique<RoundsMerge>(*m_Database, std::move(parsed.records)));
        if (m_Merges.size() == 1)
            ContinueMerge();
        return;
    }
    m_RoundsState = RoundsFetch::Fresh;
}

void WebController::ContinueMerge()
{
    if (m_Merges.empty())
        return;
    if (m_Merges.front()->Step(m_MergeBudget)) {
        m_Merges.pop_front();
        m_RoundsState = RoundsFetch::Fresh;
    }
    if (m_Merges.empty())
        return;
    // Posted work waits for the next frame's drain, and keeps the queue from looking idle to a
    // driver that waits for quiet until the merge is done.
    GetEngine().Queue().Post([this, watch = LifetimeWatch()] {
        if (!watch.expired())
            ContinueMerge();
    });
}

WebController::RoundsFetch WebController::RoundsState()
{
    WebController* instance = Instance();
    return instance ? instance->m_RoundsState : RoundsFetch::Failed;
}

void WebController::RequestUpdateRound(const std::string& L_ID, const std::string& R_ID, bool was_Answered_A)
{
    StartPost(
        UpdateRoundLink(),
        {{wire::LibraryId, L_ID}, {wire::RoundId, R_ID}, {wire::WasAnsweredA, was_Answered_A ? "1" : "0"}});
}

void WebController::RequestUpdateLibraries(const std::string& json)
{
    StartPost(UpdateLibrariesLink(), {{wire::LibrariesJson, json}});
}

void WebController::StartPost(const std::string& url, std::vector<std::pair<std::string, std::string>> fields)
{
    engine::HttpForm form;
    for (auto& [name, value] : fields)
        form.Add(std::move(name), std::move(value));
    auto task = std::make_unique<RequestTask>();
    RequestTask* raw = task.get();
    m_Tasks.push_back(std::move(task));
    raw->transfer = engine::HttpClient::Of(GetEngine())
                        .Send(
                            engine::HttpRequest::Post(url, std::move(form)),
                            [this, raw](const engine::HttpResponse& response) {
                                if (response.Failed())
                                    engine::Log::Info(response.Error());
                                Finish(raw);
                            },
                            LifetimeWatch());
}

} // namespace Quillmere::Web
