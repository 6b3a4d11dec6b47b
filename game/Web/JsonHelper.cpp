/*
 * Unwraps compact JSON by copying the text between exact matches of the marker, so white space
 * inside the marker prevents a match.
 */
#include "game/Web/JsonHelper.h"

#include "wire/StatsWire.h"

namespace Quillmere::Web {

std::string JsonHelper::FixToJson(const std::string& json)
{
    static const std::string marker = std::string("{\"") + wire::Items + "\":";
    std::string out;
    out.reserve(json.size());
    size_t pos = 0;
    for (;;) {
        size_t found = json.find(marker, pos);
        if (found == std::string::npos) {
            out.append(json, pos, std::string::npos);
            break;
        }
        out.append(json, pos, found - pos);
        pos = found + marker.size();
    }
    // {"Items":[1,2]} is [1,2]} by now; dropping the last character leaves [1,2].
    if (!out.empty())
        out.pop_back();
    return out;
}

} // namespace Quillmere::Web
