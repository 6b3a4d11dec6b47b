#include "game/Library/Database.h"

namespace Quillmere::Library {

void Database::Load()
{
    for (const auto& pack : libraries)
        pack->Load();
}

} // namespace Quillmere::Library
