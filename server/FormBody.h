#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace stats {

// The fields of an application/x-www-form-urlencoded request body. Parsing is strict where the
// game's HTTP client never errs: a '%' must start a two-digit hex escape. Empty segments
// ("a=1&&b=2") are skipped and a segment without '=' is a name with an empty value, as browsers and
// curl read forms. Values are bytes; each field's own check decides whether they must be UTF-8.
class FormBody
{
public:
    // The fields of `body`, or nothing with the reason in `error`.
    static std::optional<FormBody> Parse(std::string_view body, std::string& error);

    // Why a request with this Content-Type header cannot carry a form; nothing when it can (the
    // form media type, with no charset or UTF-8).
    static std::optional<std::string> CheckContentType(std::string_view header);

    // The one value of a field the request needs: nothing, with the reason in `error`, when the
    // field is missing or appears more than once.
    std::optional<std::string> Single(std::string_view name, std::string& error) const;

    const std::vector<std::pair<std::string, std::string>>& Fields() const { return m_Fields; }

    // The form text of the fields, in order: every byte outside A-Z a-z 0-9 - . _ ~ percent-encoded.
    static std::string Encode(const std::vector<std::pair<std::string, std::string>>& fields);

private:
    std::vector<std::pair<std::string, std::string>> m_Fields;
};

} // namespace stats
