#include "game/Web/WebController.h"

#include "BuildSettings.h"
#include "engine/core/Log.h"
#include "engine/http/HttpClient.h"
#include "engine/http/HttpForm.h"
#include "engine/http/HttpRequest.h"
#include "engine/http/HttpResponse.h"
#include "engine/http/HttpTransfer.h"
#include "game/Web/JsonHelper.h"
#include "game/Web/LibraryObj.h"
#include "game/Web/RoundsMerge.h"
#include "game/Web/WorldVotes.h"

#include <cstdlib>
#include <system_error>

namespace Quillmere::Web {

struct WebController::RequestTask
{
    engine::HttpTransfer transfer;
};

namespace {

std::optional<std::string>& BaseOverride()
{
    static std::optional<std::string> value;
    return value;
}

struct Links
{
    unsigned run = 0;
    std::string base, getRounds, updateRound, updateLibraries;
};

const Links& CurrentLinks()
{
    static Links links;
    if (links.run != engine::Engine::RunId() || links.base.empty()) {
        links.run = engine::Engine::RunId();
        std::string base = BuildSettings::ServiceUrl;
        if (const char* env = std::getenv("DUALMIND_SERVICE_URL"); env && *env)
            base = env;
        if (BaseOverride())
            base = *BaseOverride();
        while (!base.empty() && base.back() == '/')
            base.pop_back();
        links.base = base;
        links.getRounds = base + WebController::GetRoundsPath;
        links.updateRound = base + WebController::UpdateRoundPath;
        links.updateLibraries = base + WebController::UpdateLibrariesPath;
    }
    return links;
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
WebController::ParsedRounds ParseBody(std::string_view body, std::unique_ptr<WorldVotes> votes)
{
    WebController::ParsedRounds parsed;
    if (size_t at = LongStringAt(body); at != std::string_view::npos) {
        parsed.error = "a string of more than " + std::to_string(kLongestString) + " bytes begins at byte " +
                       std::to_string(at + 1);
        return parsed;
    }
    parsed.ok = JsonHelper::FromJson<WebStatObj>(body, *votes, parsed.error);
    parsed.votes = std::move(votes);
    return parsed;
}

const Library::Database& NoCatalogue()
{
    static const Library::Database none;
    return none;
}

} // namespace

WebController::WebController() = default;

WebController::~WebController()
{
    // Tasks abort their requests as they go; parses in flight finish, and their merges find the
    // controller gone.
    m_Tasks.clear();
    for (auto& parse : m_Parsing)
        if (parse.valid())
            parse.wait();
}

const std::string& WebController::ServiceBaseLink()
{
    return CurrentLinks().base;
}

void WebController::SetServiceBaseLinkOverride(std::optional<std::string> url)
{
    BaseOverride() = std::move(url);
}

const std::string& WebController::GetRoundsLink()
{
    return CurrentLinks().getRounds;
}
const std::string& WebController::UpdateRoundLink()
{
    return CurrentLinks().updateRound;
}
const std::string& WebController::UpdateLibrariesLink()
{
    return CurrentLinks().updateLibraries;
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
    return m_Tasks.size() + m_ParsesWaiting;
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
    // The catalogue's IDs are taken here, on the main thread; the worker then reads nothing else.
    auto votes = std::make_unique<WorldVotes>(m_Database ? *m_Database : NoCatalogue());
    if (response->size() < BackgroundParseBytes) {
        Merge(ParseBody(*response, std::move(votes)));
        return;
    }
    // A large body is parsed on a worker and the merge handed back to the main thread's queue. The
    // queue counts the worker as outstanding work until its merge is posted, so a driver waiting
    // for quiet never sees a gap between the answer and the merge. The worker shares the body
    // instead of copying it.
    std::erase_if(m_Parsing, [](const std::future<void>& worker) {
        return worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    engine::MainThreadQueue& queue = GetEngine().Queue();
    queue.BeginWork();
    ++m_ParsesWaiting;
    std::weak_ptr<void> alive = LifetimeWatch();
    auto handOver = std::make_shared<std::unique_ptr<WorldVotes>>(std::move(votes));
    try {
        m_Parsing.push_back(
            std::async(std::launch::async, [this, alive, response, handOver, &queue]() mutable {
                auto parsed = std::make_shared<ParsedRounds>(ParseBody(*response, std::move(*handOver)));
                // The body goes as soon as it is read, not when the merge has run.
                response.reset();
                queue.Post([this, alive, parsed] {
                    // A controller that went away drops its merge.
                    if (alive.expired())
                        return;
                    --m_ParsesWaiting;
                    Merge(*parsed);
                });
                queue.EndWork();
            }));
    } catch (const std::system_error&) {
        // No thread to be had: parse here, in this frame.
        --m_ParsesWaiting;
        queue.EndWork();
        Merge(ParseBody(*response, std::move(*handOver)));
    }
}

void WebController::Merge(const ParsedRounds& parsed)
{
    // One line per response at most: a body that cannot be read, or the items it had to leave out.
    std::string endpoint = LastPiece(GetRoundsLink());
    if (!parsed.ok) {
        engine::Log::Info(endpoint + ": cannot read the response: " + parsed.error);
        m_RoundsState = RoundsFetch::Failed;
        return;
    }
    const WorldVotes& votes = *parsed.votes;
    if (size_t count = votes.Problems(); count > 0)
        engine::Log::Info(endpoint + ": left out " + std::to_string(count) +
                          (count == 1 ? " malformed item (" : " malformed items (first: ") + votes.FirstProblem() +
                          ")");
    if (m_Database && votes.Matched() > 0)
        RoundsMerge::Apply(*m_Database, votes.Final());
    m_RoundsState = RoundsFetch::Fresh;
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
