/*
 * Turns a request path into a file response from a folder fixed at start-up. Open stores the
 * folder's canonical path, which has to happen first, because Serve answers nothing while m_Root
 * is empty. Serve then passes the path through SafePath, which works on text alone, and
 * ReadInside, which checks where the file really lies on disk. The headers come from the cleaned
 * path and from the fstat data of the file that was read. A refused path and an absent file both
 * come back as an empty optional, so the caller cannot tell them apart.
 */
#include "server/StaticFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace stats {

namespace {

// Files larger than this are not served; the web edition's largest is a few megabytes.
constexpr off_t MaxFileBytes = 64 * 1024 * 1024;

// The size test comes first because the subtraction would wrap around for a text shorter than the
// suffix.
bool EndsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Returns 0 to 15, or -1 for anything that is not a hexadecimal digit; 'b' gives 11. Both SafePath
// and IsHashed test for the negative value.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The decoded path, or nothing for one that could name something outside the folder.
std::optional<std::string> SafePath(std::string_view path)
{
    // Decoding finishes before the path is split, so "%2e%2e" and "%2F" meet the same segment
    // checks as ".." and "/". It is done once only: "%252e" becomes the literal text "%2e".
    std::string decoded;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%') {
            if (i + 2 >= path.size())
                return std::nullopt;
            int high = HexValue(path[i + 1]);
            int low = HexValue(path[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            decoded.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            decoded.push_back(path[i]);
        }
    }
    if (decoded.empty() || decoded.front() != '/')
        return std::nullopt;
    std::string clean;
    size_t start = 1;
    // With <= a trailing slash yields one last empty segment, which is skipped. The last round
    // sets start to size + 1 and so ends the loop.
    while (start <= decoded.size()) {
        size_t end = decoded.find('/', start);
        if (end == std::string::npos)
            end = decoded.size();
        std::string_view segment(decoded.data() + start, end - start);
        if (segment == "..")
            return std::nullopt;
        // A decoded zero byte would end the C string given to realpath early, so the file opened
        // would differ from the name that TypeOf sees.
        for (char c : segment) {
            if (c == '\0' || c == '\\')
                return std::nullopt;
        }
        // Hidden files (".git", ".env") are never part of a page.
        if (!segment.empty() && segment.front() == '.')
            return std::nullopt;
        if (!segment.empty() && segment != ".") {
            clean.push_back('/');
            clean.append(segment);
        }
        start = end + 1;
    }
    // "/" and "/docs/" become "/index.html" and "/docs/index.html". "/docs" stays as it is, and
    // ReadInside refuses it if it is a folder.
    if (clean.empty() || decoded.back() == '/')
        clean += "/index.html";
    return clean;
}

struct OpenedFile
{
    std::string body;
    struct stat info
    {
    };
};

// Reads a regular file whose real location is inside `root`.
std::optional<OpenedFile> ReadInside(const std::string& root, const std::string& path)
{
    std::string full = root + path;
    char resolved[PATH_MAX];
    if (!::realpath(full.c_str(), resolved))
        return std::nullopt;
    std::string real = resolved;
    // The prefix must end at a path boundary. With root "/srv/web", the file "/srv/web2/a" shares
    // the first 8 characters, but the next one is '2' and not '/', so it is refused.
    if (real.compare(0, root.size(), root) != 0 || (real.size() > root.size() && real[root.size()] != '/'))
        return std::nullopt;
    // The resolved path held no links when realpath returned. O_NOFOLLOW makes the open fail if
    // the last component has become one since.
    int fd = ::open(resolved, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    OpenedFile file;
    // Checking the descriptor, not the path, ties the answer to the very file being read. Folders
    // also open with O_RDONLY and are dropped here, and the size is limited before memory is
    // reserved for it.
    if (::fstat(fd, &file.info) != 0 || !S_ISREG(file.info.st_mode) || file.info.st_size > MaxFileBytes) {
        ::close(fd);
        return std::nullopt;
    }
    file.body.resize(static_cast<size_t>(file.info.st_size));
    size_t got = 0;
    while (got < file.body.size()) {
        // A single read may deliver fewer bytes than asked for, so each round continues at offset
        // `got`.
        ssize_t n = ::read(fd, file.body.data() + got, file.body.size() - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // If the file shrank after fstat, this removes the zero bytes that resize had put in.
    file.body.resize(got);
    return file;
}

// Size and modification time in nanoseconds, both in hexadecimal. 4096 bytes changed one second
// after the epoch give "1000-3b9aca00", quotes included, and the "-gz" ending keeps the compressed
// form's tag distinct.
std::string ETagOf(const struct stat& info, bool gzip)
{
    char tag[80];
    std::snprintf(tag, sizeof tag, "\"%llx-%llx%s\"", static_cast<unsigned long long>(info.st_size),
                  static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1000000000ULL +
                      static_cast<unsigned long long>(info.st_mtim.tv_nsec),
                  gzip ? "-gz" : "");
    return tag;
}

} // namespace

// The path is made canonical because ReadInside compares it with realpath results character by
// character. On failure m_Root is left as it was.
bool StaticFiles::Open(const std::string& root, std::string& error)
{
    char resolved[PATH_MAX];
    struct stat info
    {
    };
    if (!::realpath(root.c_str(), resolved) || ::stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = "--web " + root + " is not a folder";
        return false;
    }
    m_Root = resolved;
    while (m_Root.size() > 1 && m_Root.back() == '/')
        m_Root.pop_back();
    return true;
}

// The comparison is case-sensitive, so "A.PNG" gets the fallback type. Serve also sends "nosniff",
// so browsers will not correct a wrong or absent entry by looking at the content.
std::string_view StaticFiles::TypeOf(std::string_view name)
{
    struct Type
    {
        const char* extension;
        const char* type;
    };
    static const Type types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".wav", "audio/wav"},
        {".ogg", "audio/ogg"},
        {".mp3", "audio/mpeg"},
        {".txt", "text/plain; charset=utf-8"},
        {".data", "application/octet-stream"},
    };
    for (const Type& t : types) {
        if (EndsWith(name, t.extension))
            return t.type;
    }
    return "application/octet-stream";
}

bool StaticFiles::IsHashed(std::string_view name)
{
    // Only the file name counts; a dot or hash in a folder name must not make the file immutable.
    size_t slash = name.rfind('/');
    if (slash != std::string_view::npos)
        name = name.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    std::string_view stem = name.substr(0, dot);
    // The hash is the last segment of the stem, after '.' or '-'.
    size_t cut = stem.find_last_of(".-");
    if (cut == std::string_view::npos)
        return false;
    // For "game.3f9a1c2e.js" the stem is "game.3f9a1c2e" and the hash its last 8 characters.
    // "index.html" has no separator in its stem and fails earlier.
    std::string_view hash = stem.substr(cut + 1);
    if (hash.size() < 8)
        return false;
    for (char c : hash) {
        if (HexValue(c) < 0)
            return false;
    }
    return true;
}

bool StaticFiles::AcceptsGzip(std::string_view header)
{
    size_t start = 0;
    while (start < header.size()) {
        size_t end = header.find(',', start);
        if (end == std::string_view::npos)
            end = header.size();
        std::string_view item = header.substr(start, end - start);
        start = end + 1;
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        size_t semicolon = item.find(';');
        std::string_view coding = item.substr(0, semicolon);
        while (!coding.empty() && coding.back() == ' ')
            coding.remove_suffix(1);
        bool gzip = coding.size() == 4 && std::tolower(static_cast<unsigned char>(coding[0])) == 'g' &&
                    std::tolower(static_cast<unsigned char>(coding[1])) == 'z' &&
                    std::tolower(static_cast<unsigned char>(coding[2])) == 'i' &&
                    std::tolower(static_cast<unsigned char>(coding[3])) == 'p';
        // The first item naming gzip or "*" decides the result; other codings are passed over.
        if (!gzip && coding != "*")
            continue;
        if (semicolon != std::string_view::npos) {
            std::string_view params = item.substr(semicolon + 1);
            size_t q = params.find("q=");
            if (q != std::string_view::npos) {
                std::string value(params.substr(q + 2));
                // "gzip;q=0" is an explicit refusal, while "gzip;q=0.5" accepts. Text that strtod
                // cannot read counts as 0.
                if (std::strtod(value.c_str(), nullptr) <= 0.0)
                    return false;
            }
        }
        return true;
    }
    return false;
}

std::optional<HttpResponse> StaticFiles::Serve(const HttpRequest& request) const
{
    if (m_Root.empty())
        return std::nullopt;
    auto path = SafePath(request.path);
    if (!path)
        return std::nullopt;
    // The plain file is required even when the compressed one is sent, so a lone "NAME.gz" does
    // not make NAME available.
    auto plain = ReadInside(m_Root, *path);
    if (!plain)
        return std::nullopt;
    bool gzip = false;
    std::optional<OpenedFile> compressed;
    if (auto accept = request.Header("Accept-Encoding"); accept && AcceptsGzip(*accept)) {
        compressed = ReadInside(m_Root, *path + ".gz");
        gzip = compressed.has_value();
    }
    // Vary must go on the uncompressed answer too, or a shared cache could reuse it without regard
    // to what the next client accepts.
    bool hasGzip = gzip || ::access((m_Root + *path + ".gz").c_str(), R_OK) == 0;
    OpenedFile& file = gzip ? *compressed : *plain;

    HttpResponse response;
    response.status = 200;
    // The type comes from the path without ".gz", so a compressed "game.wasm" is still
    // application/wasm.
    response.headers.emplace_back("Content-Type", std::string(TypeOf(*path)));
    if (gzip)
        response.headers.emplace_back("Content-Encoding", "gzip");
    if (hasGzip)
        response.headers.emplace_back("Vary", "Accept-Encoding");
    response.headers.emplace_back("Cache-Control",
                                  IsHashed(*path) ? "public, max-age=31536000, immutable" : "no-cache");
    std::string tag = ETagOf(file.info, gzip);
    response.headers.emplace_back("ETag", tag);
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    // A substring search also handles a list of tags and the W/ prefix. The quotes are part of the
    // tag, so the plain tag does not match inside the "-gz" one.
    if (auto match = request.Header("If-None-Match"); match && match->find(tag) != std::string_view::npos) {
        response.status = 304;
        return response;
    }
    response.body = std::move(file.body);
    return response;
}

} // namespace stats
