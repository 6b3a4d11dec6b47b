/*
 * Turns raw form bodies into typed requests, stopping at the first check that fails with its
 * reason in error. Both parsers let FormBody split the body and take fields through Single; vote
 * fields are then checked here, while the libraries JSON goes on to LibraryList.
 */
#include "server/Requests.h"

#include "server/FormBody.h"
#include "server/LibraryList.h"
#include "server/Validation.h"
#include "wire/StatsWire.h"

namespace stats {

std::optional<VoteRequest> ParseVoteRequest(std::string_view body, std::string& error)
{
    auto form = FormBody::Parse(body, error);
    if (!form)
        return std::nullopt;
    auto id = [&](const char* field) -> std::optional<std::string> {
        auto value = form->Single(field, error);
        if (!value)
            return std::nullopt;
        // CheckId yields a reason when it objects, so a filled result means refusal.
        if (auto why = CheckId(field, *value)) {
            error = *why;
            return std::nullopt;
        }
        return value;
    };
    auto libraryId = id(wire::LibraryId);
    if (!libraryId)
        return std::nullopt;
    auto roundId = id(wire::RoundId);
    if (!roundId)
        return std::nullopt;
    auto answer = form->Single(wire::WasAnsweredA, error);
    if (!answer)
        return std::nullopt;
    // Compared as text, so "01" or "true" is refused and the test against "1" below leaves no
    // third case.
    if (*answer != "0" && *answer != "1") {
        error = "was_Answered_A must be \"0\" or \"1\"";
        return std::nullopt;
    }
    return VoteRequest{{std::move(*libraryId), std::move(*roundId)}, *answer == "1"};
}

std::optional<std::vector<LibraryNames>> ParseLibrariesRequest(std::string_view body, std::string& error)
{
    auto form = FormBody::Parse(body, error);
    if (!form)
        return std::nullopt;
    auto json = form->Single(wire::LibrariesJson, error);
    if (!json)
        return std::nullopt;
    return LibraryList::Parse(*json, error);
}

} // namespace stats
