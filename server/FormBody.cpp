/*
 * Turns form text into decoded name and value pairs and back, and checks the header that announces
 * such text. Parse cuts the body at '&' and '=' before Decode undoes the escapes, so an escaped
 * separator stays part of its name or value; fields keep their order and their duplicates. Single
 * then searches those fields for one name and refuses both none and several. Parse and Single
 * report a failure through error, while CheckContentType returns the reason itself.
 */
#include "server/FormBody.h"

#include <algorithm>
#include <cctype>

namespace stats {

namespace {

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

// Replaces whatever out held; on a bad escape it returns false with the part before it left in
// out. "a%2Bb+c" becomes "a+b c": the digits give 2 * 16 + 11 = 43, the byte of '+', while a bare
// '+' is a space.
bool Decode(std::string_view in, std::string& out)
{
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both digits must lie inside the text: "%4" fails because 0 + 2 >= 2, "%41" passes
            // because 2 < 3.
            if (i + 2 >= in.size())
                return false;
            int hi = HexValue(in[i + 1]);
            int lo = HexValue(in[i + 2]);
            if (hi < 0 || lo < 0)
                return false;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return true;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes go first because std::equal reads b as far as a reaches. The casts keep bytes
    // above 127 from reaching std::tolower as negative values, which it does not accept.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::optional<FormBody> FormBody::Parse(std::string_view body, std::string& error)
{
    FormBody form;
    size_t start = 0;
    // The loop also runs when start equals the size, so an empty body or a trailing '&' gives one
    // empty segment, which is skipped. The last segment sets start to size + 1 and ends it.
    while (start <= body.size()) {
        size_t amp = body.find('&', start);
        if (amp == std::string_view::npos)
            amp = body.size();
        std::string_view segment = body.substr(start, amp - start);
        start = amp + 1;
        if (segment.empty())
            continue;
        // Only the first '=' separates: "a=b=c" is the name a with the value "b=c".
        size_t eq = segment.find('=');
        std::string_view rawName = segment.substr(0, eq);
        std::string_view rawValue =
            eq == std::string_view::npos ? std::string_view() : segment.substr(eq + 1);
        std::string name;
        std::string value;
        if (!Decode(rawName, name) || !Decode(rawValue, value)) {
            error = "malformed percent-encoding in the form body";
            return std::nullopt;
        }
        form.m_Fields.emplace_back(std::move(name), std::move(value));
    }
    return form;
}

std::optional<std::string> FormBody::CheckContentType(std::string_view header)
{
    constexpr std::string_view expected = "application/x-www-form-urlencoded";
    size_t semicolon = header.find(';');
    std::string_view type = Trim(header.substr(0, semicolon));
    if (!EqualsIgnoringCase(type, expected))
        return "Content-Type must be application/x-www-form-urlencoded";
    // The next ';' is found before either continue, so a skipped parameter still moves the loop
    // on.
    while (semicolon != std::string_view::npos) {
        header.remove_prefix(semicolon + 1);
        semicolon = header.find(';');
        std::string_view parameter = Trim(header.substr(0, semicolon));
        size_t eq = parameter.find('=');
        if (eq == std::string_view::npos)
            continue;
        if (!EqualsIgnoringCase(Trim(parameter.substr(0, eq)), "charset"))
            continue;
        std::string_view charset = Trim(parameter.substr(eq + 1));
        if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"')
            charset = charset.substr(1, charset.size() - 2);
        if (!EqualsIgnoringCase(charset, "utf-8") && !EqualsIgnoringCase(charset, "utf8"))
            return "the form must be encoded as UTF-8";
    }
    return std::nullopt;
}

std::string FormBody::Encode(const std::vector<std::pair<std::string, std::string>>& fields)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    auto append = [&](std::string_view text) {
        for (char c : text) {
            // Unsigned, so that the shift gives an index from 0 to 15: byte 0xE9 becomes "%E9". A
            // space becomes "%20", which Decode reads back just as it does '+'.
            auto byte = static_cast<unsigned char>(c);
            bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
            if (plain || c == '-' || c == '.' || c == '_' || c == '~') {
                out.push_back(c);
            } else {
                out.push_back('%');
                out.push_back(Hex[byte >> 4]);
                out.push_back(Hex[byte & 15]);
            }
        }
    };
    for (const auto& [name, value] : fields) {
        if (!out.empty())
            out.push_back('&');
        append(name);
        out.push_back('=');
        append(value);
    }
    return out;
}

std::optional<std::string> FormBody::Single(std::string_view name, std::string& error) const
{
    const std::string* found = nullptr;
    for (const auto& [fieldName, value] : m_Fields) {
        if (fieldName != name)
            continue;
        // The search runs on past the first match so that a second one is noticed.
        if (found) {
            error = "field " + std::string(name) + " appears more than once";
            return std::nullopt;
        }
        found = &value;
    }
    if (!found) {
        error = "missing field " + std::string(name);
        return std::nullopt;
    }
    return *found;
}

} // namespace stats
