/*
 * Records where the object stands when the component starts, then drives it with an endlessly
 * looping tween sequence. Both end points are derived from that record, not from the current
 * position, so restarting the motion alone adds no drift.
 */
#include "game/Interface/FloatingButton.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/LayoutRect.h"

namespace Quillmere::Interface {

void FloatingButton::OnStarted()
{
    Initialize();
}

void FloatingButton::Initialize()
{
    if (engine::LayoutRect* rect = Object().GetComponent<engine::LayoutRect>())
        m_PosInitial = rect->WorldPosition();
    AnimationStart();
}

void FloatingButton::AnimationStart()
{
    m_PosStart = m_PosInitial + m_OffsetMin;
    m_PosEnd = m_PosInitial + m_OffsetMax;
    engine::LayoutRect* rect = Object().GetComponent<engine::LayoutRect>();
    if (!rect)
        return;
    rect->SetWorldPosition(m_PosStart);
    m_Sequence.Kill();
    const double half = static_cast<double>(m_Duration) * 0.5;
    m_Sequence = engine::Sequence::Create();
    // With the default 5 seconds each leg takes 2.5 and covers the 50 units from offset -25 to 25.
    m_Sequence.AppendInterval(m_Delay)
        .Append(engine::Tween::WorldPosition(*rect, m_PosEnd, half).SetEase(m_Ease))
        .Append(engine::Tween::WorldPosition(*rect, m_PosStart, half).SetEase(m_Ease))
        .SetLoops(-1, engine::LoopType::Yoyo)
        .Link(*this);
}

} // namespace Quillmere::Interface
