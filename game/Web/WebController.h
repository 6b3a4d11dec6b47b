#pragma once

#include "engine/core/JobHandle.h"
#include "game/Common/Singleton.h"
#include "game/Library/Database.h"
#include "game/Web/RoundsMerge.h"
#include "game/Web/WebStatObj.h"
#include "game/Web/WorldVotes.h"
#include "wire/StatsWire.h"

#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class HttpResponse;
}

namespace Quillmere::Web {

// The client of the statistics service: fetches the world votes once per run and merges them into
// the packs, posts each new vote, and on demand publishes the pack names. Fire and forget: nothing
// is retried, failures are logged and otherwise ignored.
class WebController : public Singleton<WebController>
{
public:
    static constexpr const char* GetRoundsPath = wire::GetRoundsPath;
    static constexpr const char* UpdateRoundPath = wire::UpdateRoundPath;
    static constexpr const char* UpdateLibrariesPath = wire::UpdateLibrariesPath;
    // Responses above this size are aborted: no honest catalogue comes near it.
    static constexpr std::uint64_t MaxResponseBytes = 64ull * 1024 * 1024;
    // Bodies from this size up are parsed as a job off the main thread; the merge still runs on it.
    static constexpr size_t BackgroundParseBytes = 256 * 1024;
    // Catalogues of more rounds than this are indexed for the parse on a job thread too, whatever
    // the size of the body.
    static constexpr size_t BackgroundIndexRounds = 20'000;

    // Out of line, where a request task is a complete type.
    WebController();
    ~WebController() override;

    // Starts the fetch of the world votes of all rounds; returns at once.
    static void LoadRounds();

    // How the world votes of this run came: still on their way, merged from the service, or not at
    // all (the packs then hold the counts saved in earlier runs).
    enum class RoundsFetch
    {
        Waiting,
        Fresh,
        Failed
    };
    static RoundsFetch RoundsState();
    // Posts one vote; returns at once.
    static void UpdateRound(const std::string& L_ID, const std::string& R_ID, bool was_Answered_A);
    // Publishes the catalogue's pack IDs and names.
    void UpdateLibraries();

    Library::Database* Database() const { return m_Database; }
    // A merge into the catalogue being replaced is dropped, with what it wrote; a copy of its IDs
    // for a parse starts again from the new one.
    void SetDatabase(Library::Database* database);

    // The service's base address (scheme and host, no trailing slash): the override when one is
    // set (--service-url), else $DUALMIND_SERVICE_URL, else the build setting. Fixed for a run at
    // its first use.
    static const std::string& ServiceBaseLink();
    // Takes effect from the next run, or in this one when no address has been used yet; nullopt
    // removes the override.
    static void SetServiceBaseLinkOverride(std::optional<std::string> url);
    static const std::string& GetRoundsLink();
    static const std::string& UpdateRoundLink();
    static const std::string& UpdateLibrariesLink();

    // Requests still waiting for their answer, and merges still being prepared or applied.
    size_t TasksInFlight() const;

    // How much of a merge one frame does (RoundsMerge::Step), and of the copy of the catalogue's IDs
    // the parse reads; more than that goes on in the next frames. Tests set a number of units
    // instead of time.
    static constexpr RoundsMerge::Budget FrameMergeBudget{std::numeric_limits<size_t>::max(), 3.0};
    void SetMergeBudget(RoundsMerge::Budget budget) { m_MergeBudget = budget; }

    // A response body read into the catalogue's votes, on whichever thread parsed it.
    struct ParsedRounds
    {
        bool ok = false;
        std::string error;
        // Items that were no good record: how many, and the first one's description.
        size_t problems = 0;
        std::string firstProblem;
        // One record per round that got one, with its last counts (WorldVotes::Final).
        std::vector<WebStatObj> records;
    };

private:
    struct RequestTask;

    void RequestGetRounds();
    void RequestUpdateRound(const std::string& L_ID, const std::string& R_ID, bool was_Answered_A);
    void RequestUpdateLibraries(const std::string& json);
    // Posts a form of (name, value) fields in order; failures log the error description alone.
    void StartPost(const std::string& url, std::vector<std::pair<std::string, std::string>> fields);
    void OnGetRounds(const engine::HttpResponse& response);
    void ParseGetRounds(std::shared_ptr<const std::string> response);
    // The next slice of the oldest copy of the catalogue's IDs; once it is whole, its parse starts.
    void ContinueCopy();
    void StartParse(std::shared_ptr<const std::string> response, WorldVotes::Catalogue catalogue);
    void Merge(ParsedRounds& parsed);
    // The next slice of the oldest merge; what is left goes on at the next frame.
    void ContinueMerge();
    void Finish(RequestTask* task);
    // Fixes the four addresses below for the run at their first use in it.
    static void FixLinks();

    static std::string m_ServiceBaseLink;
    static std::string m_GetRoundsLink;
    static std::string m_UpdateRoundLink;
    static std::string m_UpdateLibrariesLink;
    // The run the addresses were fixed for.
    static unsigned m_LinksRun;

    Library::Database* m_Database = nullptr;
    std::vector<std::unique_ptr<RequestTask>> m_Tasks;
    // Responses whose parse waits for its copy of the catalogue's IDs, made a slice a frame,
    // oldest first.
    struct CatalogueCopy;
    std::deque<std::unique_ptr<CatalogueCopy>> m_Copies;
    // Parses of large bodies whose merge is still to run.
    std::vector<engine::JobHandle> m_Parsing;
    // Merges being applied, one slice a frame, oldest first.
    std::deque<std::unique_ptr<RoundsMerge>> m_Merges;
    RoundsMerge::Budget m_MergeBudget = FrameMergeBudget;
    RoundsFetch m_RoundsState = RoundsFetch::Waiting;
};

} // namespace Quillmere::Web
