/*
 * Fades a canvas group in and out through one shared tween, so the latest call alone decides which
 * input flag changes when a fade ends.
 */
#include "game/Interface/InterfaceBase.h"

#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"

namespace Quillmere::Interface {

void InterfaceBase::Show()
{
    if (!m_Group)
        return;
    engine::CanvasGroup* group = m_Group;
    group->SetBlocksInput(true);
    m_Fade.Kill();
    m_Fade = engine::Tween::Alpha(*group, 1.0f, m_Duration).SetEase(m_Ease).OnComplete([group] {
        group->SetInteractable(true);
    });
}

void InterfaceBase::Hide()
{
    if (!m_Group)
        return;
    engine::CanvasGroup* group = m_Group;
    group->SetInteractable(false);
    m_Fade.Kill();
    m_Fade = engine::Tween::Alpha(*group, 0.0f, m_Duration).SetEase(m_Ease).OnComplete([group] {
        group->SetBlocksInput(false);
    });
}

void InterfaceBase::PrepareToShow()
{
    // A group that is still partly visible, such as one fading out, is not asked to prepare.
    if (m_Group && m_Group->Alpha() <= 0.0f)
        m_Group->RequestPreparation();
}

} // namespace Quillmere::Interface
