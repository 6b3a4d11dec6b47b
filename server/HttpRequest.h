#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace stats {

// One request as the HTTP front hands it to the service, complete and within every limit.
struct HttpRequest
{
    std::string method;
    // The request target as sent, and its path (everything before '?').
    std::string target;
    std::string path;
    // Header fields in the order sent; names as sent, compared without regard to case.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The address of the TCP peer, and the client it speaks for: the peer itself, or the address a
    // trusted proxy named in X-Forwarded-For.
    std::string peer;
    std::string client;
    bool head = false;
    std::chrono::steady_clock::time_point started;

    // The value of the first field called `name`; nothing when there is none.
    std::optional<std::string_view> Header(std::string_view name) const;
};

} // namespace stats
