#pragma once

#include "wire/StatsWire.h"

#include <string>

namespace Quillmere::Web {

// One pack's identity and names as the game publishes them.
struct LibraryObj
{
    LibraryObj() = default;
    LibraryObj(std::string l_id, std::string en, std::string ru)
        : L_ID(std::move(l_id)), name_en(std::move(en)), name_ru(std::move(ru))
    {
    }

    std::string L_ID;
    std::string name_en;
    std::string name_ru;

    template <class V> void MapFields(V& v)
    {
        v.Field(wire::LibraryId, L_ID);
        v.Field(wire::NameEn, name_en);
        v.Field(wire::NameRu, name_ru);
    }
};

} // namespace Quillmere::Web
