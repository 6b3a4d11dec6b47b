#pragma once

#include "game/Common/Language.h"

#include <string>

namespace Quillmere::Library {

// A pack's name and description in one language.
struct LibraryAlias
{
    LibraryAlias(LanguageId language, std::string alias, std::string description)
        : Language(language), Alias(std::move(alias)), Description(std::move(description))
    {
    }

    LanguageId Language;
    std::string Alias;
    std::string Description;
};

} // namespace Quillmere::Library
