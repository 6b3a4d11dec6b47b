/*
 * Runs the message on one countdown, m_Left, which Show refills and OnUpdate drains, deriving the
 * alpha from what is left.
 */
#include "app/Toast.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"

#include <algorithm>

namespace app {

void Toast::Show(const std::string& text)
{
    if (m_Label)
        m_Label->SetText(text);
    m_Left = ShowSeconds + FadeSeconds;
    if (m_Group)
        m_Group->SetAlpha(1.0f);
}

void Toast::OnUpdate(double deltaTime)
{
    if (m_Left <= 0.0)
        return;
    m_Left = std::max(0.0, m_Left - deltaTime);
    // Above FadeSeconds the ratio exceeds 1 and is capped; with 0.2 s left the alpha is 0.5.
    if (m_Group)
        m_Group->SetAlpha(static_cast<float>(std::min(1.0, m_Left / FadeSeconds)));
}

} // namespace app
