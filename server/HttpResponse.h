#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace stats {

// One answer. The body is either `body` or, for large bodies shared by many answers at once,
// `pieces` kept alive by `owner`; the front writes either without copying.
struct HttpResponse
{
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::vector<std::string_view> pieces;
    std::shared_ptr<const void> owner;
    // Close the connection once the answer is out.
    bool close = false;

    // A one-line plain-text answer: the reason, then a newline.
    static HttpResponse Text(int status, std::string_view text);
    size_t BodySize() const;
};

} // namespace stats
