/*
 * Holds a label's text and parses it into styled runs only when they are asked for.
 */
#include "engine/ui/Label.h"

namespace engine {

void Label::SetText(std::string text)
{
    // Setting the same text again keeps the parsed runs.
    if (text == m_Text)
        return;
    m_Text = std::move(text);
    m_RunsValid = false;
}

const std::vector<RichText::Run>& Label::Runs() const
{
    if (!m_RunsValid) {
        m_Runs = RichText::Parse(m_Text);
        m_RunsValid = true;
    }
    return m_Runs;
}

std::unique_ptr<Component> Label::Clone() const
{
    // The parsed runs are not copied; the copy parses its text at its first Runs() call.
    auto copy = std::make_unique<Label>();
    copy->m_Text = m_Text;
    copy->m_Color = m_Color;
    copy->m_FontSize = m_FontSize;
    copy->m_FontName = m_FontName;
    copy->m_Alignment = m_Alignment;
    copy->m_Wrapping = m_Wrapping;
    copy->m_ShrinkToFit = m_ShrinkToFit;
    copy->m_AutoSize = m_AutoSize;
    copy->m_AutoSizeMin = m_AutoSizeMin;
    copy->m_AutoSizeMax = m_AutoSizeMax;
    copy->m_CatchesTaps = m_CatchesTaps;
    return copy;
}

} // namespace engine
