#pragma once

#include "game/Library/ContentLoader.h"

#include <string>
#include <vector>

namespace content {

using Quillmere::Library::ContentProblem;

// Looks at a content file's text for what the JSON reader silently accepts: a key given twice
// in one object (only one of the two values is ever read) and control characters inside
// strings (invisible on screen, or breaking the line where nobody meant to).
class JsonSourceCheck
{
public:
    // `lineBreaksAllowed`: a line feed inside a string is fine (the message tables write real
    // line breaks into the texts the code formats). Files that do not parse are skipped: the
    // reader's own syntax error already names them.
    static void Check(const std::string& file, bool lineBreaksAllowed, std::vector<ContentProblem>& problems);

    // The same on a text already in memory; `file` names it in problems.
    static void CheckText(const std::string& text, const std::string& file, bool lineBreaksAllowed,
                          std::vector<ContentProblem>& problems);
};

} // namespace content
