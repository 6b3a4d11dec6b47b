#pragma once

#include "engine/core/Component.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine {
class CanvasGroup;
}

namespace Quillmere::Interface {

// A screen that is shown and hidden by fading its canvas group. Hidden: alpha 0, not interactable,
// not blocking. Fading in: blocking, not yet interactable. Shown: all three on. Fading out: not
// interactable, still blocking.
//
// A new fade stops the one in progress where it is and goes on from the alpha reached. Left to
// finish, the older fade would set its flag at its end over the newer one: a screen hidden while
// fading in would turn interactable once hidden, and one shown while fading out would stop
// blocking, which hides its controls from taps although it is shown.
class InterfaceBase : public engine::Component
{
public:
    // Blocks input at once, fades in, and becomes interactable when the fade completes.
    virtual void Show();
    // Stops being interactable at once, fades out, and stops blocking when the fade completes.
    virtual void Hide();
    // Gets a hidden screen ready to fade in soon (navigation calls it as its gap begins): the
    // drawer lays out and rasterises what the screen holds while it is still invisible, so that
    // its first visible frames only draw. What Show changes afterwards is drawn as it is then.
    virtual void PrepareToShow();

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

private:
    engine::Tween m_Fade;
};

} // namespace Quillmere::Interface
