#pragma once

#include <string>
#include <vector>

// The messages of one language, parallel to the keys of the language library. The asset's own
// name (its file name) identifies the language: "English", "Russian".
struct LocalizedMessages
{
    std::string name;
    std::string LanguageName;
    std::vector<std::string> Messages;

    template <class V> void MapFields(V& v)
    {
        v.Field("LanguageName", LanguageName);
        v.Field("Messages", Messages);
    }
};
