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

Json Parse(std::string_view text, std::string& error)
{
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
