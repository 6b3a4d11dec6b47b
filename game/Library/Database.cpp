/*
 * Restores packs before fetching votes, since restoring replaces each matched round's statistics.
 */
#include "game/Library/Database.h"

#include "game/Web/WebController.h"

namespace Quillmere::Library {

void Database::Load()
{
    for (const auto& pack : libraries)
        pack->Load();
    Web::WebController::LoadRounds();
}

} // namespace Quillmere::Library
