#pragma once

#include "engine/core/Component.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

#include <cstdint>

namespace engine {
class Label;
}

namespace Quillmere::Interface {

class PreviewInterface;

// The coin counter: a value label and a sign label showing the balance. An animated update
// blinks the amount of the change with its sign, then settles on the new balance with "+"; when
// the counter is linked to the preview, the end of that animation completes a purchase.
class CoinsInterface : public engine::Component
{
public:
    // Takes the balance from the settings; animates the change when asked and there is one.
    void UpdateValue(bool animate);

    engine::Label* ValueComponent() const { return m_ValueComponent; }
    void SetValueComponent(engine::Label* label) { m_ValueComponent = label; }
    engine::Label* SignComponent() const { return m_SignComponent; }
    void SetSignComponent(engine::Label* label) { m_SignComponent = label; }
    PreviewInterface* Preview() const { return m_Preview; }
    void SetPreview(PreviewInterface* preview) { m_Preview = preview; }
    // The whole of m_Duration is divided by the iterations into the length of one step.
    float FullDuration() const { return m_Duration; }
    void SetDuration(float duration) { m_Duration = duration; }
    int32_t Iterations() const { return m_Iterations; }
    void SetIterations(int32_t iterations) { m_Iterations = iterations; }
    engine::Ease AnimationEase() const { return m_Ease; }
    void SetEase(engine::Ease ease) { m_Ease = ease; }
    int32_t Value() const { return m_Value; }
    int32_t OldValue() const { return m_OldValue; }
    // The animation in progress; inactive when none runs.
    const engine::Sequence& Animation() const { return seq; }
    // After an update that raised the balance, counts the value label up from the balance before
    // to the new one over `seconds`, so that a reward is seen arriving. Any later update stops it.
    void RollUp(double seconds = 1.0);

    // An animation always has this many steps, whatever the iterations.
    static constexpr int Steps = 6;

private:
    void Animate(bool animate);
    // The length of one step.
    double Duration() const;
    void ShowValue(int32_t value, const char* sign);

    engine::Label* m_ValueComponent = nullptr;
    engine::Label* m_SignComponent = nullptr;
    PreviewInterface* m_Preview = nullptr;
    float m_Duration = 1.5f;
    int32_t m_Iterations = 4;
    engine::Ease m_Ease = engine::Ease::InOutSine;
    int32_t m_Value = 0;
    int32_t m_OldValue = 0;
    engine::Sequence seq;
    engine::Tween m_Roll;
    float m_Rolled = 0.0f;
    int m_Updates = 0;
};

} // namespace Quillmere::Interface
