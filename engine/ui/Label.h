#pragma once

#include "engine/ui/Color.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextAlignment.h"
#include "engine/ui/UiComponent.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

// A rich-text label. The text may hold the markup RichText reads; the renderer draws its styled
// runs. The colour's alpha is the opacity of the characters (the label's alpha); a run's own
// colour replaces the label's red, green and blue but keeps the label's alpha. The font size is
// in canvas units; an empty font name means the default text font. Text wraps at the
// rectangle's width unless wrapping is off; it is never shrunk to fit unless auto-size is on,
// which lets the renderer pick a size between the two auto-size bounds. Labels do not catch taps
// unless told to, so that text over a button never stands in its way.
class Label : public UiComponent
{
public:
    Kind UiKind() const override { return Kind::Label; }

    const std::string& Text() const { return m_Text; }
    void SetText(std::string text);
    // The styled runs of the text, parsed once per change.
    const std::vector<RichText::Run>& Runs() const;
    // The text without markup.
    std::string PlainText() const { return RichText::PlainText(m_Text); }

    Color TextColor() const { return m_Color; }
    void SetTextColor(Color color) { m_Color = color; }
    float Alpha() const { return m_Color.a; }
    void SetAlpha(float alpha) { m_Color.a = alpha; }

    float FontSize() const { return m_FontSize; }
    void SetFontSize(float size) { m_FontSize = size; }
    const std::string& FontName() const { return m_FontName; }
    void SetFontName(std::string name) { m_FontName = std::move(name); }
    TextAlignment Alignment() const { return m_Alignment; }
    void SetAlignment(TextAlignment alignment) { m_Alignment = alignment; }
    bool Wrapping() const { return m_Wrapping; }
    void SetWrapping(bool wrapping) { m_Wrapping = wrapping; }
    // Drawn smaller when needed so that no word breaks and the lines fit the label's rectangle.
    bool ShrinkToFit() const { return m_ShrinkToFit; }
    void SetShrinkToFit(bool shrink) { m_ShrinkToFit = shrink; }
    bool AutoSize() const { return m_AutoSize; }
    void SetAutoSize(bool autoSize) { m_AutoSize = autoSize; }
    float AutoSizeMin() const { return m_AutoSizeMin; }
    float AutoSizeMax() const { return m_AutoSizeMax; }
    void SetAutoSizeRange(float min, float max)
    {
        m_AutoSizeMin = min;
        m_AutoSizeMax = max;
    }
    bool CatchesTaps() const { return m_CatchesTaps; }
    void SetCatchesTaps(bool catches) { m_CatchesTaps = catches; }

    std::unique_ptr<Component> Clone() const override;

private:
    std::string m_Text;
    Color m_Color = Color::White();
    float m_FontSize = 48.0f;
    std::string m_FontName;
    TextAlignment m_Alignment = TextAlignment::Center;
    bool m_Wrapping = true;
    bool m_ShrinkToFit = false;
    bool m_AutoSize = false;
    float m_AutoSizeMin = 18.0f;
    float m_AutoSizeMax = 72.0f;
    bool m_CatchesTaps = false;
    mutable std::vector<RichText::Run> m_Runs;
    mutable bool m_RunsValid = false;
};

} // namespace engine
