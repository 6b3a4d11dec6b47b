/*
 * Steps a label from its current text, read on the first render, to the new text as progress
 * moves.
 */
#include "engine/tween/TextTween.h"

#include "engine/ui/Label.h"

namespace engine {

TextTween::TextTween(Label& label, std::string text) : m_Label(&label), m_Text(std::move(text))
{
    m_RendersFrom = false;
}

void TextTween::Render(double /*from*/, double /*to*/, bool /*fromInclusive*/, bool /*forward*/,
                       bool /*callbacks*/)
{
    if (!m_Reveal) {
        m_Reveal = std::make_unique<TextReveal>(m_Label->Text(), m_Text);
        m_Step = 0;
    }
    size_t step = m_Reveal->StepAt(m_Duration > 0.0 ? m_Progress : 1.0);
    // The last step is written on every render that reaches it, even when the step has not
    // changed.
    if (step != m_Step || step == m_Reveal->Steps()) {
        m_Step = step;
        m_Label->SetText(m_Reveal->At(step));
    }
}

} // namespace engine
