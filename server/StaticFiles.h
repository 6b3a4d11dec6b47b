#pragma once

#include "server/HttpRequest.h"
#include "server/HttpResponse.h"

#include <optional>
#include <string>
#include <string_view>

namespace stats {

// Serves the web edition's files from one folder beside the API: the type from the file name
// (application/wasm included), a precompressed "NAME.gz" sibling when the client accepts gzip,
// an ETag with 304 on a match, a year-long immutable lifetime for file names that carry a content
// hash ("game.3f9a1c2e.js"), and "no-cache" for everything else, index.html and the service worker
// among them, so a new release is picked up on the next visit. Nothing outside the folder is ever
// served: "..", encoded or not, and symbolic links leading out are refused.
class StaticFiles
{
public:
    // False, with the reason in `error`, when `root` is not a readable folder.
    bool Open(const std::string& root, std::string& error);
    bool Enabled() const { return !m_Root.empty(); }

    // The answer for a GET or HEAD of `request.path`; nothing when there is no such file.
    std::optional<HttpResponse> Serve(const HttpRequest& request) const;

    static std::string_view TypeOf(std::string_view fileName);
    // True for names with a segment of at least 8 hexadecimal digits before the extension.
    static bool IsHashed(std::string_view fileName);
    static bool AcceptsGzip(std::string_view acceptEncoding);

private:
    std::string m_Root; // canonical, without a trailing slash
};

} // namespace stats
