/*
 * Shows the coin balance and animates its changes in one of two ways. UpdateValue takes the new
 * balance, keeps the previous one and either shows it at once or starts a fading sequence that
 * flashes the difference. RollUp counts from the previous balance to the new one, so it belongs
 * after an UpdateValue without animation; it does nothing while the sequence runs.
 */
#include "game/Interface/CoinsInterface.h"

#include "engine/tween/Tween.h"
#include "engine/ui/Label.h"
#include "game/Interface/PreviewInterface.h"
#include "game/Settings/Settings.h"

#include <cstdlib>
#include <string>

namespace Quillmere::Interface {

void CoinsInterface::UpdateValue(bool animate)
{
    // Stops a running count first, since its next step would write an older number over the label.
    m_Roll.Kill();
    // Stops at 2, as RollUp only needs to know whether a real earlier balance exists.
    m_Updates = m_Updates < 2 ? m_Updates + 1 : 2;
    m_OldValue = m_Value;
    m_Value = Settings::Settings::Coins();
    Animate(animate);
}

void CoinsInterface::RollUp(double seconds)
{
    // The first update has no balance before it to count from.
    if (m_Updates < 2 || m_Value <= m_OldValue || !m_ValueComponent || seq.IsActive())
        return;
    m_Roll.Kill();
    m_Rolled = static_cast<float>(m_OldValue);
    m_ValueComponent->SetText(std::to_string(m_OldValue));
    engine::Label* label = m_ValueComponent;
    m_Roll = engine::Tween::To<float>(
                 LifetimeWatch(), [this] { return m_Rolled; },
                 [this, label](const float& value) {
                     // Adding a half before the cast rounds to the nearest coin: 12.6 becomes 13.1
                     // and shows as 13. The completion then writes the integer balance itself,
                     // because a float cannot hold every large whole number exactly.
                     m_Rolled = value;
                     label->SetText(std::to_string(static_cast<int64_t>(value + 0.5f)));
                 },
                 static_cast<float>(m_Value), seconds)
                 .SetEase(engine::Ease::OutQuad)
                 .OnComplete([this] { ShowValue(m_Value, "+"); });
}

double CoinsInterface::Duration() const
{
    // The length of one fade. Animate runs six in a row, so with m_Iterations at 6 the whole run
    // lasts m_Duration.
    return static_cast<double>(m_Duration) / static_cast<double>(m_Iterations);
}

void CoinsInterface::ShowValue(int32_t value, const char* sign)
{
    if (m_ValueComponent)
        m_ValueComponent->SetText(std::to_string(value));
    if (m_SignComponent)
        m_SignComponent->SetText(sign);
}

void CoinsInterface::Animate(bool animate)
{
    if (!animate || m_Value == m_OldValue) {
        ShowValue(m_Value, "+");
        return;
    }
    // Widened first, as the difference of two 32-bit values may not fit in 32 bits. Going from 100
    // to 75 gives -25, shown as "-" and "25" on separate labels.
    const int64_t difference = static_cast<int64_t>(m_Value) - static_cast<int64_t>(m_OldValue);
    const char* sign = difference < 0 ? "-" : "+";
    const std::string amount = std::to_string(std::llabs(difference));

    // Stopped where it is: the old animation's remaining steps and its completion never run.
    seq.Kill();

    const double step = Duration();
    engine::Sequence timeline = engine::Sequence::Create();
    // Both labels fade together; the timeline's own ease shapes the whole run, so each fade is
    // linear on its own.
    auto fade = [&](float alpha, bool first) {
        if (m_ValueComponent) {
            engine::Tween t =
                engine::Tween::Alpha(*m_ValueComponent, alpha, step).SetEase(engine::Ease::Linear);
            // The first label present opens a new step and the second joins it, so both start
            // together.
            first ? timeline.Append(t) : timeline.Join(t);
            first = false;
        }
        if (m_SignComponent) {
            engine::Tween t =
                engine::Tween::Alpha(*m_SignComponent, alpha, step).SetEase(engine::Ease::Linear);
            first ? timeline.Append(t) : timeline.Join(t);
            first = false;
        }
        // With neither label set, an equal pause keeps the timing of the callbacks and the
        // completion.
        if (first)
            timeline.AppendInterval(step);
    };
    fade(0.0f, true);
    // The text changes while the labels are fully faded out. The amount and sign are captured by
    // value because this runs after Animate has returned.
    timeline.AppendCallback([this, amount, sign] {
        if (m_ValueComponent)
            m_ValueComponent->SetText(amount);
        if (m_SignComponent)
            m_SignComponent->SetText(sign);
    });
    // The difference fades in and out twice before the new balance replaces it.
    fade(1.0f, true);
    fade(0.0f, true);
    fade(1.0f, true);
    fade(0.0f, true);
    timeline.AppendCallback([this] { ShowValue(m_Value, "+"); });
    fade(1.0f, true);
    // The link ties the run to this component's lifetime, as the callbacks use its members.
    timeline.SetEase(m_Ease).Link(*this).OnComplete([this] {
        if (m_Preview)
            m_Preview->Restart();
    });
    // Kept so that the next change can stop this run and RollUp can tell that it is active.
    seq = timeline;
}

} // namespace Quillmere::Interface
