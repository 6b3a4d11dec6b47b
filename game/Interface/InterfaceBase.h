#pragma once

#include "engine/core/Component.h"
#include "engine/tween/Ease.h"

namespace engine {
class CanvasGroup;
}

namespace Quillmere::Interface {

// A screen that is shown and hidden by fading its canvas group. Hidden: alpha 0, not interactable,
// not blocking. Fading in: blocking, not yet interactable. Shown: all three on. Fading out: not
// interactable, still blocking.
class InterfaceBase : public engine::Component
{
public:
    // Blocks input at once, fades in, and becomes interactable when the fade completes.
    virtual void Show();
    // Stops being interactable at once, fades out, and stops blocking when the fade completes.
    virtual void Hide();

    engine::CanvasGroup* Group() const { return m_Group; }
    void SetGroup(engine::CanvasGroup* group) { m_Group = group; }
    float Duration() const { return m_Duration; }
    void SetDuration(float duration) { m_Duration = duration; }
    engine::Ease FadeEase() const { return m_Ease; }
    void SetEase(engine::Ease ease) { m_Ease = ease; }

protected:
    engine::CanvasGroup* m_Group = nullptr;
    float m_Duration = 0.5f;
    engine::Ease m_Ease = engine::Ease::InOutSine;
};

} // namespace Quillmere::Interface
