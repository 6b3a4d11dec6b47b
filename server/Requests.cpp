#include "server/Requests.h"

#include "server/FormBody.h"
#include "server/LibraryList.h"
#include "server/Validation.h"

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
        if (auto why = CheckId(field, *value)) {
            error = *why;
            return std::nullopt;
        }
        return value;
    };
    auto libraryId = id("L_ID");
    if (!libraryId)
        return std::nullopt;
    auto roundId = id("R_ID");
    if (!roundId)
        return std::nullopt;
    auto answer = form->Single("was_Answered_A", error);
    if (!answer)
        return std::nullopt;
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
    auto json = form->Single("json", error);
    if (!json)
        return std::nullopt;
    return LibraryList::Parse(*json, error);
}

} // namespace stats
