#include "game/Interface/RoundDetails.h"

#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "game/Library/Library.h"
#include "game/Web/WebController.h"

#include <algorithm>
#include <string>

namespace Quillmere::Interface {

void RoundDetails::ShowRound(const Library::Library* library)
{
    if (!m_Counter || !library)
        return;
    const int total = static_cast<int>(library->Rounds().size());
    const int position = std::min(total, library->RoundsNumberAnswered() + 1);
    m_Counter->SetText(std::to_string(position) + "/" + std::to_string(total));
}

void RoundDetails::Reveal(engine::Sequence& seq, double duration)
{
    if (!m_OfflineNote)
        return;
    // Only a fetch that failed makes the numbers stale; one still on its way may yet arrive.
    const bool stale = Web::WebController::RoundsState() == Web::WebController::RoundsFetch::Failed;
    m_OfflineNote->SetAlpha(0.0f);
    if (stale)
        seq.Insert(engine::At(duration), engine::Tween::Alpha(*m_OfflineNote, 1.0f, duration));
}

void RoundDetails::Conceal(engine::Sequence& seq, double duration)
{
    if (m_OfflineNote)
        seq.Insert(engine::At(0.0), engine::Tween::Alpha(*m_OfflineNote, 0.0f, duration));
}

} // namespace Quillmere::Interface
