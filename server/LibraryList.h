#pragma once

#include "server/VoteStore.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stats {

// Reads the value of update_libraries' "json" field: a bare JSON array of objects whose fields are
// all strings, with at least "L_ID", "name_en" and "name_ru" (other string fields are ignored, as
// the game's own reader ignores keys it has no field for). The text is checked while it is read,
// so a hostile body is refused at the first wrong token, whatever its nesting.
class LibraryList
{
public:
    // The packs in array order, or nothing with a one-line reason in `error`.
    static std::optional<std::vector<LibraryNames>> Parse(std::string_view json, std::string& error);
};

} // namespace stats
