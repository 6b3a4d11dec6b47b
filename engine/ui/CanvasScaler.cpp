/*
 * Clones a scaler by carrying its reference resolution and scale mode into a new one.
 */
#include "engine/ui/CanvasScaler.h"

namespace engine {

std::unique_ptr<Component> CanvasScaler::Clone() const
{
    auto copy = std::make_unique<CanvasScaler>();
    copy->m_ReferenceResolution = m_ReferenceResolution;
    copy->m_ScaleMode = m_ScaleMode;
    return copy;
}

} // namespace engine
