#include "engine/json/Mapper.h"

namespace engine::json {

std::string ReadResult::Describe() const
{
    if (!ok)
        return error;
    std::string out;
    for (const auto& p : problems) {
        if (!out.empty())
            out += "; ";
        out += p;
    }
    return out;
}

namespace detail {

std::string Dump(const Json& json, bool indented)
{
    // Invalid UTF-8 in a string is replaced rather than thrown on: a save must never fail on it.
    return json.dump(indented ? 2 : -1, ' ', false, Json::error_handler_t::replace);
}

namespace {

// Deeper than any record nests. Copying, writing and comparing a JSON value recurse once per
// level, so a text nested a few hundred thousand levels deep (a hostile peer's body, a damaged
// save) would overflow the stack long after the parser had accepted it.
constexpr size_t kMaxDepth = 256;

bool NestedTooDeep(std::string_view text)
{
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth)
                return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

} // namespace

Json Parse(std::string_view text, std::string& error)
{
    if (NestedTooDeep(text)) {
        error = "the text nests arrays and objects deeper than " + std::to_string(kMaxDepth) + " levels";
        return Json(Json::value_t::discarded);
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        error = e.what();
    } catch (const std::exception& e) {
        error = e.what();
    }
    return Json(Json::value_t::discarded);
}

} // namespace detail
} // namespace engine::json
