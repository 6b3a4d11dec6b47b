#pragma once

#include "engine/core/Component.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Vector3.h"

namespace Quillmere::Interface {

// Bobs its UI object up and down for ever between two offsets around the world position it had
// when the component started: a pause, up, down, repeated as a yoyo (so every second cycle runs
// backwards, pause included).
class FloatingButton : public engine::Component
{
public:
    // Records the object's current world position as the initial one and starts the motion; runs
    // when the component starts, and again whenever the layout moved the object for good (a
    // resized window changes what a world position is on screen).
    void Initialize();
    // (Re)starts the motion from the recorded initial position.
    void AnimationStart();

    float Delay() const { return m_Delay; }
    void SetDelay(float delay) { m_Delay = delay; }
    float Duration() const { return m_Duration; }
    void SetDuration(float duration) { m_Duration = duration; }
    engine::Ease MotionEase() const { return m_Ease; }
    void SetEase(engine::Ease ease) { m_Ease = ease; }
    engine::Vector3 OffsetMin() const { return m_OffsetMin; }
    void SetOffsetMin(engine::Vector3 offset) { m_OffsetMin = offset; }
    engine::Vector3 OffsetMax() const { return m_OffsetMax; }
    void SetOffsetMax(engine::Vector3 offset) { m_OffsetMax = offset; }
    engine::Vector3 PosStart() const { return m_PosStart; }
    engine::Vector3 PosEnd() const { return m_PosEnd; }
    engine::Vector3 PosInitial() const { return m_PosInitial; }
    const engine::Sequence& Motion() const { return m_Sequence; }

protected:
    void OnStarted() override;

private:
    float m_Delay = 0.0f;
    float m_Duration = 5.0f;
    engine::Ease m_Ease = engine::Ease::InOutSine;
    engine::Vector3 m_OffsetMin{0.0f, -25.0f, 0.0f};
    engine::Vector3 m_OffsetMax{0.0f, 25.0f, 0.0f};
    engine::Vector3 m_PosStart;
    engine::Vector3 m_PosEnd;
    engine::Vector3 m_PosInitial;
    engine::Sequence m_Sequence;
};

} // namespace Quillmere::Interface
