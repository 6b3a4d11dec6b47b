#pragma once

#include "server/RoundKey.h"
#include "server/VoteStore.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stats {

// One vote as update_round carries it, after every check.
struct VoteRequest
{
    RoundKey key;
    bool answeredA = false;
};

// The checks of the two write requests, from the raw form body to what is stored. They need no
// server, so the tests and the fuzz targets call them directly; the server runs exactly these.
// Each returns nothing, with a one-line reason in `error`, for a body it refuses.

// The body of update_round: fields "L_ID" and "R_ID" (non-empty, at most 128 bytes, valid UTF-8)
// and "was_Answered_A" ("0" or "1"), each exactly once; other fields are ignored.
std::optional<VoteRequest> ParseVoteRequest(std::string_view body, std::string& error);

// The body of update_libraries: the field "json", exactly once, holding the bare array of packs.
std::optional<std::vector<LibraryNames>> ParseLibrariesRequest(std::string_view body, std::string& error);

} // namespace stats
